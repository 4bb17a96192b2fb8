// Regression tests for faults that fuzzing found in the desktop layer.
#include "desk/Graphics.h"

#include <gtest/gtest.h>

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

}  // namespace
