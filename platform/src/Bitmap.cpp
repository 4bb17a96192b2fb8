// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Bitmaps and pictures: storage, resizing, format conversion and file images.
#include "Codecs.h"
#include "FileRead.h"

#include "desk/Graphics.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <fstream>

namespace desk {

namespace {

// Both ends of the range are allowed, so a bitmap may have a side of 0. The largest, 32767 by
// 32767 at 4 bytes a pixel, takes 4294705156 bytes, just under 2^32.
void CheckSide(int v) {
    if (v < 0 || v > 32767) throw ERangeError(0, 32767);
}

// How a file that is no picture begins: its first characters when they are
// text, else its first bytes in hexadecimal.
std::string FirstBytes(std::span<const std::uint8_t> data) {
    const std::size_t n = std::min<std::size_t>(data.size(), 8);
    const bool text = std::all_of(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(n), [](std::uint8_t c) {
        return (c >= 0x20 && c < 0x7F) || c == '\n' || c == '\r' || c == '\t';
    });
    std::string out;
    if (text) {
        for (std::size_t i = 0; i < n; ++i) out += data[i] < 0x20 ? ' ' : static_cast<char>(data[i]);
        return "text beginning '" + out + (n < data.size() ? "...'" : "'");
    }
    const char* digits = "0123456789ABCDEF";
    for (std::size_t i = 0; i < n; ++i) {
        if (i) out += ' ';
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return "the bytes " + out + (n < data.size() ? " ..." : "");
}

std::size_t PixelCount(int width, int height) {
    // Widened before multiplying, so that a caller's further factor of bytes per pixel is computed
    // in std::size_t too and cannot overflow int.
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// Fills `count` pixels at `at` (bytes) with `value` in format f.
void FillPixels(std::byte* at, std::size_t count, TPixelFormat f, std::uint32_t value) {
    if (f == TPixelFormat::pf32bit)
        std::fill_n(reinterpret_cast<std::uint32_t*>(at), count, value);
    else
        std::fill_n(reinterpret_cast<std::uint16_t*>(at), count, static_cast<std::uint16_t>(value));
}

}  // namespace

namespace detail {

// Reads the sides from the header alone, without decoding the picture or holding them to the range
// of CheckSide. The length tests cover the highest index read: 23 for PNG, 25 for BMP.
std::optional<TDeclaredSize> DeclaredSize(std::span<const std::uint8_t> data) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(data[i]); };
    // PNG: the signature, then IHDR's length and type, then width and height
    // big-endian.
    if (data.size() >= 24 && LooksLikePng(data.first(8)))
        return TDeclaredSize{(byte(16) << 24) | (byte(17) << 16) | (byte(18) << 8) | byte(19),
                             (byte(20) << 24) | (byte(21) << 16) | (byte(22) << 8) | byte(23)};
    // BMP: the file header, then the info header's size; the core header has
    // 16-bit sides, the later ones signed 32-bit sides.
    const auto u16 = [&](std::size_t i) { return static_cast<long long>(byte(i) | (byte(i + 1) << 8)); };
    // Put together unsigned, then reinterpreted: the bytes FE FF FF FF give -2. Widening to long
    // long lets the height be negated even when it is -2147483648.
    const auto s32 = [&](std::size_t i) {
        return static_cast<long long>(
            static_cast<std::int32_t>(byte(i) | (byte(i + 1) << 8) | (byte(i + 2) << 16) | (byte(i + 3) << 24)));
    };
    if (data.size() >= 26 && LooksLikeBmp(data)) {
        if (u16(14) == 12 && byte(16) == 0 && byte(17) == 0) return TDeclaredSize{u16(18), u16(20)};
        // A negative height marks rows stored top-down; its magnitude is the height, so -2 gives
        // 2.
        return TDeclaredSize{s32(18), s32(22) < 0 ? -s32(22) : s32(22)};
    }
    return std::nullopt;
}

}  // namespace detail

// ---------------------------------------------------------------------------
// TBitmap

TBitmap::TBitmap() : format_(DisplayFormat()) {}

TBitmap::TBitmap(int width, int height) : TBitmap(width, height, DisplayFormat()) {}

TBitmap::TBitmap(int width, int height, TPixelFormat format) : format_(format) {
    // The sides are checked before PixelCount sees them, because a negative one would turn into a
    // huge std::size_t there.
    CheckSide(width);
    CheckSide(height);
    width_ = width;
    height_ = height;
    pixels_.resize(PixelCount(width, height) * static_cast<std::size_t>(BytesPerPixel(format)));
    FillPixels(pixels_.data(), PixelCount(width, height), format, AllBits(format));
}

// Copies size, format and pixels; the base class and canvas_ start afresh, so the brush and other
// canvas settings of the original are not taken over. Clone goes through here too.
TBitmap::TBitmap(const TBitmap& other)
    : TGraphic(), width_(other.width_), height_(other.height_), format_(other.format_), pixels_(other.pixels_) {}

TBitmap::~TBitmap() = default;

void TBitmap::SetWidth(int width) { SetSize(width, height_); }
void TBitmap::SetHeight(int height) { SetSize(width_, height); }

void TBitmap::SetSize(int width, int height) {
    CheckSide(width);
    CheckSide(height);
    Resize(width, height);
}

// Keeps the part common to both sizes: from 4 by 3 to 6 by 2, two rows of four pixels are copied,
// the two new columns get the brush colour and the third row is lost. The new store is complete
// before any member changes, so a failed allocation leaves the bitmap as it was. The caller checks
// the sides.
void TBitmap::Resize(int width, int height) {
    if (width == width_ && height == height_) return;
    const auto bpp = static_cast<std::size_t>(BytesPerPixel(format_));
    const std::uint32_t fill = NearestPixel(format_, ColorToRGB(canvas_.Brush.Color));
    detail::TPixelStore pixels(PixelCount(width, height) * bpp);
    FillPixels(pixels.data(), PixelCount(width, height), format_, fill);
    const int keepW = std::min(width, width_), keepH = std::min(height, height_);
    // Rows of no pixels copy nothing (and an empty store has no address to copy from).
    for (int y = 0; keepW > 0 && y < keepH; ++y)
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * bpp,
                    pixels_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * bpp,
                    static_cast<std::size_t>(keepW) * bpp);
    // Written() comes before the pixels change, as it does in SetPixelFormat, SetRawPixelUnchecked
    // and LoadFromMemory; keep that order in new code that touches pixels_.
    Written();
    pixels_.swap(pixels);
    width_ = width;
    height_ = height;
    canvas_.Changed(TRect{0, 0, static_cast<Integer>(width), static_cast<Integer>(height)});
}

// Takes each pixel by way of RGB to the nearest value of the new format. Colour detail that the
// new format cannot hold is lost, and switching back does not restore it.
void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == format_) return;
    TBitmap converted(width_, height_, format);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            converted.SetRawPixelUnchecked(x, y, NearestPixel(format, PixelToRGB(format_, RawPixelUnchecked(x, y))));
    Written();
    pixels_.swap(converted.pixels_);
    format_ = format;
}

std::uint32_t TBitmap::RawPixelChecked(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) throw ERangeError();
    return RawPixelUnchecked(x, y);
}

void TBitmap::SetRawPixelChecked(int x, int y, std::uint32_t value) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) throw ERangeError();
    SetRawPixelUnchecked(x, y, value);
}

// The caller must guarantee the range: the assertion is gone when NDEBUG is defined. Rows follow
// one another without padding, so at width 10 the pixel (3, 2) has index 23, which is byte 46 with
// 16-bit and byte 92 with 32-bit pixels.
std::uint32_t TBitmap::RawPixelUnchecked(int x, int y) const {
    assert(x >= 0 && y >= 0 && x < width_ && y < height_);
    const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    if (format_ == TPixelFormat::pf32bit) return reinterpret_cast<const std::uint32_t*>(pixels_.data())[i];
    return reinterpret_cast<const std::uint16_t*>(pixels_.data())[i];
}

void TBitmap::SetRawPixelUnchecked(int x, int y, std::uint32_t value) {
    assert(x >= 0 && y >= 0 && x < width_ && y < height_);
    Written();
    const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    if (format_ == TPixelFormat::pf32bit)
        reinterpret_cast<std::uint32_t*>(pixels_.data())[i] = value & AllBits(format_);
    else
        reinterpret_cast<std::uint16_t*>(pixels_.data())[i] = static_cast<std::uint16_t>(value);
}

// The content decides the format, not a file name. The picture is decoded into a separate bitmap,
// so a decoding error leaves this one unchanged. On success the pixels are in DisplayFormat,
// whatever format was set before.
void TBitmap::LoadFromMemory(std::span<const std::uint8_t> data) {
    if (data.empty()) throw EInvalidGraphic("Empty picture data");
    detail::RgbImage image;
    if (detail::LooksLikePng(data))
        image = detail::DecodePng(data);
    else if (detail::LooksLikeBmp(data))
        image = detail::DecodeBmp(data);
    else
        throw EInvalidGraphic("Unsupported picture format: expected a PNG or BMP file, found " + FirstBytes(data) +
                              " (convert other formats to PNG)");

    const TPixelFormat format = DisplayFormat();
    TBitmap decoded(image.width, image.height, format);
    // The decoded rows are packed, three bytes a pixel, so one pointer runs through all of them.
    // The first byte goes into the low end of the TColor: 255, 128, 0 becomes 0x0080FF.
    const std::uint8_t* rgb = image.rgb.data();
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x, rgb += 3)
            decoded.SetRawPixelUnchecked(
                x, y, NearestPixel(format, static_cast<TColor>(rgb[0] | (rgb[1] << 8) | (rgb[2] << 16))));
    Written();
    pixels_.swap(decoded.pixels_);
    width_ = image.width;
    height_ = image.height;
    format_ = format;
    canvas_.Changed(TRect{0, 0, static_cast<Integer>(width_), static_cast<Integer>(height_)});
}

void TBitmap::LoadFromFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    try {
        bytes = detail::ReadRegularFile(path, kMaxPictureFileBytes);
    } catch (const detail::EFileRead& e) {
        throw Exception("Cannot read file \"" + path + "\": " + e.what());
    }
    // Outside the try block: decoding errors reach the caller as they are, without the path.
    LoadFromMemory(bytes);
}

std::vector<std::uint8_t> TBitmap::SaveToPngMemory() const {
    detail::RgbImage image;
    image.width = width_;
    image.height = height_;
    image.rgb.resize(PixelCount(width_, height_) * 3);
    std::uint8_t* out = image.rgb.data();
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x, out += 3) {
            const auto c = static_cast<std::uint32_t>(PixelToRGB(format_, RawPixelUnchecked(x, y)));
            out[0] = static_cast<std::uint8_t>(c);
            out[1] = static_cast<std::uint8_t>(c >> 8);
            out[2] = static_cast<std::uint8_t>(c >> 16);
        }
    return detail::EncodePng(image);
}

void TBitmap::SaveToFile(const std::string& path) const {
    // Encoded before the file is opened, since opening truncates it: an error in encoding leaves
    // an existing file alone.
    const std::vector<std::uint8_t> bytes = SaveToPngMemory();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing writes out what is still buffered, so the one test after it covers failures of
    // opening, writing and closing.
    out.close();
    if (!out) throw Exception("Cannot write file \"" + path + "\"");
}

void TBitmap::DrawOn(TCanvas& canvas, int x, int y) const {
    canvas.Changed(StretchBlt(canvas.Bitmap(), x, y, width_, height_, *this, 0, 0, width_, height_, canvas.CopyMode));
}

std::unique_ptr<TGraphic> TBitmap::Clone() const { return std::make_unique<TBitmap>(*this); }

// ---------------------------------------------------------------------------
// TPicture

void TPicture::SetGraphic(std::unique_ptr<TGraphic> g) {
    // The previous graphic is destroyed here, before OnChange runs, so a handler must not use an
    // old pointer to it.
    graphic_ = std::move(g);
    if (OnChange) OnChange();
}

// Loads into a new bitmap first: if that throws, the picture keeps its present graphic and
// OnChange is not called.
void TPicture::LoadFromMemory(std::span<const std::uint8_t> data) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->LoadFromMemory(data);
    SetGraphic(std::move(bitmap));
}

}  // namespace desk
