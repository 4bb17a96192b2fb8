// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Hooks for tests and benchmarks: not part of what a program uses.
#pragma once

#include "desk/Graphics.h"

#include <cstdint>
#include <functional>
#include <string>

namespace desk {

/// Changes a system colour (as a change of the desktop's theme would).
void SetSysColor(int index, TColor rgb);

/// Changes the display format for bitmaps created from now on (tests use the
/// 16-bit format to prove that colour matching is exact where storage is lossy).
void SetDisplayFormat(TPixelFormat format);

/// The plain per-pixel reference of StretchBlt: same contract, no fast paths.
TRect StretchBltReference(TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& src, int sx, int sy, int sw,
                          int sh, TCopyMode rop);

/// The sprite walks the raster core uses on this machine: "avx2", or
/// "baseline" for the portable loops. Chosen at the first sprite blit:
/// ZYN_RASTER_BASELINE=1 in the environment by then forces the baseline, so
/// that tests and fuzzers check it on a CPU that has AVX2.
[[nodiscard]] const char* SpriteWalks();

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
void SetFileStepHook(TFileStepHook hook);

}  // namespace desk
