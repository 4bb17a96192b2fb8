// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Canvas operations on bitmaps: copies, BrushCopy, fills, pixels, resizing
// and the change reports to the listener.
#include "desk/Graphics.h"
#include "desk/Testing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace desk;
using PF = TPixelFormat;

// Keeps each reported area in the order it arrives. Comparing the whole vector therefore checks
// the number and order of the reports as well as their bounds, and an empty vector means that
// nothing was reported.
struct Recorder : ICanvasListener {
    std::vector<TRect> areas;
    void CanvasChanged(const TRect& area) override { areas.push_back(area); }
};

// A w x h bitmap whose pixel (x, y) has colour RGB(x, y, 7).
TBitmap Gradient(int w, int h, PF f = PF::pf32bit) {
    // Red is x times 8 and green is y times 8, so pixel (3, 1) gets 0x070818. Steps of 8 keep
    // neighbouring pixels of these small bitmaps distinct in 5-6-5 too. Coordinates must stay
    // below 32, or a product would spill into the next channel.
    TBitmap b(w, h, f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.Canvas().SetPixel(x, y, static_cast<TColor>(x * 8 | (y * 8) << 8 | 7 << 16));
    return b;
}

TEST(Bitmap, NewBitmapIsWhiteInTheDisplayFormat) {
    for (PF f : {PF::pf32bit, PF::pf16bit}) {
        SetDisplayFormat(f);
        TBitmap b(3, 2);
        EXPECT_EQ(b.PixelFormat(), f);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(b.RawPixelChecked(x, y), AllBits(f));
        EXPECT_EQ(b.Canvas().CopyMode, SRCCOPY);
    }
    // The display format is shared state and the loop leaves it at 16 bits. Later tests create
    // bitmaps without naming a format and expect 32-bit pixels, so it has to be put back.
    SetDisplayFormat(PF::pf32bit);
    EXPECT_TRUE(TBitmap().Empty());
    // One zero dimension is enough to make a bitmap empty.
    EXPECT_TRUE(TBitmap(5, 0).Empty());
}

TEST(Bitmap, ResizeKeepsOverlapAndFillsWithTheBrush) {
    TBitmap b = Gradient(4, 3);
    b.Canvas().Brush.Color = clRed;
    // From 4 x 3 to 6 x 2 the bitmap gains two columns and loses a row in one call, so keeping and
    // filling are both checked.
    b.SetSize(6, 2);
    EXPECT_EQ(b.Canvas().Pixel(3, 1), (3 * 8) | (8 << 8) | (7 << 16));  // kept
    EXPECT_EQ(b.Canvas().Pixel(4, 0), clRed);                           // new column
    EXPECT_EQ(b.Canvas().Pixel(5, 1), clRed);
    b.Canvas().Brush.Color = clBtnFace;  // a system colour is resolved
    b.SetHeight(3);
    // Row 2 was cut off by the earlier resize. It comes back in the brush colour, not with its old
    // gradient pixels.
    EXPECT_EQ(b.Canvas().Pixel(0, 2), 0xC0C0C0);
    TBitmap fresh;
    fresh.SetWidth(2);
    // After SetWidth alone the height is still 0; the pixels come into being with this second
    // call.
    fresh.SetHeight(1);
    EXPECT_EQ(fresh.RawPixelChecked(1, 0), AllBits(fresh.PixelFormat()));  // an unused canvas fills white
}

TEST(Bitmap, SizeOutOfRangeIsRefused) {
    TBitmap b(2, 2);
    EXPECT_THROW(b.SetWidth(-1), ERangeError);
    // 32768 is one more than a signed 16-bit number can hold.
    EXPECT_THROW(b.SetHeight(32768), ERangeError);
    EXPECT_THROW(TBitmap(-1, 1), ERangeError);
    // The refused calls leave the old size in place.
    EXPECT_EQ(b.Width(), 2);
}

// The checked pair refuses every coordinate outside the bitmap, just past
// each edge, and changes nothing then; inside, both pairs agree.
TEST(Bitmap, CheckedRawPixelsRefuseCoordinatesOutsideAndWriteNothing) {
    for (const PF f : {PF::pf32bit, PF::pf16bit}) {
        TBitmap b = Gradient(5, 3, f);
        // The generation counts writes, so comparing it shows whether a refused call touched the
        // bitmap without looking at each pixel.
        const std::uint64_t generation = b.Generation();
        for (const auto& [x, y] :
             std::vector<std::pair<int, int>>{{-1, 0}, {0, -1}, {5, 0}, {0, 3}, {5, 3}, {-1, -1}}) {
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            EXPECT_THROW((void)b.RawPixelChecked(x, y), ERangeError);
            EXPECT_THROW(b.SetRawPixelChecked(x, y, 0), ERangeError);
        }
        EXPECT_EQ(b.Generation(), generation) << "a refused write is no write";
        // The four corners are the outermost valid coordinates: 4 and 2 are accepted where 5 and 3
        // were refused above.
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {4, 0}, {0, 2}, {4, 2}}) {
            EXPECT_EQ(b.RawPixelChecked(x, y), b.RawPixelUnchecked(x, y));
            b.SetRawPixelChecked(x, y, 0);
            EXPECT_EQ(b.RawPixelUnchecked(x, y), 0u);
        }
        EXPECT_GT(b.Generation(), generation);
    }
}

TEST(Canvas, PixelsOutsideReadAsMinusOneAndWritesAreIgnored) {
    TBitmap b(2, 2);
    EXPECT_EQ(b.Canvas().Pixel(-1, 0), -1);
    EXPECT_EQ(b.Canvas().Pixel(2, 0), -1);
    EXPECT_EQ(b.Canvas().Pixel(0, 2), -1);
    Recorder r;
    b.Canvas().SetListener(&r);
    b.Canvas().SetPixel(5, 5, clBlack);
    EXPECT_TRUE(r.areas.empty());
    b.Canvas().SetPixel(1, 0, clWindowText);
    EXPECT_EQ(b.Canvas().Pixel(1, 0), clBlack);
    // Right and bottom are exclusive, so the single pixel (1, 0) is reported as {1, 0, 2, 1}. The
    // system colour given was resolved to black before it was stored.
    EXPECT_EQ(r.areas, (std::vector<TRect>{{1, 0, 2, 1}}));
    EXPECT_THROW(b.Canvas().SetPixel(0, 0, 0x03000000), ERangeError);
}

TEST(Canvas, CopyRectBetweenEqualReversedRectanglesIsNotMirrored) {
    const TBitmap src = Gradient(8, 8);
    TBitmap dst(8, 8);
    // Left 6 and right 2 reverse both rectangles, and the two reversals cancel out. Columns 2 to 5
    // are copied in their normal order.
    dst.Canvas().CopyRect(TRect{6, 1, 2, 5}, src.Canvas(), TRect{6, 1, 2, 5});
    for (int y = 1; y < 5; ++y)
        for (int x = 2; x < 6; ++x) EXPECT_EQ(dst.RawPixelChecked(x, y), src.RawPixelChecked(x, y));
    EXPECT_EQ(dst.RawPixelChecked(6, 1), AllBits(PF::pf32bit));  // the right edge is outside
}

TEST(Canvas, StretchDrawOntoReversedRectangleMirrors) {
    const TBitmap src = Gradient(4, 2);
    TBitmap dst(10, 10);
    // Only the target is reversed, so this one does mirror: column 4 receives source column 3, and
    // column 7 receives column 0. The size stays 4 x 2, so no scaling blurs the comparison.
    dst.Canvas().StretchDraw(TRect{8, 1, 4, 3}, src);  // x from 4 to 7, mirrored
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(dst.RawPixelChecked(4 + x, 1), src.RawPixelChecked(3 - x, 0));
        EXPECT_EQ(dst.RawPixelChecked(4 + x, 2), src.RawPixelChecked(3 - x, 1));
    }
    // Pixel (0, 0) lies outside the drawn area and still has the initial white, the same as (3, 3)
    // should have.
    const std::uint32_t before = dst.RawPixelChecked(0, 0);
    dst.Canvas().StretchDraw(TRect{3, 3, 3, 9}, src);  // zero width draws nothing
    EXPECT_EQ(dst.RawPixelChecked(3, 3), before);
}

TEST(Canvas, DrawUsesTheCopyModeAndAnIconDrawsNothing) {
    TBitmap mask(2, 1), dst(2, 1);
    mask.Canvas().SetPixel(0, 0, clBlack);  // (black, white)
    dst.Canvas().SetPixel(0, 0, clRed);
    dst.Canvas().SetPixel(1, 0, clLime);
    // With SRCAND a black mask pixel clears the target and a white one keeps it: red becomes
    // black, lime stays lime.
    dst.Canvas().CopyMode = SRCAND;
    dst.Canvas().Draw(0, 0, mask);
    EXPECT_EQ(dst.Canvas().Pixel(0, 0), clBlack);
    EXPECT_EQ(dst.Canvas().Pixel(1, 0), clLime);
    Recorder r;
    dst.Canvas().SetListener(&r);
    dst.Canvas().Draw(0, 0, TIcon(32, 32));
    EXPECT_TRUE(r.areas.empty());
    EXPECT_EQ(dst.Canvas().Pixel(1, 0), clLime);
}

// The parameter is the pixel format, used for source and target alike, so each test of this
// fixture runs once in 32 bits and once in 5-6-5.
class BrushCopyTest : public ::testing::TestWithParam<PF> {};

// The picture's key-coloured pixels get the brush; all others are copied.
TEST_P(BrushCopyTest, ReplacesExactlyTheKeyColour) {
    const PF f = GetParam();
    TBitmap src(3, 2, f);
    src.Canvas().SetPixel(0, 0, clGreen);
    src.Canvas().SetPixel(1, 0, 0x008100);  // near green: in 5-6-5 it is stored as the same value
    src.Canvas().SetPixel(2, 0, clRed);
    src.Canvas().SetPixel(0, 1, clBlack);
    TBitmap dst(3, 2, f);
    dst.Canvas().Brush.Color = clBlue;
    dst.Canvas().CopyMode = SRCINVERT;  // not used by BrushCopy
    dst.Canvas().BrushCopy(TRect{0, 0, 3, 2}, src, TRect{0, 0, 3, 2}, clGreen);
    const std::uint32_t blue = NearestPixel(f, clBlue);
    EXPECT_EQ(dst.RawPixelChecked(0, 0), blue);
    // The expected value depends on the format. In 5-6-5 both greens are stored as one value and
    // the second is replaced too; in 32 bits they differ and it is copied.
    EXPECT_EQ(dst.RawPixelChecked(1, 0),
              src.RawPixelChecked(1, 0) == src.RawPixelChecked(0, 0) ? blue : src.RawPixelChecked(1, 0));
    EXPECT_EQ(dst.RawPixelChecked(2, 0), src.RawPixelChecked(2, 0));
    EXPECT_EQ(dst.RawPixelChecked(0, 1), src.RawPixelChecked(0, 1));
    // This source pixel was never set, so it is the white of a new bitmap and is copied as such.
    EXPECT_EQ(dst.RawPixelChecked(1, 1), AllBits(f));
}

// A bitmap brush-copied onto itself: the key colour becomes the brush and
// nothing else changes.
TEST_P(BrushCopyTest, OntoItself) {
    const PF f = GetParam();
    TBitmap b = Gradient(5, 4, f);
    b.Canvas().SetPixel(2, 2, clBtnShadow);  // grey, given as a system colour
    b.Canvas().SetPixel(4, 0, clGray);
    // The call overwrites its own source, so the expected values must come from a copy made
    // beforehand.
    const TBitmap before(b);
    b.Canvas().Brush.Color = clBlack;
    b.Canvas().BrushCopy(TRect{0, 0, 5, 4}, b, TRect{0, 0, 5, 4}, clGray);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            // The key is compared as a stored pixel, after conversion to the bitmap's format, so
            // the loop holds for both formats.
            const bool key = before.RawPixelChecked(x, y) == NearestPixel(f, clGray);
            EXPECT_EQ(b.RawPixelChecked(x, y), key ? 0u : before.RawPixelChecked(x, y)) << x << "," << y;
        }
    // The loop would also pass if no pixel matched the key. These two checks make sure that both
    // greys, the system colour and the plain one, were really replaced.
    EXPECT_EQ(b.RawPixelChecked(2, 2), 0u);
    EXPECT_EQ(b.RawPixelChecked(4, 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothFormats, BrushCopyTest, ::testing::Values(PF::pf32bit, PF::pf16bit));

TEST(Canvas, BrushCopyFromAnotherFormatComparesAsTheSourceStores) {
    TBitmap src(2, 1, PF::pf16bit);
    src.Canvas().SetPixel(0, 0, 0x008100);  // stored as 5-6-5 green
    src.Canvas().SetPixel(1, 0, clWhite);
    TBitmap dst(2, 1, PF::pf32bit);
    dst.Canvas().Brush.Color = clRed;
    dst.Canvas().BrushCopy(TRect{0, 0, 2, 1}, src, TRect{0, 0, 2, 1}, clGreen);
    // 0x008100 and clGreen differ in 32 bits but share one 5-6-5 value. The match shows that the
    // source's format decides, not the target's.
    EXPECT_EQ(dst.Canvas().Pixel(0, 0), clRed);
    EXPECT_EQ(dst.Canvas().Pixel(1, 0), clWhite);
}

TEST(Canvas, FillRectNormalisesAndClips) {
    TBitmap b(4, 4);
    Recorder r;
    b.Canvas().SetListener(&r);
    b.Canvas().Brush.Color = clNavy;
    // Sorting the edges gives {2, -5, 6, 3}, and clipping to the 4 x 4 bitmap leaves {2, 0, 4, 3}.
    b.Canvas().FillRect(TRect{6, 3, 2, -5});  // reversed, partly outside
    EXPECT_EQ(r.areas, (std::vector<TRect>{{2, 0, 4, 3}}));
    EXPECT_EQ(b.Canvas().Pixel(2, 0), clNavy);
    EXPECT_EQ(b.Canvas().Pixel(3, 2), clNavy);
    EXPECT_EQ(b.Canvas().Pixel(1, 0), clWhite);
    EXPECT_EQ(b.Canvas().Pixel(2, 3), clWhite);
}

TEST(Canvas, ListenerHearsTheClippedAreaOfEachCopy) {
    const TBitmap src(10, 10);
    TBitmap dst(20, 20);
    Recorder r;
    dst.Canvas().SetListener(&r);
    dst.Canvas().CopyRect(TRect{15, 15, 25, 25}, src.Canvas(), TRect{0, 0, 10, 10});
    dst.Canvas().StretchDraw(TRect{30, 0, 40, 10}, src);  // outside: no report
    // The 10 x 10 picture covers {-4, 2, 6, 12}, of which {0, 2, 6, 12} lies on the bitmap.
    dst.Canvas().Draw(-4, 2, src);
    dst.Canvas().BrushCopy(TRect{0, 0, 3, 3}, src, TRect{0, 0, 3, 3}, clWhite);
    // Four calls give three reports. BrushCopy reports its area once, like a plain copy.
    EXPECT_EQ(r.areas, (std::vector<TRect>{{15, 15, 20, 20}, {0, 2, 6, 12}, {0, 0, 3, 3}}));
}

TEST(Bitmap, PixelFormatConversionUsesNearestColours) {
    TBitmap b = Gradient(3, 3);
    b.SetPixelFormat(PF::pf16bit);
    EXPECT_EQ(b.PixelFormat(), PF::pf16bit);
    EXPECT_EQ(b.RawPixelChecked(2, 1), NearestPixel(PF::pf16bit, 16 | (8 << 8) | (7 << 16)));
    // Three pixels of two bytes each: the rows are not padded to a multiple of four bytes.
    EXPECT_EQ(b.Stride(), 6);
}

}  // namespace
