// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// BMP reading through stb_image (1, 4, 8, 16, 24 and 32 bits per pixel,
// uncompressed or with bit fields). The header is checked here first, so that
// a damaged or truncated file is refused before stb_image allocates anything:
// stb_image itself reads zeros past the end of its input.
#include "Codecs.h"

#include "desk/Types.h"

#include <stb_image.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace desk::detail {

namespace {

constexpr std::size_t kFileHeaderSize = 14;

std::uint32_t U16(std::span<const std::uint8_t> d, std::size_t at) {
    return std::uint32_t{d[at]} | (std::uint32_t{d[at + 1]} << 8);
}
std::uint32_t U32(std::span<const std::uint8_t> d, std::size_t at) { return U16(d, at) | (U16(d, at + 2) << 16); }

[[noreturn]] void Damaged(const std::string& why) { throw EInvalidGraphic("Damaged BMP data: " + why); }

// The header facts that decide how much data an uncompressed file must hold.
void CheckHeader(std::span<const std::uint8_t> data) {
    if (data.size() < kFileHeaderSize + 4) throw EInvalidGraphic("Truncated BMP data");
    const std::uint32_t offset = U32(data, 10);
    const std::uint32_t headerSize = U32(data, 14);
    if (headerSize != 12 && headerSize != 40 && headerSize != 56 && headerSize != 108 && headerSize != 124)
        Damaged("unknown header size " + std::to_string(headerSize));
    if (data.size() < kFileHeaderSize + headerSize) throw EInvalidGraphic("Truncated BMP data");
    long long width, height;
    std::uint32_t bpp, compression = 0;
    if (headerSize == 12) {
        width = U16(data, 18);
        height = U16(data, 20);
        bpp = U16(data, 24);
    } else {
        width = static_cast<std::int32_t>(U32(data, 18));
        height = static_cast<std::int32_t>(U32(data, 22));
        bpp = U16(data, 28);
        compression = U32(data, 30);
    }
    // stb_image reads the code as a signed number: one from 2^31 on would pass
    // as uncompressed and the picture be made of zeros read past the end.
    if (compression > 3) Damaged("BMP type not supported: unsupported compression");
    if (height < 0) height = -height;  // top-down rows
    if (width <= 0 || height <= 0) Damaged("bad dimensions");
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels)
        throw EInvalidGraphic("Picture too large: " + std::to_string(width) + " x " + std::to_string(height));
    const bool uncompressed = compression == 0 || compression == 3;
    const bool knownDepth = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
    if (uncompressed && knownDepth) {
        const long long rowBytes = (width * bpp + 31) / 32 * 4;
        if (static_cast<long long>(data.size()) < static_cast<long long>(offset) + rowBytes * height)
            throw EInvalidGraphic("Truncated BMP data");
    }
}

struct StbFree {
    void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

}  // namespace

bool LooksLikeBmp(std::span<const std::uint8_t> data) { return data.size() >= 2 && data[0] == 'B' && data[1] == 'M'; }

RgbImage DecodeBmp(std::span<const std::uint8_t> data) {
    CheckHeader(data);
    if (data.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) Damaged("file too large");
    int w = 0, h = 0, channels = 0;
    std::unique_ptr<stbi_uc, StbFree> pixels(
        stbi_load_from_memory(data.data(), static_cast<int>(data.size()), &w, &h, &channels, 3));
    if (!pixels) {
        const char* reason = stbi_failure_reason();
        Damaged(reason ? reason : "unknown error");
    }
    RgbImage image;
    image.width = w;
    image.height = h;
    image.rgb.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
    return image;
}

}  // namespace desk::detail
