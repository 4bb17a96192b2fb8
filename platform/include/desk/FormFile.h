// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
/// \file
/// \ingroup desk_core
/// Form files: a form, its components and their stored values as readable
/// text, read through the one form reader (ReadComponents) and written from
/// a live form through the property tables (WriteComponents).
///
/// \code
/// # The window and its stage, one sprite.
/// object Form1: TForm1
///   Caption = 'Balls'
///   ClientWidth = 320
///   Font.Style = [fsBold]
///   OnCreate = FormCreate
///   object ZynSpriteBgr1: TZynSpriteBgr
///     Picture = picture 'field.png'
///   end
///   object Ball1: TZynSprite
///     SprSpriteBitmap = picture 'ball.png'
///     SprTrColor = clFuchsia
///     SprScaleX = 1.5
///   end
/// end
/// \endcode
/// The form's object comes first, with its name and class; its own values come
/// before its components, and each component is an object inside it with its
/// values (only the form holds components). A value is an integer (12, -3,
/// 0x00FF00), a real number (1.5, 2e-3), a string in single quotes (escapes
/// `\'` `\\` `\n` `\t` `\xHH`), True or False, an identifier (a colour name, a published
/// method of the form for an event), a set of identifiers in brackets, or a
/// picture file named relative to the form file's folder (an absolute path or
/// one through `..` is followed as written, unless the reader's options confine
/// pictures to that folder). `#` starts a comment; names and keywords are
/// matched without regard to case.
#pragma once

#include "desk/Cxx20.h"
#if ZYNSPRITE_CXX20

#include "desk/Bitmap.h"
#include "desk/Classes.h"
#include "desk/Export.h"
#include "desk/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace desk {

/// \addtogroup desk_core
/// @{

/// Bad form text, or a form file or picture that was refused: what() is
/// "FILE:LINE:COLUMN: reason". Lines and columns count from 1 and are 64-bit,
/// so that a line longer than 2^31 characters is still placed.
class ZYN_DESK_API EFormError : public Exception {
public:
    /// The error at `line` and `column` (both from 1) of `file`.
    EFormError(std::string file, std::int64_t line, std::int64_t column, std::string reason);
    /// The form file's name as the options gave it.
    [[nodiscard]] const std::string& File() const { return file_; }
    /// The line of the error, from 1.
    [[nodiscard]] std::int64_t Line() const { return line_; }
    /// The column of the error, from 1.
    [[nodiscard]] std::int64_t Column() const { return column_; }
    /// What is wrong, without the place.
    [[nodiscard]] const std::string& Reason() const { return reason_; }

private:
    std::string file_;
    std::int64_t line_;
    std::int64_t column_;
    std::string reason_;
};

/// The file image of the picture a form file names (relative to the form
/// file). An error it raises is reported at the picture's place.
using TPictureSource = std::function<std::vector<std::uint8_t>(std::string_view name)>;

/// What reading a form may take, each checked before the memory is taken;
/// EFormError naming the file or the component and the size it asked for.
/// The defaults hold every form and picture of the programs and examples
/// many times over (the largest form is 423 x 521, the largest picture
/// 400 x 400); raise them for larger work.
struct TFormLimits {
    /// Bytes of a form file (64 MiB: some 700,000 components of a few values).
    std::uint64_t FormFileBytes = std::uint64_t{64} << 20;
    /// Bytes of a picture file read from disk (kMaxPictureFileBytes: the
    /// largest picture the decoders take, stored without compression).
    std::uint64_t PictureFileBytes = kMaxPictureFileBytes;
    /// Pixels of one bitmap: the form's client area, an image control's area
    /// (a stage's buffers are that size) or a picture as its header declares
    /// it. 2^24 (4096 x 4096, 64 MiB at 32 bits); a picture is also held to
    /// the decoders' own 2^24.
    std::int64_t BitmapPixels = std::int64_t{1} << 24;
    /// Pixels of all those bitmaps of one form together: 2^26 (256 MiB at 32
    /// bits).
    std::int64_t FormPixels = std::int64_t{1} << 26;
};

/// How form text is read: its name, the classes it may name, where its
/// pictures come from.
struct TFormTextOptions {
    /// Named in error messages; pictures are looked up beside it.
    std::string FileName = "form";
    /// Component classes form text may name, besides TImage, TLabel and TButton.
    std::span<const TClassInfo* const> Classes;
    /// Where pictures come from; null: regular files in FileName's folder,
    /// each read as ReadFormFile reads the form file.
    TPictureSource Pictures;
    /// Sizes reading may ask for.
    TFormLimits Limits;
    /// Whether pictures must lie in the form file's folder or below it. A
    /// picture named by an absolute path or a path with a `..` step is then
    /// refused (EFormError naming the path) before any source is asked for
    /// it; with the default source, so is one whose path leads out of the
    /// folder through a symbolic link. Off: such paths are followed, as
    /// stored forms always have been.
    bool ConfinePictures = false;
};

/// Form text parsed into stored form data, with the storage the data points
/// into and the place of every value.
class ZYN_DESK_API TFormText {
public:
    /// Parses `text`; EFormError for text that is not a form or names an
    /// unknown class, or a picture that cannot be read.
    TFormText(std::string_view text, const TFormTextOptions& options);
    ~TFormText();
    /// Takes over the parsed data and its storage.
    TFormText(TFormText&&) noexcept;
    /// Takes over the parsed data and its storage.
    TFormText& operator=(TFormText&&) noexcept;

    /// The stored form data, pointing into this object.
    [[nodiscard]] const TStoredForm& Data() const;
    /// The class the text gives the form.
    [[nodiscard]] std::string_view ClassName() const;

    /// Reads the data into `root` with ReadComponents. EFormError at the place
    /// of the value being applied when an error leaves the reader, or when
    /// the text's form class is not rootClass; the components this read
    /// created are then freed again (and their form fields cleared).
    void ReadInto(TForm& root, const TClassInfo& rootClass) const;

private:
    struct TImpl;
    std::unique_ptr<TImpl> impl_;
};

/// Parses and reads form text into `root` (a form class's constructor calls
/// it as it would call ReadComponents).
ZYN_DESK_API void ReadFormText(TForm& root, const TClassInfo& rootClass, std::string_view text,
                               const TFormTextOptions& options);
/// The same for a form file; options.FileName is set to `path`. Only a regular
/// file of at most options.Limits.FormFileBytes is read: it is opened without
/// blocking and checked before it is read, so that a FIFO, a folder or a
/// device is refused at once (EFormError naming the file and the reason, as
/// for a file that cannot be opened). A UTF-8 byte order mark at the start of
/// the text, as editors write it, is skipped (in form text too).
ZYN_DESK_API void ReadFormFile(TForm& root, const TClassInfo& rootClass, const std::string& path,
                               TFormTextOptions options = {});

/// Gives a picture of written form text its file name: called with the
/// component, the property and the picture as a PNG file image.
using TPictureNamer =
    std::function<std::string(const TComponent& component, std::string_view prop, std::span<const std::uint8_t> png)>;

/// The form as form text: WriteComponents' values (stored defaults left out)
/// in the format above; each picture is stored under the name `pictures`
/// gives it. A form that would not read back as written is refused with an
/// EFormError (file "form") naming the component and the rule: a name of the
/// form or a component that is empty, not an identifier or a keyword, two
/// components named alike without regard to case, a real number that is not
/// finite, an identifier value or property name that form text cannot hold.
[[nodiscard]] ZYN_DESK_API std::string WriteFormText(const TForm& root, const TClassInfo& rootClass,
                                                     const TPictureNamer& pictures);
/// Writes the form text to `path` and each picture beside it as a PNG file
/// named after the form file, the component and the picture's fingerprint
/// (FILE.COMPONENT.FINGERPRINT.png; FILE.COMPONENT.PROPERTY.FINGERPRINT.png
/// for a component's further pictures). Either the whole new form is in place
/// afterwards or the files that were there are untouched: every file is
/// written whole to a temporary file and synced before it is renamed, the
/// pictures before the text (docs/SAVING.md gives the steps and what a crash
/// leaves behind). Pictures of the replaced text that this writer made and
/// the new text no longer names are removed. EFormError for a form that
/// WriteFormText refuses (before anything is written) and for a failed step,
/// naming the file and the system's reason.
ZYN_DESK_API void WriteFormFile(const TForm& root, const TClassInfo& rootClass, const std::string& path);

/// @}

}  // namespace desk

#endif  // ZYNSPRITE_CXX20
