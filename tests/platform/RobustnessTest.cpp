// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Regression tests for faults that fuzzing found in the desktop layer.
#include "desk/Graphics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace desk;

// Resizing to or from a side of 0 pixels kept its rows of no pixels by
// copying from (or to) the empty store's null address.
TEST(BitmapResize, ThroughZeroWidthKeepsTheOtherSide) {
    for (TPixelFormat format : {TPixelFormat::pf32bit, TPixelFormat::pf16bit}) {
        TBitmap b(5, 3, format);
        b.Canvas().Brush.Color = clRed;
        b.SetWidth(0);
        EXPECT_EQ(b.Width(), 0);
        EXPECT_EQ(b.Height(), 3);
        EXPECT_TRUE(b.Empty());
        b.SetWidth(4);
        ASSERT_EQ(b.Height(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(b.Canvas().Pixel(x, y), clRed) << x << ", " << y;
    }
}

// A BMP header naming a compression code of 2^31 or more passed as an
// uncompressed picture: a 70-byte file became a 512 x 23296 picture of zeros
// read past its end, seconds of decoding and a hundred megabytes.
TEST(BmpDecoding, UnknownCompressionCodesGiveTheClearError) {
    for (std::uint32_t code : {4u, 0x7FFFFFFFu, 0x80000000u, 0xE0060500u, 0xFFFFFFFFu}) {
        std::vector<std::uint8_t> file = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0};
        const std::uint32_t info[] = {40, 512, 23296, 1u | (1u << 16), code, 0, 0, 0, 0, 0};
        for (std::uint32_t v : info)
            for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        file.resize(70, 0);
        TBitmap b(2, 2);
        try {
            b.LoadFromMemory(file);
            ADD_FAILURE() << "code " << code << " decoded as a " << b.Width() << " x " << b.Height() << " picture";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(std::string(e.what()), "Damaged BMP data: BMP type not supported: unsupported compression")
                << "code " << code;
        }
        EXPECT_EQ(b.Width(), 2);
    }
}

}  // namespace
