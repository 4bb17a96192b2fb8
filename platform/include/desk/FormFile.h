// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Form files: a form, its components and their stored values as readable
// text, read through the one form reader (ReadComponents) and written from
// a live form through the property tables (WriteComponents).
//
//     # The window and its stage, one sprite.
//     object Form1: TForm1
//       Caption = 'Balls'
//       ClientWidth = 320
//       Font.Style = [fsBold]
//       OnCreate = FormCreate
//       object ZynSpriteBgr1: TZynSpriteBgr
//         Picture = picture 'field.png'
//       end
//       object Ball1: TZynSprite
//         SprSpriteBitmap = picture 'ball.png'
//         SprTrColor = clFuchsia
//         SprScaleX = 1.5
//       end
//     end
//
// The form's object comes first, with its name and class; its own values come
// before its components, and each component is an object inside it with its
// values (only the form holds components). A value is an integer (12, -3,
// 0x00FF00), a real number (1.5, 2e-3), a string in single quotes (escapes
// \' \\ \n \t \xHH), True or False, an identifier (a colour name, a published
// method of the form for an event), a set of identifiers in brackets, or a
// picture file named relative to the form file. `#` starts a comment; names
// and keywords are matched without regard to case.
#pragma once

#include "desk/Classes.h"
#include "desk/Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace desk {

/// Bad form text: what() is "FILE:LINE:COLUMN: reason".
class EFormError : public Exception {
public:
    EFormError(std::string file, int line, int column, std::string reason);
    [[nodiscard]] const std::string& File() const { return file_; }
    [[nodiscard]] int Line() const { return line_; }
    [[nodiscard]] int Column() const { return column_; }
    [[nodiscard]] const std::string& Reason() const { return reason_; }

private:
    std::string file_;
    int line_;
    int column_;
    std::string reason_;
};

/// The file image of the picture a form file names (relative to the form
/// file). An error it raises is reported at the picture's place.
using TPictureSource = std::function<std::vector<std::uint8_t>(std::string_view name)>;

struct TFormTextOptions {
    /// Named in error messages; pictures are looked up beside it.
    std::string FileName = "form";
    /// Component classes form text may name, besides TImage, TLabel and TButton.
    std::span<const TClassInfo* const> Classes;
    /// Where pictures come from; null: files in FileName's folder.
    TPictureSource Pictures;
};

/// Form text parsed into stored form data, with the storage the data points
/// into and the place of every value.
class TFormText {
public:
    /// Parses `text`; EFormError for text that is not a form or names an
    /// unknown class, or a picture that cannot be read.
    TFormText(std::string_view text, const TFormTextOptions& options);
    ~TFormText();
    TFormText(TFormText&&) noexcept;
    TFormText& operator=(TFormText&&) noexcept;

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
void ReadFormText(TForm& root, const TClassInfo& rootClass, std::string_view text, const TFormTextOptions& options);
/// The same for a form file; options.FileName is set to `path`.
void ReadFormFile(TForm& root, const TClassInfo& rootClass, const std::string& path, TFormTextOptions options = {});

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
[[nodiscard]] std::string WriteFormText(const TForm& root, const TClassInfo& rootClass, const TPictureNamer& pictures);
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
void WriteFormFile(const TForm& root, const TClassInfo& rootClass, const std::string& path);

}  // namespace desk
