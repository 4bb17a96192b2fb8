// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The raster core against its per-pixel reference, and the reference pinned
// by hand-checked cases.
#include "desk/Graphics.h"
#include "desk/Testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using namespace desk;
using PF = TPixelFormat;

// Each value is masked with AllBits of the bitmap's own format, so a 16-bit bitmap gets no bits
// its pixels lack. The walk is row by row, so equal sizes, formats and generator states give equal
// pictures.
void FillRandom(TBitmap& b, std::mt19937& rng) {
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            b.SetRawPixelChecked(x, y, static_cast<std::uint32_t>(rng()) & AllBits(b.PixelFormat()));
}

// Lists the raw values row by row from the top, without any padding a row may have. Comparing two
// such lists compares pixel counts and values, not widths: 2 by 3 and 3 by 2 bitmaps could give
// equal lists.
std::vector<std::uint32_t> PixelsOf(const TBitmap& b) {
    std::vector<std::uint32_t> v;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) v.push_back(b.RawPixelChecked(x, y));
    return v;
}

TBitmap Row(std::initializer_list<std::uint32_t> values, PF f = PF::pf32bit) {
    TBitmap b(static_cast<int>(values.size()), 1, f);
    int x = 0;
    for (std::uint32_t v : values) b.SetRawPixelChecked(x++, 0, v);
    return b;
}

std::vector<std::uint32_t> RowOf(const TBitmap& b) { return PixelsOf(b); }

// The numbers stand in the order StretchBlt takes them. A negative extent makes the rectangle run
// back from its position: dx 30 with dw -25 covers columns 5 to 29. An axis is mirrored when just
// one of its two extents is negative.
struct BltArgs {
    int dx, dy, dw, dh, sx, sy, sw, sh;
};

// Cases with sameBitmap set may leave srcW and srcH at 0, because the tests put the destination's
// size there before they run the case.
struct RasterCase {
    const char* name;
    int dstW, dstH, srcW, srcH;
    BltArgs args;
    TCopyMode rop;
    PF dstFormat, srcFormat;
    bool sameBitmap;  // source and destination are the destination bitmap
};

// Runs one case on random pictures through both the core and the reference and
// compares every pixel and the reported area.
void CheckAgainstReference(const RasterCase& c, unsigned seed) {
    SCOPED_TRACE(c.name);
    std::mt19937 rng(seed);
    TBitmap dst(c.dstW, c.dstH, c.dstFormat), src(c.srcW, c.srcH, c.srcFormat);
    // The destination needs content too: SRCINVERT, SRCAND and SRCPAINT combine it with the
    // source, and pixels outside the blit must come out unchanged.
    FillRandom(dst, rng);
    FillRandom(src, rng);
    // MERGECOPY combines the source with the brush, so both destinations must have the same brush
    // colour, or their pixels would differ for that reason alone.
    dst.Canvas().Brush.Color = static_cast<TColor>(rng() & 0xFFFFFF);
    TBitmap expected(dst);
    expected.Canvas().Brush.Color = dst.Canvas().Brush.Color;
    const TBitmap srcCopy(src);
    const BltArgs& a = c.args;
    TRect got, want;
    if (c.sameBitmap) {
        // The core and the reference each read and write a bitmap of their own here, so neither
        // sees what the other has already drawn.
        got = StretchBlt(dst, a.dx, a.dy, a.dw, a.dh, dst, a.sx, a.sy, a.sw, a.sh, c.rop);
        want = StretchBltReference(expected, a.dx, a.dy, a.dw, a.dh, expected, a.sx, a.sy, a.sw, a.sh, c.rop);
    } else {
        got = StretchBlt(dst, a.dx, a.dy, a.dw, a.dh, src, a.sx, a.sy, a.sw, a.sh, c.rop);
        want = StretchBltReference(expected, a.dx, a.dy, a.dw, a.dh, src, a.sx, a.sy, a.sw, a.sh, c.rop);
        EXPECT_EQ(PixelsOf(src), PixelsOf(srcCopy)) << "the source was written";
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(PixelsOf(dst), PixelsOf(expected));
}

// SRCCOPY must stay first. The loop over these codes runs a case with some other operation at
// SRCCOPY and leaves at the next code, so with another code in front such a case would not run at
// all.
constexpr TCopyMode kRops[] = {SRCCOPY, SRCINVERT, SRCAND, SRCPAINT};

// An entry with SRCCOPY stands for four runs, one for each code in kRops. In "clipped left", for
// example, columns -7 to 12 meet a destination 30 wide, so 13 of the 20 columns are written.
const RasterCase kCases[] = {
    // name, dst, src, (dx, dy, dw, dh, sx, sy, sw, sh), rop, formats, same
    {"unscaled inside", 40, 30, 20, 20, {5, 4, 20, 20, 0, 0, 20, 20}, SRCCOPY, PF::pf32bit, PF::pf32bit, false},
    {"scaled up", 64, 64, 16, 10, {1, 2, 50, 33, 0, 0, 16, 10}, SRCCOPY, PF::pf32bit, PF::pf32bit, false},
    {"scaled down", 20, 20, 64, 48, {0, 0, 17, 13, 0, 0, 64, 48}, SRCCOPY, PF::pf32bit, PF::pf32bit, false},
    {"mirrored x", 40, 40, 16, 16, {30, 3, -25, 16, 0, 0, 16, 16}, SRCCOPY, PF::pf32bit, PF::pf32bit, false},
    {"mirrored y", 40, 40, 16, 16, {3, 30, 16, -25, 0, 0, 16, 16}, SRCCOPY, PF::pf32bit, PF::pf32bit, false},
    {"mirrored both", 40, 40, 16, 16, {35, 35, -30, -30, 0, 0, 16, 16}, SRCCOPY, PF::pf32bit, PF::pf32bit, false},
    {"mirrored by source", 40, 40, 16, 16, {0, 0, 16, 16, 16, 0, -16, 16}, SRCCOPY, PF::pf32bit, PF::pf32bit, false},
    {"both reversed, not mirrored",
     40,
     40,
     40,
     40,
     {30, 30, -20, -20, 30, 30, -20, -20},
     SRCCOPY,
     PF::pf32bit,
     PF::pf32bit,
     false},
    {"clipped left", 30, 30, 20, 20, {-7, 5, 20, 20, 0, 0, 20, 20}, SRCCOPY, PF::pf32bit, PF::pf32bit, false},
    {"clipped right", 30, 30, 20, 20, {17, 5, 20, 20, 0, 0, 20, 20}, SRCCOPY, PF::pf32bit, PF::pf32bit, false},
    {"clipped top", 30, 30, 20, 20, {5, -9, 20, 20, 0, 0, 20, 20}, SRCCOPY, PF::pf32bit, PF::pf32bit, false},
    {"clipped bottom", 30, 30, 20, 20, {5, 21, 20, 20, 0, 0, 20, 20}, SRCCOPY, PF::pf32bit, PF::pf32bit, false},
    {"clipped scaled mirrored",
     30,
     30,
     20,
     20,
     {40, -10, -55, 47, 0, 0, 20, 20},
     SRCCOPY,
     PF::pf32bit,
     PF::pf32bit,
     false},
    {"source beyond its left", 30, 30, 20, 20, {0, 0, 20, 20, -6, 0, 20, 20}, SRCCOPY, PF::pf32bit, PF::pf32bit, false},
    {"source beyond its bottom",
     30,
     30,
     20,
     20,
     {0, 0, 25, 25, 0, 8, 20, 20},
     SRCCOPY,
     PF::pf32bit,
     PF::pf32bit,
     false},
    {"source partly outside, mirrored",
     30,
     30,
     20,
     20,
     {25, 0, -25, 20, -5, 0, 20, 20},
     SRCCOPY,
     PF::pf32bit,
     PF::pf32bit,
     false},
    {"entirely outside", 30, 30, 20, 20, {40, 0, 10, 10, 0, 0, 10, 10}, SRCCOPY, PF::pf32bit, PF::pf32bit, false},
    {"zero width", 30, 30, 20, 20, {5, 5, 0, 10, 0, 0, 10, 10}, SRCCOPY, PF::pf32bit, PF::pf32bit, false},
    {"zero source height", 30, 30, 20, 20, {5, 5, 10, 10, 0, 0, 10, 0}, SRCCOPY, PF::pf32bit, PF::pf32bit, false},
    {"one pixel", 5, 5, 1, 1, {2, 3, 1, 1, 0, 0, 1, 1}, SRCCOPY, PF::pf32bit, PF::pf32bit, false},
    {"one pixel stretched", 9, 9, 1, 1, {1, 1, 7, 7, 0, 0, 1, 1}, SRCCOPY, PF::pf32bit, PF::pf32bit, false},
    {"wide: several column chunks",
     1300,
     3,
     700,
     2,
     {-20, 0, 1310, 3, 0, 0, 700, 2},
     SRCCOPY,
     PF::pf32bit,
     PF::pf32bit,
     false},
    {"same bitmap, same rectangle",
     30,
     30,
     0,
     0,
     {3, 3, 20, 20, 3, 3, 20, 20},
     SRCCOPY,
     PF::pf32bit,
     PF::pf32bit,
     true},
    {"same bitmap, overlapping shift",
     30,
     30,
     0,
     0,
     {5, 4, 20, 20, 2, 1, 20, 20},
     SRCCOPY,
     PF::pf32bit,
     PF::pf32bit,
     true},
    {"same bitmap, mirrored onto itself",
     30,
     30,
     0,
     0,
     {30, 0, -30, 30, 0, 0, 30, 30},
     SRCCOPY,
     PF::pf32bit,
     PF::pf32bit,
     true},
    // Rows one to one: a copy of whole rows is one block, and only where the
    // rows lie back to back in both bitmaps.
    {"whole rows, same width", 30, 30, 30, 24, {0, 5, 30, 12, 0, 3, 30, 12}, SRCCOPY, PF::pf32bit, PF::pf32bit, false},
    {"whole destination rows, wider source",
     20,
     30,
     31,
     24,
     {0, 5, 20, 12, 4, 3, 20, 12},
     SRCCOPY,
     PF::pf32bit,
     PF::pf32bit,
     false},
    {"whole source rows, wider destination",
     31,
     30,
     20,
     24,
     {6, 5, 20, 12, 0, 3, 20, 12},
     SRCCOPY,
     PF::pf16bit,
     PF::pf16bit,
     false},
    {"whole rows clipped at the bottom",
     30,
     30,
     30,
     24,
     {0, 20, 30, 24, 0, 0, 30, 24},
     SRCCOPY,
     PF::pf32bit,
     PF::pf32bit,
     false},
    {"16-bit scaled mirrored",
     40,
     40,
     13,
     11,
     {38, 2, -31, 29, 0, 0, 13, 11},
     SRCCOPY,
     PF::pf16bit,
     PF::pf16bit,
     false},
    {"16-bit same bitmap", 30, 30, 0, 0, {4, 4, 20, 20, 0, 0, 20, 20}, SRCCOPY, PF::pf16bit, PF::pf16bit, true},
    {"16-bit onto 32-bit", 30, 30, 20, 20, {2, 2, 26, 20, 0, 0, 20, 20}, SRCCOPY, PF::pf32bit, PF::pf16bit, false},
    {"32-bit onto 16-bit", 30, 30, 20, 20, {28, 2, -26, 20, 0, 0, 20, 20}, SRCCOPY, PF::pf16bit, PF::pf32bit, false},
    {"other code: NOTSRCCOPY",
     30,
     30,
     20,
     20,
     {2, 2, 20, 20, 0, 0, 20, 20},
     0x00330008,
     PF::pf32bit,
     PF::pf32bit,
     false},
    {"other code: MERGECOPY",
     30,
     30,
     20,
     20,
     {2, 2, 31, 20, 0, 0, 20, 20},
     0x00C000CA,
     PF::pf16bit,
     PF::pf16bit,
     false},
};

TEST(RasterCore, MatchesReferenceForEveryCaseAndOperation) {
    unsigned seed = 1;
    // Taken by value, since the source size and the operation are changed below while kCases is
    // constant.
    for (RasterCase c : kCases) {
        if (c.sameBitmap) {
            c.srcW = c.dstW;
            c.srcH = c.dstH;
        }
        // Read before the loop overwrites c.rop. Testing c.rop itself inside the loop would take
        // the case for one of the other codes once SRCINVERT had been stored, and SRCAND and
        // SRCPAINT would be left out.
        const bool standardRop = c.rop == SRCCOPY;
        for (TCopyMode rop : kRops) {
            if (!standardRop && rop != SRCCOPY) break;  // the other codes run once, as given
            if (standardRop) c.rop = rop;
            SCOPED_TRACE(testing::Message() << "rop " << std::hex << c.rop);
            // The seed rises with every run, so an entry inserted in the table also changes the
            // random pictures of the entries after it.
            CheckAgainstReference(c, seed++);
        }
    }
}

// Random geometry in both formats: extents of either sign (zero included),
// positions partly or wholly outside either surface.
TEST(RasterCore, MatchesReferenceOnRandomGeometry) {
    std::mt19937 rng(12345);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int n = 0; n < 3000; ++n) {
        // The members of a braced list are evaluated from left to right, so the draws come in a
        // fixed order. Reordering the members would change every geometry that follows.
        RasterCase c{"random",
                     pick(1, 24),
                     pick(1, 24),
                     pick(1, 24),
                     pick(1, 24),
                     {pick(-10, 30), pick(-10, 30), pick(-30, 30), pick(-30, 30), pick(-10, 30), pick(-10, 30),
                      pick(-30, 30), pick(-30, 30)},
                     kRops[pick(0, 3)],
                     pick(0, 1) ? PF::pf32bit : PF::pf16bit,
                     PF::pf32bit,
                     pick(0, 9) == 0};
        // Set after the initializer because it depends on the dstFormat drawn there: about one
        // draw in eight pairs a 16-bit with a 32-bit bitmap, the others use one format for both.
        c.srcFormat = pick(0, 7) == 0 ? (c.dstFormat == PF::pf32bit ? PF::pf16bit : PF::pf32bit) : c.dstFormat;
        if (c.sameBitmap) {
            c.srcW = c.dstW;
            c.srcH = c.dstH;
            c.srcFormat = c.dstFormat;
        }
        SCOPED_TRACE(testing::Message() << "draw " << n);
        CheckAgainstReference(c, static_cast<unsigned>(n));
        // Stops at the first draw that fails, whose number is in the trace, instead of reporting
        // the same fault for thousands of draws.
        if (testing::Test::HasFailure()) return;
    }
}

// The sampling rule itself, worked out by hand.
struct HandCase {
    const char* name;
    int dstW;
    int dx, dw, sx, sw;
    std::vector<std::uint32_t> expected;  // the destination row afterwards (0 = untouched)
};

TEST(RasterReference, HandCheckedRows) {
    const HandCase cases[] = {
        {"4 to 2", 2, 0, 2, 0, 4, {2, 4}},
        {"4 to 8", 8, 0, 8, 0, 4, {1, 1, 2, 2, 3, 3, 4, 4}},
        {"4 to 8 mirrored", 8, 8, -8, 0, 4, {4, 4, 3, 3, 2, 2, 1, 1}},
        {"4 to 2 mirrored by source", 2, 0, 2, 4, -4, {3, 1}},
        {"4 to 3", 3, 0, 3, 0, 4, {1, 3, 4}},
        {"4 to 4 reversed both", 4, 4, -4, 4, -4, {1, 2, 3, 4}},
        {"clipped at the left", 4, -2, 4, 0, 4, {3, 4, 0, 0}},
        {"source beyond its left", 4, 0, 4, -1, 4, {0, 1, 2, 3}},
        {"source beyond its right, stretched", 8, 0, 8, 2, 4, {3, 3, 4, 4, 0, 0, 0, 0}},
    };
    for (const HandCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool reference : {true, false}) {
            // No source value is 0, so a 0 in the result can only be a pixel the blit left alone.
            const TBitmap src = Row({1, 2, 3, 4});
            TBitmap dst(c.dstW, 1);
            {
                // The inner block closes the write access before the blit draws on the bitmap.
                const TBitmap::TPixelWrite write = dst.WritePixels();
                // One stride is the whole bitmap here, as it is one row high.
                std::memset(write.Bits(), 0, static_cast<std::size_t>(dst.Stride()));
            }
            if (reference)
                StretchBltReference(dst, c.dx, 0, c.dw, 1, src, c.sx, 0, c.sw, 1, SRCCOPY);
            else
                StretchBlt(dst, c.dx, 0, c.dw, 1, src, c.sx, 0, c.sw, 1, SRCCOPY);
            EXPECT_EQ(RowOf(dst), c.expected) << (reference ? "reference" : "core");
        }
    }
}

// Each bit pairing of source and destination occurs in the two colours, so the operations give
// different results: XOR 0x000FF00F, AND 0x00F000F0, OR 0x00FFF0FF.
TEST(RasterReference, OperationsPerPixel) {
    const TBitmap src = Row({0x00FF00F0u});
    struct {
        TCopyMode rop;
        std::uint32_t result;
    } const cases[] = {
        {SRCCOPY, 0x00FF00F0u},
        {SRCINVERT, 0x00F0F0FFu ^ 0x00FF00F0u},
        {SRCAND, 0x00F0F0FFu & 0x00FF00F0u},
        {SRCPAINT, 0x00F0F0FFu | 0x00FF00F0u},
        {0x00330008 /* NOTSRCCOPY */, ~0x00FF00F0u & 0x00FFFFFFu},
    };
    for (const auto& c : cases) {
        for (bool reference : {true, false}) {
            // Built anew for each run, since the blit before has overwritten its pixel.
            TBitmap dst = Row({0x00F0F0FFu});
            if (reference)
                StretchBltReference(dst, 0, 0, 1, 1, src, 0, 0, 1, 1, c.rop);
            else
                StretchBlt(dst, 0, 0, 1, 1, src, 0, 0, 1, 1, c.rop);
            EXPECT_EQ(dst.RawPixelChecked(0, 0), c.result) << std::hex << c.rop << (reference ? " reference" : " core");
        }
    }
}

TEST(RasterCore, ReportsTheWrittenArea) {
    const TBitmap src(10, 10);
    TBitmap dst(20, 20);
    // Columns -3 to 6 and rows 15 to 24 are cut to the 20 by 20 bitmap, and right and bottom are
    // exclusive.
    EXPECT_EQ(StretchBlt(dst, -3, 15, 10, 10, src, 0, 0, 10, 10, SRCCOPY), (TRect{0, 15, 7, 20}));
    // A mirrored blit reports its area with left below right: 12 - 8 = 4, so 4 to 12.
    EXPECT_EQ(StretchBlt(dst, 12, 12, -8, -8, src, 0, 0, 10, 10, SRCCOPY), (TRect{4, 4, 12, 12}));
    // With nothing written the area is the default TRect, not an empty one at the requested
    // position.
    EXPECT_EQ(StretchBlt(dst, 0, 0, 0, 5, src, 0, 0, 10, 10, SRCCOPY), TRect{});
    EXPECT_EQ(StretchBlt(dst, 30, 0, 5, 5, src, 0, 0, 10, 10, SRCCOPY), TRect{});
}

// An extent or a position of 2^30 still fits in an int, but is answered with ERangeError and not
// clipped like the moderate overhangs above. The core is tried with the extent, the reference with
// the position.
TEST(RasterCore, RefusesCoordinatesFarOutsideAnySurface) {
    const TBitmap src(2, 2);
    TBitmap dst(2, 2);
    EXPECT_THROW(StretchBlt(dst, 0, 0, 1 << 30, 1, src, 0, 0, 2, 2, SRCCOPY), ERangeError);
    EXPECT_THROW(StretchBltReference(dst, -(1 << 30), 0, 1, 1, src, 0, 0, 2, 2, SRCCOPY), ERangeError);
}

}  // namespace
