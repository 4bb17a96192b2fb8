// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Internal entry points of the raster core shared by the canvas.
#pragma once

#include "desk/Graphics.h"

namespace desk::detail {

/// Copies (sx, sy, sw, sh) of src onto (dx, dy, dw, dh) of dst like StretchBlt
/// with SRCCOPY, except that a destination pixel whose source pixel's stored
/// value is `srcKey` gets `dstBrush` instead (values in each bitmap's format).
TRect BrushBlt(TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& src, int sx, int sy, int sw, int sh,
               std::uint32_t srcKey, std::uint32_t dstBrush);

}  // namespace desk::detail
