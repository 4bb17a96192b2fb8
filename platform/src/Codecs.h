// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Internal picture codecs: PNG through libpng, BMP through stb_image.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace desk::detail {

/// A decoded picture: top-down rows of 8-bit R, G, B triples without padding.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

/// Largest side and largest pixel count a decoder accepts, so that a damaged
/// header cannot ask for a huge allocation.
inline constexpr int kMaxPictureSide = 32767;
inline constexpr long long kMaxPicturePixels = 1LL << 24;

/// True when `data` starts like a PNG file (or is a prefix of the signature).
[[nodiscard]] bool LooksLikePng(std::span<const std::uint8_t> data);
/// True when `data` starts like a BMP file.
[[nodiscard]] bool LooksLikeBmp(std::span<const std::uint8_t> data);

/// The width and height a PNG or BMP file image's header declares, read
/// without decoding (a BMP's height without its sign); nullopt when `data`
/// holds no such header. What the decoder would allocate for, so that a
/// reader can weigh it first.
struct TDeclaredSize {
    long long Width = 0;
    long long Height = 0;
};
[[nodiscard]] std::optional<TDeclaredSize> DeclaredSize(std::span<const std::uint8_t> data);

/// Decoders; EInvalidGraphic naming the problem on failure.
[[nodiscard]] RgbImage DecodePng(std::span<const std::uint8_t> data);
[[nodiscard]] RgbImage DecodeBmp(std::span<const std::uint8_t> data);
/// A 24-bit RGB PNG file image of `image`.
[[nodiscard]] std::vector<std::uint8_t> EncodePng(const RgbImage& image);

/// A picture as palette indices: top-down rows of one index per pixel.
struct IndexedImage {
    int width = 0;
    int height = 0;
    int bitDepth = 8;                   ///< 1, 2, 4 or 8
    std::vector<std::uint8_t> palette;  ///< R, G, B per entry
    std::vector<std::uint8_t> index;    ///< width * height entries
};
/// A palettised PNG file image of `image`, compressed at the highest level;
/// EInvalidOperation where no such encoder is built in (the web build).
[[nodiscard]] std::vector<std::uint8_t> EncodeIndexedPng(const IndexedImage& image);

}  // namespace desk::detail
