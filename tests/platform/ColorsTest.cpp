// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Colour values, system colours and the two pixel formats.
#include "desk/Graphics.h"
#include "desk/Testing.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace desk;

class SysColors : public ::testing::Test {
protected:
    void TearDown() override { ResetSysColors(); }
};

TEST_F(SysColors, RangeOfColourValues) {
    EXPECT_THROW(CheckColor(-22), ERangeError);
    EXPECT_NO_THROW(CheckColor(-21));
    EXPECT_NO_THROW(CheckColor(0x02FFFFFF));
    EXPECT_THROW(CheckColor(0x03000000), ERangeError);
    EXPECT_THROW(static_cast<void>(ColorToRGB(-22)), ERangeError);
    EXPECT_THROW(static_cast<void>(ColorToRGB(0x03000000)), ERangeError);
}

TEST_F(SysColors, ClassicDefaults) {
    EXPECT_EQ(ColorToRGB(clWindow), clWhite);
    EXPECT_EQ(ColorToRGB(clWindowText), clBlack);
    EXPECT_EQ(ColorToRGB(clBtnFace), 0xC0C0C0);
    EXPECT_EQ(ColorToRGB(clBtnShadow), 0x808080);
    EXPECT_EQ(ColorToRGB(clHighlight), clNavy);
    EXPECT_EQ(ColorToRGB(clBtnHighlight), clWhite);
    EXPECT_EQ(GetSysColor(-1 - clBtnFace), 0xC0C0C0);
}

TEST_F(SysColors, SetSysColorChangesResolution) {
    SetSysColor(-1 - clBtnFace, 0x123456);
    EXPECT_EQ(ColorToRGB(clBtnFace), 0x123456);
    EXPECT_EQ(ColorToRGB(clScrollBar), 0xC0C0C0);  // the others keep theirs
    ResetSysColors();
    EXPECT_EQ(ColorToRGB(clBtnFace), 0xC0C0C0);
    EXPECT_THROW(SetSysColor(21, 0), ERangeError);
    EXPECT_THROW(static_cast<void>(GetSysColor(-1)), ERangeError);
}

TEST_F(SysColors, PaletteAndPaletteRelativeValues) {
    EXPECT_EQ(ColorToRGB(0x01000000), clBlack);
    EXPECT_EQ(ColorToRGB(0x01000001), clMaroon);
    EXPECT_EQ(ColorToRGB(0x01000009), 0xF0CAA6);  // sky blue #a6caf0
    EXPECT_EQ(ColorToRGB(0x01000013), clWhite);   // last entry
    EXPECT_EQ(ColorToRGB(0x01000014), clBlack);   // beyond the palette
    EXPECT_EQ(ColorToRGB(0x02123456), 0x123456);
    EXPECT_EQ(ColorToRGB(0x00ABCDEF), 0xABCDEF);
}

TEST(PixelFormats, ThirtyTwoBitSwapsRedAndBlue) {
    EXPECT_EQ(NearestPixel(TPixelFormat::pf32bit, 0x00332211), 0x00112233u);
    EXPECT_EQ(PixelToRGB(TPixelFormat::pf32bit, 0x00112233u), 0x00332211);
    EXPECT_EQ(NearestPixel(TPixelFormat::pf32bit, clWhite), AllBits(TPixelFormat::pf32bit));
    EXPECT_EQ(NearestPixel(TPixelFormat::pf16bit, clWhite), AllBits(TPixelFormat::pf16bit));
    EXPECT_EQ(NearestPixel(TPixelFormat::pf16bit, clBlack), 0u);
}

TEST(PixelFormats, SixteenBitExpandsByReplicationAndRoundTrips) {
    EXPECT_EQ(PixelToRGB(TPixelFormat::pf16bit, 0xF800u), clRed);  // 5 bits of 1 -> 0xFF
    EXPECT_EQ(PixelToRGB(TPixelFormat::pf16bit, 0x07E0u), clLime);
    EXPECT_EQ(PixelToRGB(TPixelFormat::pf16bit, 0x0001u), 0x080000);  // blue level 1 -> 8
    for (std::uint32_t p = 0; p <= 0xFFFFu; ++p)
        ASSERT_EQ(NearestPixel(TPixelFormat::pf16bit, PixelToRGB(TPixelFormat::pf16bit, p)), p) << p;
}

TEST(PixelFormats, SixteenBitPicksTheNearestLevel) {
    // Red levels 16 and 17 expand to 132 and 140; 135 is nearer to 132, 137 to 140.
    EXPECT_EQ(NearestPixel(TPixelFormat::pf16bit, 135) >> 11, 16u);
    EXPECT_EQ(NearestPixel(TPixelFormat::pf16bit, 137) >> 11, 17u);
    // Every 8-bit value maps to a level no further than any other level.
    for (int v = 0; v < 256; ++v) {
        const TColor got = PixelToRGB(TPixelFormat::pf16bit, NearestPixel(TPixelFormat::pf16bit, v)) & 0xFF;
        for (std::uint32_t l = 0; l < 32; ++l) {
            const int other = static_cast<int>((l << 3) | (l >> 2));
            ASSERT_LE(std::abs(got - v), std::abs(other - v)) << v;
        }
    }
}

// The sprite's mask colour: a pixel's stored colour XOR-drawn onto white and
// read back is its exact complement, and storing that colour again gives the
// complement's bits exactly, in either format.
TEST(PixelFormats, ComplementThroughOnePixelBitmapsIsExact) {
    for (TPixelFormat f : {TPixelFormat::pf32bit, TPixelFormat::pf16bit}) {
        for (TColor c : {clBlack, clWhite, clGreen, 0x123456, 0x7F7F7F, 0x010203, 0xFEDCBA}) {
            SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(f) << " colour " << c);
            TBitmap t1(1, 1, f), t2(1, 1, f);
            t1.Canvas().SetPixel(0, 0, c);
            t2.Canvas().CopyMode = SRCINVERT;
            t2.Canvas().Draw(0, 0, t1);
            const TColor complement = t2.Canvas().Pixel(0, 0);
            const std::uint32_t stored = t1.RawPixelChecked(0, 0);
            EXPECT_EQ(t2.RawPixelChecked(0, 0), ~stored & AllBits(f));
            EXPECT_EQ(NearestPixel(f, complement), ~stored & AllBits(f));
        }
    }
}

}  // namespace
