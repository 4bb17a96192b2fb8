// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Decoding PNG and BMP file images, good and damaged, and encoding PNG.
#include "desk/Graphics.h"
#include "desk/PalettePng.h"
#include "desk/Testing.h"

#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace desk;
using Bytes = std::vector<std::uint8_t>;

// ---------------------------------------------------------------------------
// Writers for test files

void Put16(Bytes& b, std::uint32_t v) {
    // Low byte first, as BMP stores numbers; bits above the low 16 are dropped, so 0x1234 is
    // written as 34 12.
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v) {
    // The low half goes first, which makes the whole value little-endian: 0x11223344 is written as
    // 44 33 22 11.
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A BMP file with a 40-byte header. `value(x, y)` is a palette index for
// 1, 4 and 8 bits, a 0x00BBGGRR colour for 24 and 32 bits.
Bytes MakeBmp(int bpp, int w, int h, const std::vector<TColor>& palette,
              const std::function<std::uint32_t(int, int)>& value, bool topDown = false,
              std::uint32_t compression = 0) {
    // Rounds a row up to a multiple of four bytes. Eleven pixels of 24 bits need 33 bytes: (264 +
    // 31) / 32 = 9, times 4 gives 36.
    const int rowBytes = (w * bpp + 31) / 32 * 4;
    // The pixels follow the 14-byte file header, the 40-byte info header and four bytes per
    // palette entry: 1078 for 256 entries, 54 for none.
    const auto offset = static_cast<std::uint32_t>(14 + 40 + 4 * palette.size());
    Bytes b{'B', 'M'};
    Put32(b, offset + static_cast<std::uint32_t>(rowBytes * h));
    Put32(b, 0);
    Put32(b, offset);
    // From here the fields lie at fixed offsets that the damage cases overwrite: header size at
    // 14, width at 18, height at 22, planes at 26 and compression at 30. Moving a field breaks
    // those cases.
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(w));
    // A negative height marks rows stored from the top down; the cast keeps its bit pattern, so -3
    // becomes 0xFFFFFFFD.
    Put32(b, static_cast<std::uint32_t>(topDown ? -h : h));
    Put16(b, 1);
    Put16(b, static_cast<std::uint32_t>(bpp));
    Put32(b, compression);
    Put32(b, static_cast<std::uint32_t>(rowBytes * h));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, static_cast<std::uint32_t>(palette.size()));
    Put32(b, 0);
    for (TColor c : palette) {
        // A TColor has red in its low byte while the file wants blue first, so the bytes come out
        // from the top down: clRed, 0x0000FF, gives 00 00 FF and a zero filler.
        b.push_back(static_cast<std::uint8_t>(c >> 16));
        b.push_back(static_cast<std::uint8_t>(c >> 8));
        b.push_back(static_cast<std::uint8_t>(c));
        b.push_back(0);
    }
    for (int row = 0; row < h; ++row) {
        // Without topDown the bottom row comes first: with a height of 3, file row 0 holds y = 2.
        const int y = topDown ? row : h - 1 - row;
        // The zeros matter twice: packed pixels are ORed into the line, and the padding and the
        // fourth byte of 32-bit pixels are not written again.
        Bytes line(static_cast<std::size_t>(rowBytes), 0);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = value(x, y);
            switch (bpp) {
                case 1:
                    // The leftmost pixel takes the highest bit: x = 0 shifts by 7, and x = 9 goes
                    // into byte 1 shifted by 6.
                    line[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>((v & 1) << (7 - x % 8));
                    break;
                case 4:
                    // Even x goes into the high half of the byte, odd x into the low half.
                    line[static_cast<std::size_t>(x / 2)] |= static_cast<std::uint8_t>((v & 15) << (x % 2 ? 0 : 4));
                    break;
                case 8: line[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(v); break;
                default: {
                    // Three or four bytes per pixel, blue first, the same order as in the palette.
                    const std::size_t at = static_cast<std::size_t>(x * bpp / 8);
                    line[at] = static_cast<std::uint8_t>(v >> 16);
                    line[at + 1] = static_cast<std::uint8_t>(v >> 8);
                    line[at + 2] = static_cast<std::uint8_t>(v);
                }
            }
        }
        b.insert(b.end(), line.begin(), line.end());
    }
    return b;
}

// Describes a PNG to write exactly as given. `rows` needs `height` entries, each long enough for
// `width` pixels at this colour type and depth, because libpng reads that many bytes through bare
// pointers without checking.
struct PngLayout {
    int width, height, colorType, bitDepth;
    bool interlaced;
    std::vector<png_color> palette;
    std::vector<Bytes> rows;  // packed as the format stores them
};

// libpng hands back one pointer to each callback; both get this struct, the writer for `out` and
// the error handler for `jump`.
struct PngSink {
    std::jmp_buf jump;
    Bytes* out;
};

// libpng delivers the file in pieces, in order, so each one is appended.
void SinkWrite(png_structp png, png_bytep data, std::size_t n) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->out->insert(sink->out->end(), data, data + n);
}
void SinkError(png_structp png, png_const_charp) {
    // An error handler must not return to libpng. The jump goes back to the setjmp in WritePngRaw,
    // so it is valid only while that function is running.
    std::longjmp(static_cast<PngSink*>(png_get_error_ptr(png))->jump, 1);
}

// Holds only plain locals, so a jump back into it skips no destructors; the vectors live in
// WritePng, its caller. Returns false if libpng reported an error after the setjmp.
bool WritePngRaw(PngSink& sink, const PngLayout& s, png_bytepp rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, SinkError, nullptr);
    png_infop info = png_create_info_struct(png);
    // Zero on the direct call, 1 when SinkError jumps here. `png` and `info` were set before this
    // point and are not changed until they are destroyed, so their values are still defined after
    // a jump.
    if (setjmp(sink.jump)) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, SinkWrite, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), s.bitDepth,
                 s.colorType, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The palette has to be set before png_write_info, which writes the chunks that precede the
    // image data.
    if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
    png_write_info(png, info);
    // For an interlaced image this call makes all the passes itself, from the same full rows.
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

Bytes WritePng(const PngLayout& s) {
    Bytes out;
    // A copy, because libpng takes pointers to non-const bytes. The vector is not resized once the
    // pointers are taken, so they stay valid.
    std::vector<Bytes> rows = s.rows;
    std::vector<png_bytep> pointers;
    for (Bytes& r : rows) pointers.push_back(r.data());
    PngSink sink{};
    sink.out = &out;
    // Marks the test as failed but does not stop it: the caller then gets whatever bytes were
    // written before the error.
    if (!WritePngRaw(sink, s, pointers.data())) ADD_FAILURE() << "test PNG not written";
    return out;
}

// The CRC-32 that PNG chunks carry, worked out bit by bit without a table: it starts from all
// ones, folds in each byte from its low bit, and is inverted at the end.
std::uint32_t Crc(const std::uint8_t* p, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        // `0u - (c & 1u)` is all ones if the low bit is set and zero otherwise, so the polynomial
        // is applied exactly when a one is shifted out.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

void PutBE32(Bytes& b, std::size_t at, std::uint32_t v) {
    // Overwrites four bytes in place, highest first, as PNG stores numbers; they must already
    // exist, since nothing is appended.
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// Recomputes the CRC of the chunk starting at `at` (its length field).
void FixCrc(Bytes& b, std::size_t at) {
    const std::uint32_t len = (std::uint32_t{b[at]} << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
    // A chunk is a 4-byte length, a 4-byte type, the data and the CRC. The CRC covers type and
    // data but not the length, hence `at + 4` and `len + 4`. For IHDR with 13 data bytes it is
    // stored at `at + 21`.
    PutBE32(b, at + 8 + len, Crc(b.data() + at + 4, len + 4));
}

std::size_t FindChunk(const Bytes& b, const char* type) {
    // Starts behind the 8-byte signature and yields the offset of the chunk's length field. The 0
    // returned for a missing chunk cannot be mistaken for a hit, as no chunk starts before 8.
    for (std::size_t at = 8; at + 8 <= b.size();) {
        const std::uint32_t len = (std::uint32_t{b[at]} << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
        if (std::memcmp(b.data() + at + 4, type, 4) == 0) return at;
        // Skips length, type and CRC, 12 bytes, plus the data: IHDR at 8 with 13 data bytes leads
        // to 33.
        at += 12 + len;
    }
    return 0;
}

// A small RGB test picture: colour of (x, y) is RGB(40x, 30y, 200).
TBitmap SamplePicture(int w = 5, int h = 4) {
    // The parts are ORed together, so 40x and 30y must stay below 256: x up to 6 and y up to 8. At
    // x = 7, 280 would spill into green.
    TBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.Canvas().SetPixel(x, y, static_cast<TColor>(40 * x | (30 * y) << 8 | 200 << 16));
    return b;
}

std::string LoadError(const Bytes& data) {
    TBitmap b;
    try {
        b.LoadFromMemory(data);
    } catch (const EInvalidGraphic& e) {
        return e.what();
    }
    return "(loaded)";
}

void ExpectPixels(const TBitmap& b, int w, int h, const std::function<TColor(int, int)>& colour) {
    // A failed ASSERT leaves this helper but not the test that called it, so the caller's later
    // lines still run.
    ASSERT_EQ(b.Width(), w);
    ASSERT_EQ(b.Height(), h);
    EXPECT_EQ(b.PixelFormat(), DisplayFormat());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(b.RawPixelChecked(x, y), NearestPixel(b.PixelFormat(), colour(x, y))) << x << "," << y;
}

// ---------------------------------------------------------------------------
// Good files

TEST(PngPictures, SaveAndLoadRoundTripInBothFormats) {
    for (TPixelFormat f : {TPixelFormat::pf32bit, TPixelFormat::pf16bit}) {
        // The display format is shared by the whole process and decides the format of loaded
        // pictures, so it is set before the bitmaps are made and put back to 32 bits after the
        // loop.
        SetDisplayFormat(f);
        const TBitmap original = SamplePicture();
        TBitmap loaded;
        loaded.LoadFromMemory(original.SaveToPngMemory());
        ExpectPixels(loaded, 5, 4, [&](int x, int y) { return original.Canvas().Pixel(x, y); });
    }
    SetDisplayFormat(TPixelFormat::pf32bit);
}

// A layout to write and the colours that must come back. `expected` may refer to locals of the
// test, so a case must not outlive them.
struct PngCase {
    const char* name;
    PngLayout layout;
    std::function<TColor(int, int)> expected;
};

TEST(PngPictures, DecodesEveryLayout) {
    const std::vector<png_color> palette = {{0, 0, 0}, {255, 0, 0}, {0, 128, 0}, {255, 255, 0}};
    // The same four colours in the same order as `palette`, as TColor values; the two lists must
    // be changed together.
    const TColor paletteRgb[] = {clBlack, clRed, clGreen, clYellow};
    // Packed pixels start at the high bits: 0b00011011 holds 0, 1, 2 and a fourth index beyond the
    // width, and the ninth 1-bit pixel opens a second byte. Of 16-bit samples the first byte
    // counts, so 12 00 gives 0x12. Expected colours have red lowest: samples 11, 22, 33 become
    // 0x332211.
    const PngCase cases[] = {
        {"palette, 8 bits",
         {3, 2, PNG_COLOR_TYPE_PALETTE, 8, false, palette, {{0, 1, 2}, {3, 2, 1}}},
         [&](int x, int y) { return paletteRgb[y == 0 ? x : 3 - x]; }},
        {"palette, 2 bits",
         {3, 1, PNG_COLOR_TYPE_PALETTE, 2, false, palette, {{0b00011011}}},  // indices 0 1 2
         [&](int x, int) { return paletteRgb[x]; }},
        {"palette, 1 bit",
         {9, 1, PNG_COLOR_TYPE_PALETTE, 1, false, {{0, 0, 0}, {255, 255, 255}}, {{0b10100000, 0b10000000}}},
         [](int x, int) { return (x == 0 || x == 2 || x == 8) ? clWhite : clBlack; }},
        {"grey, 4 bits",
         {2, 1, PNG_COLOR_TYPE_GRAY, 4, false, {}, {{0x0F}}},  // 0 and 15
         [](int x, int) { return x == 0 ? clBlack : clWhite; }},
        {"grey, 16 bits (high byte kept)",
         {2, 1, PNG_COLOR_TYPE_GRAY, 16, false, {}, {{0x80, 0xFF, 0x12, 0x00}}},
         [](int x, int) { return x == 0 ? 0x808080 : 0x121212; }},
        {"RGB, 16 bits",
         {1, 1, PNG_COLOR_TYPE_RGB, 16, false, {}, {{0x11, 0xFF, 0x22, 0x00, 0x33, 0x80}}},
         [](int, int) { return 0x332211; }},
        {"RGBA: alpha ignored",
         {2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}, {{10, 20, 30, 0, 40, 50, 60, 255}}},
         [](int x, int) { return x == 0 ? 0x1E140A : 0x3C3228; }},
        {"grey with alpha",
         {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {}, {{99, 0}}},
         [](int, int) { return 0x636363; }},
        {"RGB, interlaced",
         {3,
          3,
          PNG_COLOR_TYPE_RGB,
          8,
          true,
          {},
          {{1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 14, 15, 16, 17, 18}, {19, 20, 21, 22, 23, 24, 25, 26, 27}}},
         [](int x, int y) {
             // The samples simply count from 1 to 27, so a misplaced pixel shows: (2, 1) has red 1
             // + 9 + 6 = 16, then green 17 and blue 18.
             const int v = 1 + 9 * y + 3 * x;
             return static_cast<TColor>(v | (v + 1) << 8 | (v + 2) << 16);
         }},
    };
    for (const PngCase& c : cases) {
        SCOPED_TRACE(c.name);
        TBitmap b;
        b.LoadFromMemory(WritePng(c.layout));
        ExpectPixels(b, c.layout.width, c.layout.height, c.expected);
    }
}

struct BmpCase {
    const char* name;
    int bpp;
    bool topDown;
};

TEST(BmpPictures, DecodesEveryDepth) {
    const std::vector<TColor> basic = {clBlack, clMaroon, clGreen, clOlive,  clNavy, clPurple,  clTeal, clSilver,
                                       clGray,  clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};
    const BmpCase cases[] = {{"1 bit", 1, false},           {"4 bits", 4, false},   {"8 bits", 8, false},
                             {"8 bits, top-down", 8, true}, {"24 bits", 24, false}, {"32 bits", 32, false}};
    const int w = 11, h = 3;  // odd width: rows need padding
    for (const BmpCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TColor> palette;
        // As many colours as the depth can index, but no more than `basic` holds: 2 for 1 bit, 16
        // for 4 and 8 bits.
        if (c.bpp <= 8) palette.assign(basic.begin(), basic.begin() + std::min<std::size_t>(16, 1u << c.bpp));
        // Fills the palette to 256 entries; the indices stay below 16, so the added black ones are
        // not used.
        if (c.bpp == 8) palette.resize(256, clBlack);
        const std::size_t colours = c.bpp == 1 ? 2 : 16;
        // Shifts the pattern by three each row, so rows read in the wrong order would not match.
        // It wraps at the colour count: (10, 2) gives 16 % 16 = 0.
        auto index = [&](int x, int y) { return static_cast<std::uint32_t>((x + 3 * y) % colours); };
        auto colour = [&](int x, int y) { return basic[index(x, y) == 1 && c.bpp == 1 ? 1 : index(x, y)]; };
        const Bytes file = MakeBmp(
            c.bpp, w, h, palette,
            [&](int x, int y) { return c.bpp <= 8 ? index(x, y) : static_cast<std::uint32_t>(colour(x, y)); },
            c.topDown);
        TBitmap b;
        b.LoadFromMemory(file);
        ExpectPixels(b, w, h, colour);
    }
}

// ---------------------------------------------------------------------------
// Damaged files

TEST(DamagedPictures, EmptyAndUnknown) {
    EXPECT_EQ(LoadError({}), "Empty picture data");
    EXPECT_EQ(LoadError({'G', 'I', 'F', '8', '9', 'a'}),
              "Unsupported picture format: expected a PNG or BMP file, found text beginning 'GIF89a' (convert other "
              "formats to PNG)");
    // A fixed seed gives the same noise on every run.
    std::mt19937 rng(7);
    Bytes noise(300);
    for (auto& v : noise) v = static_cast<std::uint8_t>(rng() | 1);  // never starts with 'B'
    // Fixes the first byte, which the message quotes. The comparison stops after its 74th
    // character, right behind that 13, because the bytes after it are noise.
    noise[0] = 0x13;
    EXPECT_EQ(LoadError(noise).substr(0, 74),
              "Unsupported picture format: expected a PNG or BMP file, found the bytes 13");
}

TEST(DamagedPictures, EveryTruncationOfAPngIsRefused) {
    const Bytes good = SamplePicture(7, 5).SaveToPngMemory();
    // Starts at one byte, since no bytes at all gives the message for empty data. Even a piece
    // shorter than the signature has to be recognised as a cut PNG.
    for (std::size_t n = 1; n < good.size(); ++n)
        ASSERT_EQ(LoadError(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n))), "Truncated PNG data")
            << n << " of " << good.size() << " bytes";
}

TEST(DamagedPictures, EveryTruncationOfABmpIsRefused) {
    const Bytes good = MakeBmp(8, 5, 3, std::vector<TColor>(256, clRed), [](int x, int y) { return x + y; });
    // Starts at two bytes, the complete 'BM' mark. The palette takes 1024 of the file's 1102
    // bytes, so most cuts fall inside it, and the rest in the headers or pixels.
    for (std::size_t n = 2; n < good.size(); ++n)
        ASSERT_EQ(LoadError(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n))), "Truncated BMP data")
            << n << " of " << good.size() << " bytes";
}

// One way to spoil a good file: `damage` changes the bytes in place.
struct DamageCase {
    const char* name;
    std::function<void(Bytes&)> damage;
    std::string message;  // expected message, or its beginning when it ends in '*'
};

// Damages a copy of `good` as each case says and checks the message.
template <std::size_t N>
void RunDamageCases(const Bytes& good, const DamageCase (&cases)[N]) {
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an undamaged copy, so the damage does not add up from one case to
        // the next.
        Bytes b = good;
        c.damage(b);
        const std::string got = LoadError(b);
        // A trailing '*' means that only the text before it must match; the full message is
        // printed when it does not.
        if (!c.message.empty() && c.message.back() == '*')
            EXPECT_EQ(got.substr(0, c.message.size() - 1), c.message.substr(0, c.message.size() - 1)) << got;
        else
            EXPECT_EQ(got, c.message);
    }
}

TEST(DamagedPictures, EachDamagedPngPartIsRefusedWithItsMessage) {
    // Cases that change a chunk's contents call FixCrc, or the CRC check would refuse the file
    // before the intended check was reached. The first two leave the CRC wrong on purpose: IHDR's
    // lies behind 8 bytes of length and type and 13 of data, and IDAT's ends just before IEND.
    const DamageCase cases[] = {
        {"IHDR CRC", [](Bytes& b) { b[FindChunk(b, "IHDR") + 8 + 13] ^= 0xFF; }, "Damaged PNG data: IHDR: CRC error"},
        {"IDAT CRC", [](Bytes& b) { b[FindChunk(b, "IEND") - 1] ^= 0x55; }, "Damaged PNG data: IDAT: CRC error"},
        {"IDAT stream",
         [](Bytes& b) {
             const std::size_t at = FindChunk(b, "IDAT");
             b[at + 8] ^= 0x0F;  // the zlib header
             FixCrc(b, at);
         },
         "Damaged PNG data: *"},
        {"huge dimensions within the side limit",
         [](Bytes& b) {
             const std::size_t at = FindChunk(b, "IHDR");
             // Width is at the start of the IHDR data, height four bytes later. Each side passes
             // on its own; together they make 900 million pixels, and the message shows that the
             // size is what is refused.
             PutBE32(b, at + 8, 30000);
             PutBE32(b, at + 12, 30000);
             FixCrc(b, at);
         },
         "Picture too large: 30000 x 30000"},
        {"width beyond any limit",
         [](Bytes& b) {
             const std::size_t at = FindChunk(b, "IHDR");
             // The largest width the PNG format can express, so the value is not malformed in
             // itself.
             PutBE32(b, at + 8, 0x7FFFFFFF);
             FixCrc(b, at);
         },
         "Damaged PNG data: *"},
        {"zero height",
         [](Bytes& b) {
             const std::size_t at = FindChunk(b, "IHDR");
             PutBE32(b, at + 12, 0);
             FixCrc(b, at);
         },
         "Damaged PNG data: *"},
        {"bad colour type",
         [](Bytes& b) {
             const std::size_t at = FindChunk(b, "IHDR");
             // The colour type follows width, height and bit depth, 4 + 4 + 1 bytes into the data.
             // PNG defines 0, 2, 3, 4 and 6, but not 5.
             b[at + 8 + 9] = 5;
             FixCrc(b, at);
         },
         "Damaged PNG data: *"},
    };
    RunDamageCases(SamplePicture(7, 5).SaveToPngMemory(), cases);
}

TEST(DamagedPictures, BmpDamage) {
    // A BMP has no checksums, so changing the bytes is enough. A single byte suffices where the
    // rest of the field is zero: 99 over the 40 at offset 14 makes the header size 99.
    const DamageCase cases[] = {
        {"unknown header size", [](Bytes& b) { b[14] = 99; }, "Damaged BMP data: unknown header size 99"},
        {"zero width", [](Bytes& b) { std::memset(&b[18], 0, 4); }, "Damaged BMP data: bad dimensions"},
        {"huge dimensions",
         [](Bytes& b) {
             // 30000 is 0x7530, stored low byte first as 30 75 00 00, here for the width and below
             // for the height.
             b[18] = 0x30;
             b[19] = 0x75;
             b[20] = 0;
             b[21] = 0;  // 30000
             b[22] = 0x30;
             b[23] = 0x75;
             b[24] = 0;
             b[25] = 0;
         },
         "Picture too large: 30000 x 30000"},
        {"RLE compression", [](Bytes& b) { b[30] = 1; }, "Damaged BMP data: BMP type not supported: RLE"},
        {"no planes", [](Bytes& b) { b[26] = 0; }, "Damaged BMP data: *"},
    };
    RunDamageCases(MakeBmp(8, 5, 3, std::vector<TColor>(256, clRed), [](int x, int y) { return x + y; }), cases);
}

// Random bytes behind a valid signature: refused with a message, never a crash.
TEST(DamagedPictures, RandomDataBehindSignatures) {
    std::mt19937 rng(99);
    const Bytes png = SamplePicture().SaveToPngMemory();
    const Bytes bmp = MakeBmp(24, 4, 4, {}, [](int x, int y) { return static_cast<std::uint32_t>(x * y); });
    for (int n = 0; n < 300; ++n) {
        Bytes b = n % 2 ? png : bmp;
        // The PNG keeps its 8-byte signature; the BMP keeps 2 to 41 bytes, so in some rounds much
        // of the header survives and the damage reaches later fields.
        const std::size_t keep = n % 2 ? 8 : 2 + static_cast<std::size_t>(rng() % 40);
        for (std::size_t i = keep; i < b.size(); ++i)
            if (rng() % 3 == 0) b[i] = static_cast<std::uint8_t>(rng());
        TBitmap target;
        try {
            // A damaged copy that still decodes passes as well. What fails the test is an empty
            // message or an exception of another type.
            target.LoadFromMemory(b);
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(std::string(e.what()), "");
        }
    }
}

TEST(DamagedPictures, BitmapIsUnchangedAfterAFailure) {
    TBitmap b = SamplePicture();
    // Taken before the failed load, as the reference for both size and pixels.
    const TBitmap before(b);
    Bytes bad = b.SaveToPngMemory();
    bad.resize(bad.size() / 2);
    EXPECT_THROW(b.LoadFromMemory(bad), EInvalidGraphic);
    ASSERT_EQ(b.Width(), before.Width());
    // Compares the whole pixel store byte for byte, including any padding at the ends of rows.
    EXPECT_EQ(std::memcmp(b.Bits(), before.Bits(), static_cast<std::size_t>(b.Stride() * b.Height())), 0);
}

TEST(Pictures, PictureHoldsTheDecodedBitmapAndTellsAboutChanges) {
    TPicture picture;
    int changes = 0;
    picture.OnChange = [&] { ++changes; };
    picture.LoadFromMemory(SamplePicture(3, 2).SaveToPngMemory());
    ASSERT_NE(picture.Bitmap(), nullptr);
    EXPECT_EQ(picture.Width(), 3);
    EXPECT_EQ(changes, 1);
    // A failed load keeps the previous bitmap and does not call OnChange, so width and count stay
    // as they were.
    EXPECT_THROW(picture.LoadFromMemory(Bytes{1, 2, 3}), EInvalidGraphic);
    EXPECT_EQ(picture.Width(), 3);
    EXPECT_EQ(changes, 1);
    // The picture takes over the icon. Its size is then the icon's, while Bitmap() is null because
    // the graphic is not a bitmap.
    picture.SetGraphic(std::make_unique<TIcon>(16, 16));
    EXPECT_EQ(picture.Bitmap(), nullptr);
    EXPECT_EQ(picture.Width(), 16);
}

// Rows copied between two bitmaps of one width line up alike in both: every
// pixel store starts on a 64-byte boundary, however it was made.
TEST(Pictures, PixelsStartOnA64ByteBoundary) {
    const auto aligned = [](const TBitmap& b) { return reinterpret_cast<std::uintptr_t>(b.Bits()) % 64 == 0; };
    // Growing the vector and pushing named bitmaps relocate or copy them, and the check runs at
    // the end, so it covers those pixel stores too.
    std::vector<TBitmap> made;
    for (const int side : {1, 3, 5, 7, 33, 400}) made.emplace_back(side, side);
    made.push_back(SamplePicture(3, 2));
    TBitmap resized(4, 4);
    // Resizing and changing the pixel format, here and below, call for a different pixel store
    // than the one the bitmap was made with.
    resized.SetSize(9, 3);
    made.push_back(resized);
    TBitmap converted(5, 5, TPixelFormat::pf32bit);
    converted.SetPixelFormat(TPixelFormat::pf16bit);
    made.push_back(converted);
    TBitmap loaded;
    loaded.LoadFromMemory(SamplePicture(5, 3).SaveToPngMemory());
    made.push_back(loaded);
    for (std::size_t i = 0; i < made.size(); ++i) EXPECT_TRUE(aligned(made[i])) << "bitmap " << i;
}

TEST(Pictures, SavingAnEmptyBitmapIsRefused) {
    EXPECT_THROW(static_cast<void>(TBitmap().SaveToPngMemory()), EInvalidOperation);
}

// ---------------------------------------------------------------------------
// Palettised files written by SaveToPalettePng

std::uint32_t Big32(const Bytes& b, std::size_t at) {
    // Each byte is widened to unsigned before the shift; as a plain int, a byte of 0x80 or more
    // shifted by 24 would reach the sign bit.
    return static_cast<std::uint32_t>(b[at]) << 24 | static_cast<std::uint32_t>(b[at + 1]) << 16 |
           static_cast<std::uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

TEST(PalettePng, EveryDepthReadsBackInBothFormats) {
    // 13 pixels a row: the last byte of a packed row is part filled at every depth below 8.
    const TColor palette[] = {clBlack,  clWhite, clRed,  clLime,  clBlue,   clYellow, clAqua, clFuchsia,
                              clMaroon, clGreen, clNavy, clOlive, clPurple, clTeal,   clGray, clSilver};
    for (TPixelFormat f : {TPixelFormat::pf32bit, TPixelFormat::pf16bit})
        for (int bits : {1, 2, 4, 8}) {
            SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(f) << ", " << bits << " bits");
            SetDisplayFormat(f);
            // Gives 2, 4, 16 and 16 colours: 8 bits could index 256, but the table above has
            // sixteen.
            const int colours = std::min(16, 1 << bits);
            // Steps by 7 along a row and 3 down a column; both are odd and the colour count is a
            // power of two, so neighbouring pixels differ at every depth.
            const auto colour = [&](int x, int y) { return palette[(x * 7 + y * 3) % colours]; };
            TBitmap original(13, 5);
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 13; ++x) original.Canvas().SetPixel(x, y, colour(x, y));
            const Bytes file = SaveToPalettePng(original, std::span(palette, static_cast<std::size_t>(colours)), bits);
            // Fixed offsets: the signature takes 8 bytes and IHDR the next 25, so its data starts
            // at 16, with the bit depth at 24 and the colour type at 25. The next chunk has its
            // length at 33 and its type at 37, so these checks also demand that PLTE follows IHDR
            // directly.
            EXPECT_EQ(file[24], bits);  // IHDR: bit depth
            EXPECT_EQ(file[25], 3);     // colour type: palette
            ASSERT_EQ(std::memcmp(&file[37], "PLTE", 4), 0);
            // Three bytes per entry, so 16 colours make a chunk of 48 bytes.
            EXPECT_EQ(Big32(file, 33), 3u * static_cast<std::uint32_t>(colours));  // the palette written whole
            TBitmap loaded;
            loaded.LoadFromMemory(file);
            ExpectPixels(loaded, 13, 5, [&](int x, int y) { return original.Canvas().Pixel(x, y); });
        }
    SetDisplayFormat(TPixelFormat::pf32bit);
}

TEST(PalettePng, RefusesWhatItCannotWrite) {
    TBitmap red(3, 2);
    red.Canvas().Brush.Color = clRed;
    red.Canvas().FillRect(Rect(0, 0, 3, 2));
    const TColor two[] = {clBlack, clRed};
    const TColor three[] = {clBlack, clRed, clWhite};
    const TColor noRed[] = {clBlack, clWhite};
    // Refers to its bitmap and palette without owning them, so both must outlive the cases.
    struct Case {
        const char* name;
        const TBitmap& bitmap;
        std::span<const TColor> palette;
        int bits;
    };
    const TBitmap empty;
    // Each case breaks one rule: one bit holds two entries, so three are too many, and PNG
    // palettes exist for 1, 2, 4 and 8 bits, which rules out 3 and 16.
    const Case cases[] = {
        {"a colour not in the palette", red, noRed, 8},
        {"more entries than the depth holds", red, three, 1},
        {"an empty palette", red, {}, 8},
        {"a depth PNG has no palette for", red, two, 3},
        {"16 bits", red, two, 16},
        {"an empty bitmap", empty, two, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(static_cast<void>(SaveToPalettePng(c.bitmap, c.palette, c.bits)), EInvalidOperation);
    }
    // The counterpart to the refusals: black and red fit in one bit, so the bitmap itself was not
    // the cause of the failures above.
    EXPECT_NO_THROW(static_cast<void>(SaveToPalettePng(red, two, 1)));  // the same pixels, a palette that fits
}

}  // namespace
