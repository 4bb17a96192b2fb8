// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// PNG reading and writing through stb_image and stb_image_write, for the web
// build (emscripten has no libpng of its own). The result is the libpng
// reader's: 8-bit RGB, palettes and grey expanded, 16-bit channels cut to
// their high byte, alpha dropped unblended, no gamma.
#include "Codecs.h"

#include "desk/Types.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <climits>
#include <cstring>
#include <memory>
#include <string>

namespace desk::detail {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

struct StbFree {
    void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool LooksLikePng(std::span<const std::uint8_t> data) {
    const std::size_t n = std::min(data.size(), sizeof kSignature);
    return n > 0 && std::memcmp(data.data(), kSignature, n) == 0;
}

RgbImage DecodePng(std::span<const std::uint8_t> data) {
    if (data.size() < sizeof kSignature + 25) throw EInvalidGraphic("Truncated PNG data");
    if (data.size() > static_cast<std::size_t>(INT_MAX)) throw EInvalidGraphic("Damaged PNG data: file too large");
    const auto size = static_cast<int>(data.size());
    int w = 0, h = 0, channels = 0;
    // The header first, so that a damaged one cannot ask for a huge picture.
    if (!stbi_info_from_memory(data.data(), size, &w, &h, &channels)) {
        const char* reason = stbi_failure_reason();
        throw EInvalidGraphic(std::string("Damaged PNG data: ") + (reason ? reason : "unknown error"));
    }
    if (w <= 0 || h <= 0 || w > kMaxPictureSide || h > kMaxPictureSide ||
        static_cast<long long>(w) * h > kMaxPicturePixels)
        throw EInvalidGraphic("Picture too large: " + std::to_string(w) + " x " + std::to_string(h));
    std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load_from_memory(data.data(), size, &w, &h, &channels, 3));
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        throw EInvalidGraphic(std::string("Damaged PNG data: ") + (reason ? reason : "unknown error"));
    }
    RgbImage image;
    image.width = w;
    image.height = h;
    image.rgb.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    return image;
}

std::vector<std::uint8_t> EncodePng(const RgbImage& image) {
    if (image.width <= 0 || image.height <= 0) throw EInvalidOperation("Cannot save an empty bitmap as PNG");
    std::vector<std::uint8_t> out;
    if (!stbi_write_png_to_func(Append, &out, image.width, image.height, 3, image.rgb.data(), image.width * 3))
        throw EInvalidOperation("PNG encoding failed");
    return out;
}

std::vector<std::uint8_t> EncodeIndexedPng(const IndexedImage&) {
    throw EInvalidOperation("Palettised PNG files are not written in this build");
}

}  // namespace desk::detail
