// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// A bitmap as a palettised PNG file image: its pixels mapped to palette
// indices, then encoded by the PNG codec.
#include "desk/PalettePng.h"

#include "Codecs.h"
#include "desk/Types.h"

#include <cstring>
#include <string>

namespace desk {

// Turns a bitmap into a palettised PNG in three steps: check the arguments, map each pixel to a
// palette index, and hand the result to EncodeIndexedPng. Matching is exact, not nearest: a pixel
// whose stored value equals no converted palette entry makes the whole save throw. Indices are
// kept one per byte here, row after row without padding; the encoder packs them.
std::vector<std::uint8_t> SaveToPalettePng(const TBitmap& bitmap, std::span<const TColor> palette, int bitsPerPixel) {
    if (bitmap.Empty()) throw EInvalidOperation("Cannot save an empty bitmap as PNG");
    if (bitsPerPixel != 1 && bitsPerPixel != 2 && bitsPerPixel != 4 && bitsPerPixel != 8)
        throw EInvalidOperation("A palettised PNG has 1, 2, 4 or 8 bits per pixel, not " +
                                std::to_string(bitsPerPixel));
    // At 4 bits an index can name 16 entries, so 1 to 16 colours pass and 17 are refused.
    if (palette.empty() || palette.size() > (std::size_t{1} << bitsPerPixel))
        throw EInvalidOperation("A palette of " + std::to_string(palette.size()) + " colours for " +
                                std::to_string(bitsPerPixel) + " bits per pixel");

    const TPixelFormat format = bitmap.PixelFormat();
    detail::IndexedImage image;
    image.width = bitmap.Width();
    image.height = bitmap.Height();
    image.bitDepth = bitsPerPixel;
    std::vector<std::uint32_t> stored;  // each entry as the bitmap stores it
    for (const TColor c : palette) {
        const auto rgb = static_cast<std::uint32_t>(c);  // 0x00BBGGRR
        // PNG wants red first, and red is the low byte: 0x00112233 is appended as 0x33, 0x22,
        // 0x11.
        image.palette.insert(image.palette.end(),
                             {static_cast<std::uint8_t>(rgb & 0xFF), static_cast<std::uint8_t>(rgb >> 8 & 0xFF),
                              static_cast<std::uint8_t>(rgb >> 16 & 0xFF)});
        // Entries go through the same conversion to the bitmap's format, so a colour that loses
        // bits there can still equal the pixels it was drawn as.
        stored.push_back(NearestPixel(format, c));
    }
    image.index.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    const int bytes = BytesPerPixel(format);
    const std::byte* row = bitmap.Bits();
    std::size_t at = 0;
    for (int y = 0; y < image.height; ++y, row += bitmap.Stride())
        for (int x = 0; x < image.width; ++x, ++at) {
            std::uint32_t pixel = 0;
            if (bytes == 4) {
                std::memcpy(&pixel, row + 4 * x, 4);
            } else {
                std::uint16_t p16 = 0;
                std::memcpy(&p16, row + 2 * x, 2);
                pixel = p16;
            }
            // The first match wins, so of two entries that convert to the same stored value the
            // lower index is written.
            std::size_t i = 0;
            while (i < stored.size() && stored[i] != pixel) ++i;
            if (i == stored.size())
                throw EInvalidOperation("The colour of pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                        ") is not in the palette");
            image.index[at] = static_cast<std::uint8_t>(i);
        }
    return detail::EncodeIndexedPng(image);
}

}  // namespace desk
