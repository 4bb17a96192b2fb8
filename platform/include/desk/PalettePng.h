// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
/// \file
/// \ingroup desk_core
/// Palettised PNG file images of a bitmap, for pictures whose colours come
/// from a fixed palette (the demos' pictures and their generator).
#pragma once

#include "desk/Cxx20.h"
#if ZYNSPRITE_CXX20

#include "desk/Bitmap.h"
#include "desk/Colors.h"
#include "desk/Export.h"

#include <cstdint>
#include <span>
#include <vector>

namespace desk {

/// \addtogroup desk_core
/// @{

/// Encodes `bitmap` as a palettised PNG file image: each pixel stored as the
/// index of the first entry of `palette` whose colour (as the bitmap's format
/// stores it) is the pixel's, in `bitsPerPixel` (1, 2, 4 or 8) bits; the
/// palette is written whole, the data compressed at the highest level.
/// EInvalidOperation for an empty bitmap, a palette that is empty or longer
/// than 2^bitsPerPixel entries, another bit depth, a pixel whose colour is
/// not in the palette, or a build without a palettised encoder (the web build).
[[nodiscard]] ZYN_DESK_API std::vector<std::uint8_t> SaveToPalettePng(const TBitmap& bitmap,
                                                                      std::span<const TColor> palette,
                                                                      int bitsPerPixel);

/// @}

}  // namespace desk

#endif  // ZYNSPRITE_CXX20
