// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// PNG reading and writing through libpng.
//
// libpng reports errors by calling our handler, which must not return. The
// handler longjmps back into the small function that called into libpng.
// Those functions hold nothing with a destructor, so the jump skips no C++
// cleanup; everything that owns memory lives in their callers.
#include "Codecs.h"

#include "desk/Types.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <string>

namespace desk::detail {

namespace {

// Decodes PNG data to 8-bit RGB and encodes RGB or indexed images, with libpng reading from and
// writing to memory through callbacks. One PngState per call carries the buffers, the libpng
// handles and the error details between the callbacks and the phases. Reading runs CreateReader,
// ReadHeader and ReadRows in that order, with the pixel buffer allocated only after the header has
// passed its checks; writing is the single phase WriteRows. A phase that returns false leaves its
// caller to throw, and a guard frees the libpng structures on every way out.
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// State shared with the libpng callbacks. Trivially destructible on purpose.
struct PngState {
    // Set anew by each phase, because a jump target is valid only while the function that called
    // setjmp is still running.
    std::jmp_buf jump;
    char message[160];
    // The handles live here rather than in a phase's locals, so the guards can free whatever was
    // created before a jump.
    png_structp png;
    png_infop info;
    // reading
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
    bool truncated;
    // writing
    std::vector<std::uint8_t>* out;
    bool outOfMemory;
};

void OnError(png_structp png, png_const_charp message) {
    auto* st = static_cast<PngState*>(png_get_error_ptr(png));
    // strncpy adds no terminator when the text fills the space, so a long message is cut to 159
    // characters and closed by the next line.
    std::strncpy(st->message, message ? message : "unknown error", sizeof st->message - 1);
    st->message[sizeof st->message - 1] = '\0';
    std::longjmp(st->jump, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep out, std::size_t n) {
    auto* st = static_cast<PngState*>(png_get_io_ptr(png));
    // pos never exceeds size, so this subtraction cannot wrap, whereas pos + n could.
    if (n > st->size - st->pos) {
        st->truncated = true;
        png_error(png, "unexpected end of data");
    }
    std::memcpy(out, st->data + st->pos, n);
    st->pos += n;
}

void OnWrite(png_structp png, png_bytep data, std::size_t n) {
    auto* st = static_cast<PngState*>(png_get_io_ptr(png));
    // An exception must not travel through libpng's C frames, so it becomes a flag, and png_error
    // jumps only after the catch block has ended. Encode turns the flag back into bad_alloc.
    try {
        st->out->insert(st->out->end(), data, data + n);
    } catch (const std::bad_alloc&) {
        st->outOfMemory = true;
    }
    if (st->outOfMemory) png_error(png, "out of memory");
}

void OnFlush(png_structp) {}

// --- reading, in phases; each returns false after a libpng error.

bool CreateReader(PngState& st) {
    if (setjmp(st.jump)) return false;
    st.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &st, OnError, OnWarning);
    if (!st.png) return false;
    st.info = png_create_info_struct(st.png);
    if (!st.info) return false;
    png_set_read_fn(st.png, &st, OnRead);
    // Makes png_read_info itself refuse a header with an oversized side; DecodePng checks the
    // total pixel count later.
    png_set_user_limits(st.png, kMaxPictureSide, kMaxPictureSide);
    // Caps the memory for a single chunk at 8 MiB (8 << 20 = 8388608 bytes).
    png_set_chunk_malloc_max(st.png, 8u << 20);
    png_set_chunk_cache_max(st.png, 1000);
    return true;
}

// Reads the header and sets up the conversion to 8-bit RGB: palettes and low
// bit depths expanded, 16-bit channels reduced to their high byte, grey made
// RGB, alpha and transparency dropped (no blending, no gamma).
bool ReadHeader(PngState& st, png_uint_32& width, png_uint_32& height, std::size_t& rowBytes) {
    if (setjmp(st.jump)) return false;
    png_read_info(st.png, st.info);
    const int colorType = png_get_color_type(st.png, st.info);
    const int bitDepth = png_get_bit_depth(st.png, st.info);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(st.png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(st.png);
    if (bitDepth == 16) png_set_strip_16(st.png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(st.png);
    // Expanding a palette can turn its transparency entries into an alpha channel, so this applies
    // to palette files too.
    png_set_strip_alpha(st.png);
    png_set_interlace_handling(st.png);
    // The conversions must be requested before this call; the getters after it describe the
    // converted rows. A 4-bit palette row of 10 pixels goes from 5 bytes to 30.
    png_read_update_info(st.png, st.info);
    width = png_get_image_width(st.png, st.info);
    height = png_get_image_height(st.png, st.info);
    rowBytes = png_get_rowbytes(st.png, st.info);
    // png_error does not return: it jumps to the setjmp above, and the phase returns false.
    if (png_get_channels(st.png, st.info) != 3 || png_get_bit_depth(st.png, st.info) != 8)
        png_error(st.png, "unsupported pixel layout");
    return true;
}

bool ReadRows(PngState& st, png_bytepp rows) {
    if (setjmp(st.jump)) return false;
    png_read_image(st.png, rows);
    // Reads on to the end chunk, so a file cut off after its last pixel row is still refused.
    png_read_end(st.png, nullptr);
    return true;
}

// Also runs when Fail throws, and copes with a reader of which only part was created.
struct ReaderGuard {
    PngState& st;
    ~ReaderGuard() {
        if (st.png) png_destroy_read_struct(&st.png, st.info ? &st.info : nullptr, nullptr);
    }
};

// Truncation is tested first, since OnRead also leaves a message that would otherwise be reported
// as damage.
[[noreturn]] void Fail(const PngState& st) {
    if (st.truncated) throw EInvalidGraphic("Truncated PNG data");
    throw EInvalidGraphic(std::string("Damaged PNG data: ") + st.message);
}

// --- writing

// What a written file's header says: size, depth, colour type, and for a
// palettised file its palette and the highest compression.
struct FileHeader {
    int width, height, bitDepth, colourType;
    // Null for an RGB file; otherwise it also switches on the palette chunk and compression level
    // 9.
    const png_color* palette;
    int entries;
};

bool WriteRows(PngState& st, const FileHeader& h, png_bytepp rows) {
    if (setjmp(st.jump)) return false;
    st.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &st, OnError, OnWarning);
    if (!st.png) return false;
    st.info = png_create_info_struct(st.png);
    if (!st.info) return false;
    png_set_write_fn(st.png, &st, OnWrite, OnFlush);
    if (h.palette) png_set_compression_level(st.png, 9);
    png_set_IHDR(st.png, st.info, static_cast<png_uint_32>(h.width), static_cast<png_uint_32>(h.height), h.bitDepth,
                 h.colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (h.palette) png_set_PLTE(st.png, st.info, h.palette, h.entries);
    png_write_info(st.png, st.info);
    png_write_image(st.png, rows);
    png_write_end(st.png, nullptr);
    return true;
}

struct WriterGuard {
    PngState& st;
    ~WriterGuard() {
        if (st.png) png_destroy_write_struct(&st.png, st.info ? &st.info : nullptr);
    }
};

}  // namespace

// Data shorter than the signature matches if it agrees as far as it goes: 0x89 'P' 'N' is
// accepted, and DecodePng then reports it as truncated. Empty data does not match.
bool LooksLikePng(std::span<const std::uint8_t> data) {
    const std::size_t n = std::min(data.size(), sizeof kSignature);
    return n > 0 && std::memcmp(data.data(), kSignature, n) == 0;
}

RgbImage DecodePng(std::span<const std::uint8_t> data) {
    if (data.size() < sizeof kSignature) throw EInvalidGraphic("Truncated PNG data");
    PngState st{};
    st.data = data.data();
    st.size = data.size();
    // Stands before CreateReader so that a half-finished set-up is released as well.
    ReaderGuard guard{st};
    if (!CreateReader(st)) Fail(st);
    png_uint_32 width = 0, height = 0;
    std::size_t rowBytes = 0;
    if (!ReadHeader(st, width, height, rowBytes)) Fail(st);
    if (width == 0 || height == 0 || width > static_cast<png_uint_32>(kMaxPictureSide) ||
        height > static_cast<png_uint_32>(kMaxPictureSide) ||
        static_cast<long long>(width) * height > kMaxPicturePixels)
        throw EInvalidGraphic("Picture too large: " + std::to_string(width) + " x " + std::to_string(height));
    if (rowBytes != std::size_t{width} * 3) throw EInvalidGraphic("Damaged PNG data: unexpected row size");

    RgbImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.rgb.resize(rowBytes * height);
    std::vector<png_bytep> rows(height);
    // The rows point into image.rgb, which must not be resized until ReadRows is done.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = image.rgb.data() + rowBytes * y;
    if (!ReadRows(st, rows.data())) Fail(st);
    return image;
}

namespace {

std::vector<std::uint8_t> Encode(const FileHeader& header, std::uint8_t* data, std::size_t rowBytes) {
    std::vector<std::uint8_t> out;
    std::vector<png_bytep> rows(static_cast<std::size_t>(header.height));
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = data + y * rowBytes;
    PngState st{};
    st.out = &out;
    WriterGuard guard{st};
    if (!WriteRows(st, header, rows.data())) {
        if (st.outOfMemory) throw std::bad_alloc();
        throw EInvalidOperation(std::string("PNG encoding failed: ") + st.message);
    }
    return out;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const RgbImage& image) {
    if (image.width <= 0 || image.height <= 0) throw EInvalidOperation("Cannot save an empty bitmap as PNG");
    auto* base = const_cast<std::uint8_t*>(image.rgb.data());  // libpng's row type is not const; it only reads
    return Encode({image.width, image.height, 8, PNG_COLOR_TYPE_RGB, nullptr, 0}, base,
                  static_cast<std::size_t>(image.width) * 3);
}

// Expects a bitDepth of 1, 2, 4 or 8, indices below 2^bitDepth and at most 256 palette entries, as
// SaveToPalettePng ensures. A larger index would spill into its neighbour's bits.
std::vector<std::uint8_t> EncodeIndexedPng(const IndexedImage& image) {
    // Rows packed as the file stores them: several pixels a byte below 8 bits.
    const std::size_t perByte = 8 / static_cast<std::size_t>(image.bitDepth);
    // Rounds up to whole bytes, as each row starts on a new one: 10 pixels at 1 bit take (10 + 7)
    // / 8 = 2 bytes.
    const std::size_t rowBytes = (static_cast<std::size_t>(image.width) + perByte - 1) / perByte;
    std::vector<std::uint8_t> packed(rowBytes * static_cast<std::size_t>(image.height), 0);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::size_t at =
                static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) + static_cast<std::size_t>(x);
            // The leftmost pixel takes the highest bits: at 2 bits, x = 0 shifts by 6, x = 1 by 4
            // and x = 3 by 0.
            const auto shift = static_cast<unsigned>(8 - image.bitDepth * (1 + x % static_cast<int>(perByte)));
            packed[static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(x) / perByte] |=
                static_cast<std::uint8_t>(image.index[at] << shift);
        }
    png_color palette[256];
    const int entries = static_cast<int>(image.palette.size() / 3);
    for (int i = 0; i < entries; ++i)
        palette[i] = {image.palette[3 * i], image.palette[3 * i + 1], image.palette[3 * i + 2]};
    return Encode({image.width, image.height, image.bitDepth, PNG_COLOR_TYPE_PALETTE, palette, entries}, packed.data(),
                  rowBytes);
}

}  // namespace desk::detail
