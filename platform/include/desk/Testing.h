// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Hooks for tests and benchmarks: not part of what a program uses, and not
// installed. A shared core exports them only when it is built with the tests,
// benchmarks or fuzz targets (ZYN_EXPORT_TEST_HOOKS), so that these link to
// the one core the kit uses too; the library a package installs has none.
#pragma once

#include "desk/Export.h"
#include "desk/FormFile.h"
#include "desk/Graphics.h"
#include "desk/ReadOnly.h"

#include <cstdint>
#include <string_view>

#if defined(ZYN_EXPORT_TEST_HOOKS) || !defined(ZYN_BUILDING_DESK)
#define ZYN_DESK_TEST_API ZYN_DESK_API
#else
#define ZYN_DESK_TEST_API
#endif

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace desk {

/// Changes a system colour (as a change of the desktop's theme would).
ZYN_DESK_TEST_API void SetSysColor(int index, TColor rgb);

/// Changes the display format for bitmaps created from now on (tests use the
/// 16-bit format to prove that colour matching is exact where storage is lossy).
ZYN_DESK_TEST_API void SetDisplayFormat(TPixelFormat format);

/// The plain per-pixel reference of StretchBlt: same contract, no fast paths.
ZYN_DESK_TEST_API TRect StretchBltReference(TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& src, int sx,
                                            int sy, int sw, int sh, TCopyMode rop);

/// The sprite walks the raster core uses now, by instruction set:
/// "portable" (plain loops), "avx2" or "avx512". Chosen at the first sprite
/// blit: the best the CPU runs, unless ZYN_RASTER_ISA in the environment names
/// another (ZYN_RASTER_BASELINE=1 forces "portable"), so that tests and
/// fuzzers check every set on a CPU that has the widest.
[[nodiscard]] ZYN_DESK_TEST_API const char* SpriteWalks();

/// The names SpriteWalks() can take on this machine: the sets this build has
/// and the CPU runs, "portable" first and the widest last.
[[nodiscard]] ZYN_DESK_TEST_API std::vector<std::string> SpriteWalksAvailable();

/// Makes later sprite blits use the named walks (a benchmark compares them in
/// one run); false, and no change, when this build or the CPU lacks them.
ZYN_DESK_TEST_API bool UseSpriteWalks(std::string_view name);

/// Parses form text as TFormText does, as though its first character stood
/// at (line, column) of a longer file: places past 2^31 without a text of
/// gigabytes. EFormError as TFormText gives it.
ZYN_DESK_TEST_API void ParseFormTextAt(std::string_view text, const TFormTextOptions& options, std::int64_t line,
                                       std::int64_t column);

/// Sets a TReadOnly field that no program may write, for a test that
/// examines a state the kit reaches otherwise only in between its own steps.
struct TReadOnlyTesting {
    template <class Field, class Value>
    static void Set(Field& field, const Value& value) {
        field = typename Field::ValueType(value);
    }
    /// The owning pointer of an owned TReadOnly field, for a benchmark that
    /// lends the owner a bitmap of its own.
    template <class Field>
    static auto& Owned(Field& field) {
        return field.value_;
    }
    /// The object an owned TReadOnly field holds, for a test that draws into it.
    template <class Field>
    static auto* Mutable(Field& field) {
        return field.Mutable();
    }
};

/// The steps the form writer (WriteFormFile) takes on the file system: a
/// temporary file opened, a block written, the stream flushed, a file or
/// folder synced, a file closed, a temporary file renamed over its target.
enum class TFileStep : std::uint8_t { Open, Write, Flush, Sync, Close, Rename };

/// Called before each such step with the file or folder it concerns (the
/// temporary file for Open to Close, the target for Rename): 0 lets the step
/// run; an errno value makes it fail as the system would with that error (a
/// failed Close still closes). Tests and the fuzz target count the steps and
/// fail any one of them; the file system itself is the real one.
using TFileStepHook = std::function<int(TFileStep step, const std::string& path)>;
/// Installs the hook (empty: none, the default) for the whole process.
ZYN_DESK_TEST_API void SetFileStepHook(TFileStepHook hook);

}  // namespace desk
