// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The pictures' PNG files: palettised (1 or 8 bits per pixel, the palette
// written whole) by the desktop layer's codec, and read back here with libpng
// to compare depth, palette and indices with the picture in memory.
#include "Pictures.h"

#include "desk/PalettePng.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>

namespace pictures {

namespace {

// Runs `body` (libpng calls) with libpng's error jump set in this frame; false
// when libpng reported an error. The objects the body changes belong to the
// caller, not to the frame that calls setjmp, so their values stay determinate
// after the jump; and the body creates no object with a destructor that the
// jump would skip.
template <class Body>
bool withPngErrors(png_structp png, Body&& body) {
    if (setjmp(png_jmpbuf(png))) return false;
    body();
    return true;
}

struct Decoded {
    int width = 0, height = 0, bitDepth = 0, colourType = 0;
    std::vector<Rgb> palette;
    std::vector<uint8_t> px;  // one palette index per pixel
};

struct ReadCursor {
    const std::vector<uint8_t>* data;
    size_t pos;
};

void pngReadFromVector(png_structp png, png_bytep out, png_size_t n) {
    auto* cur = static_cast<ReadCursor*>(png_get_io_ptr(png));
    if (cur->pos + n > cur->data->size()) png_error(png, "truncated file");
    std::memcpy(out, cur->data->data() + cur->pos, n);
    cur->pos += n;
}

Decoded decodePng(const std::vector<uint8_t>& bytes, const std::string& what) {
    Decoded d;
    ReadCursor cur{&bytes, 0};
    std::vector<png_byte> buffer;
    std::vector<png_bytep> rowPtrs;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw std::runtime_error("libpng: out of memory");
    }
    size_t rowBytes = 0;
    const bool read = withPngErrors(png, [&] {
        png_set_read_fn(png, &cur, pngReadFromVector);
        png_read_info(png, info);
        png_uint_32 w = 0, h = 0;
        int depth = 0, type = 0;
        png_get_IHDR(png, info, &w, &h, &depth, &type, nullptr, nullptr, nullptr);
        d.width = static_cast<int>(w);
        d.height = static_cast<int>(h);
        d.bitDepth = depth;
        d.colourType = type;
        png_colorp plte = nullptr;
        int entries = 0;
        if (png_get_PLTE(png, info, &plte, &entries) & PNG_INFO_PLTE)
            for (int i = 0; i < entries; ++i) d.palette.push_back({plte[i].red, plte[i].green, plte[i].blue});
        if (type == PNG_COLOR_TYPE_PALETTE && depth < 8) png_set_packing(png);
        png_read_update_info(png, info);
        rowBytes = png_get_rowbytes(png, info);
        buffer.resize(rowBytes * h);
        for (png_uint_32 y = 0; y < h; ++y) rowPtrs.push_back(buffer.data() + rowBytes * y);
        png_read_image(png, rowPtrs.data());
        png_read_end(png, nullptr);
    });
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read) throw std::runtime_error(what + ": not a readable PNG file");
    if (d.colourType == PNG_COLOR_TYPE_PALETTE && rowBytes == static_cast<size_t>(d.width)) d.px = std::move(buffer);
    return d;
}

// Empty when the decoded file holds exactly the picture, else what differs.
std::string compare(const Picture& p, const Decoded& d) {
    if (d.colourType != PNG_COLOR_TYPE_PALETTE) return "not palettised";
    if (d.width != p.width || d.height != p.height) return "size differs";
    if (d.bitDepth != p.bitDepth) return "bit depth differs";
    const std::vector<Rgb> pal = p.palette();
    if (d.palette.size() != pal.size() || !std::equal(pal.begin(), pal.end(), d.palette.begin(), [](Rgb a, Rgb b) {
            return a.r == b.r && a.g == b.g && a.b == b.b;
        }))
        return "palette differs";
    if (d.px != p.px) return "pixels differ";
    return {};
}

}  // namespace

std::vector<uint8_t> encodePng(const Picture& p) {
    // The picture as a bitmap of its colours; the desktop layer's codec maps
    // each colour back to its first palette entry, the index it was drawn with.
    std::vector<desk::TColor> palette;
    for (const Rgb& c : p.palette()) palette.push_back(static_cast<desk::TColor>(c.r | c.g << 8 | c.b << 16));
    desk::TBitmap bitmap(p.width, p.height, desk::TPixelFormat::pf32bit);
    {
        desk::TBitmap::TPixelWrite write(bitmap);
        std::byte* row = write.Bits();
        for (int y = 0; y < p.height; ++y, row += bitmap.Stride())
            for (int x = 0; x < p.width; ++x) {
                const std::uint32_t pixel = desk::NearestPixel(desk::TPixelFormat::pf32bit, palette[p.at(x, y)]);
                std::memcpy(row + 4 * x, &pixel, 4);
            }
    }
    return desk::SaveToPalettePng(bitmap, palette, p.bitDepth);
}

std::string compareWithPng(const Picture& p, const std::vector<uint8_t>& bytes, const std::string& what) {
    return compare(p, decodePng(bytes, what));
}

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path.string() + ": cannot open");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace pictures
