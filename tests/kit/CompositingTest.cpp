// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Compositing: restoring, blitting through mask and image, presenting the
// changed rectangles, and the two rectangle tests.
#include "KitSupport.h"

#include <functional>

namespace kittest {
namespace {

using desk::Rect;
using desk::TBitmap;
using desk::TRect;

// Most of these tests call one stage operation directly and compare raw pixels afterwards. They
// rely on the work and background bitmaps that the idle pass in SetUp builds.
class CompositingTest : public KitTest {
protected:
    /// A 200 x 200 stage with its buffers built, and a 32 x 32 sprite S.
    void SetUp() override {
        TFormData data;
        data.Stage(200, 200).Sprite("S", Figure(32, 32));
        Load(data);
        desk::TReadOnlyTesting::Set(Stage().BgrSpriteCount, 0);  // only the operations under test draw
        host.Idle();
    }
};

// --- PresentRects

struct PresentCase {
    const char* name;
    // An all-zero rectangle means that there is no old or no new place. Edges may be reversed, as
    // a sprite with a negative scale has them.
    TRect oldRect, newRect;
    std::vector<TRect> copies;  // in order, normalised
};
void PrintTo(const PresentCase& c, std::ostream* os) { *os << c.name; }

class PresentRectsTest : public CompositingTest, public ::testing::WithParamInterface<PresentCase> {};

TEST_P(PresentRectsTest, CopiesExactlyTheExpectedRectangles) {
    const PresentCase& c = GetParam();
    TBitmap& work = *desk::TReadOnlyTesting::Mutable(Stage().BgrWorkBitmap);
    // Filling the work bitmap with red makes copied pixels stand out from those that the visible
    // picture had before.
    work.Canvas().Brush.Color = desk::clRed;
    work.Canvas().FillRect(Rect(0, 0, 200, 200));
    const TBitmap before(*Stage().Picture().Bitmap());
    // Drops the repaints recorded during setup, so the list checked at the end comes from
    // PresentRects alone.
    host.ClearRecords();
    Stage().PresentRects({c.oldRect, c.newRect});

    const TBitmap& visible = *Stage().Picture().Bitmap();
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            bool copied = false;
            // The right and bottom edges are exclusive, so Rect(10, 10, 20, 20) covers columns 10
            // to 19. A pixel outside these rectangles must keep its earlier value, which catches
            // copying too much as well as too little.
            for (const TRect& r : c.copies)
                copied = copied || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
            const auto expected = copied ? work.RawPixelChecked(x, y) : before.RawPixelChecked(x, y);
            ASSERT_EQ(visible.RawPixelChecked(x, y), expected) << "at " << x << ", " << y;
        }
    }
    // Pixels alone cannot tell one union from two overlapping copies, nor show the order. The
    // recorded repaints can, and they must match the same list.
    std::vector<TRect> repainted;
    for (const auto& r : host.Repaints()) repainted.push_back(r.Area);
    EXPECT_EQ(repainted, c.copies);
}

// Overlapping places merge: (10, 10, 42, 42) and (14, 12, 46, 44) give (10, 10, 46, 44).
// Rectangles that meet at x = 20 share no pixel and stay two copies. Reversed edges are put in
// order before the overlap is judged, so (40, 10, 8, 42) counts as (8, 10, 40, 42).
// ClippedAtTheEdge expects the repaint cut to the stage, from (-10, 190, 22, 222) to (0, 190, 22,
// 200).
INSTANTIATE_TEST_SUITE_P(
    Table, PresentRectsTest,
    ::testing::Values(
        PresentCase{"OverlapOneUnion", Rect(10, 10, 42, 42), Rect(14, 12, 46, 44), {Rect(10, 10, 46, 44)}},
        PresentCase{"AppearedNewOnly", Rect(0, 0, 0, 0), Rect(50, 50, 82, 82), {Rect(50, 50, 82, 82)}},
        PresentCase{"GoneOldOnly", Rect(50, 50, 82, 82), Rect(0, 0, 0, 0), {Rect(50, 50, 82, 82)}},
        PresentCase{"JumpedTwoCopiesOldFirst",
                    Rect(10, 10, 42, 42),
                    Rect(100, 100, 132, 132),
                    {Rect(10, 10, 42, 42), Rect(100, 100, 132, 132)}},
        PresentCase{"TouchingEdgeTwoCopies",
                    Rect(10, 10, 20, 20),
                    Rect(20, 10, 30, 20),
                    {Rect(10, 10, 20, 20), Rect(20, 10, 30, 20)}},
        PresentCase{"BothZeroNothing", Rect(0, 0, 0, 0), Rect(0, 0, 0, 0), {}},
        PresentCase{"MirroredOverlapOneUnion", Rect(40, 10, 8, 42), Rect(44, 12, 12, 44), {Rect(8, 10, 44, 44)}},
        PresentCase{"MirroredVerticallyOneUnion", Rect(10, 42, 42, 10), Rect(12, 44, 44, 12), {Rect(10, 10, 44, 44)}},
        PresentCase{
            "MirroredBecomingUnmirroredOneUnion", Rect(40, 10, 8, 42), Rect(12, 12, 44, 44), {Rect(8, 10, 44, 44)}},
        PresentCase{"MirroredApartTwoCopies",
                    Rect(40, 10, 8, 42),
                    Rect(132, 100, 100, 132),
                    {Rect(8, 10, 40, 42), Rect(100, 100, 132, 132)}},
        PresentCase{"SameRectOnce", Rect(5, 6, 37, 38), Rect(5, 6, 37, 38), {Rect(5, 6, 37, 38)}},
        PresentCase{"ClippedAtTheEdge", Rect(-10, 190, 22, 222), Rect(0, 0, 0, 0), {Rect(0, 190, 22, 200)}},
        PresentCase{"ZeroWidthCopiesNoPixel", Rect(5, 5, 5, 9), Rect(0, 0, 0, 0), {}}),
    [](const ::testing::TestParamInfo<PresentCase>& c) { return std::string(c.param.name); });

// A frame moving a sprite by a few pixels presents one copy of the area its
// old and new places cover, mirrored or not.
TEST_F(CompositingTest, FrameMovingAMirroredSpritePresentsOneCopy) {
    for (const double scale : {1.0, -1.0}) {
        SCOPED_TRACE(scale);
        zyn::TZynSprite& s = Spr("S");
        // SetUp left the count at 0, which would keep the frame loop from drawing S.
        desk::TReadOnlyTesting::Set(Stage().BgrSpriteCount, 1);
        s.SetSprScaleX(scale);
        s.SetSprScaleY(scale);
        s.ShowAt(desk::Point(60, 60));
        Frame();
        // The first frame only brings the sprite to its starting place, so its repaints are
        // discarded before the move.
        host.ClearRecords();
        s.ShowAt(desk::Point(64, 62));
        Frame();
        std::vector<TRect> repainted;
        for (const auto& r : host.Repaints())
            if (r.Control == &Stage()) repainted.push_back(r.Area);
        // Centred at (60, 60) the 32 x 32 sprite covers 44 to 76 on both axes; at (64, 62) it
        // covers 48 to 80 across and 46 to 78 down. The union is (44, 44, 80, 78), and a scale of
        // -1 must not change it.
        EXPECT_EQ(repainted, (std::vector<TRect>{Rect(44, 44, 80, 78)}));
        EXPECT_TRUE(MatchesRecomposite(Stage()));
    }
}

// --- BlitSprite

struct BlitCase {
    const char* name;
    // Reversed left and right edges ask for a picture mirrored left to right, reversed top and
    // bottom edges for one mirrored top to bottom. A size other than 32 x 32 asks for scaling.
    TRect rect;
    /// Source pixel for destination offset (i, j) from the normalised corner.
    std::function<std::pair<int, int>(int, int)> source;
};
void PrintTo(const BlitCase& c, std::ostream* os) { *os << c.name; }

class BlitSpriteTest : public CompositingTest, public ::testing::WithParamInterface<BlitCase> {};

TEST_P(BlitSpriteTest, IsBackgroundAndMaskOrImagePerPixel) {
    const BlitCase& c = GetParam();
    const zyn::TZynSprite& s = Spr("S");
    // A copy is needed because BlitSprite draws into the work bitmap itself, and the expected
    // value combines the old pixel with mask and image.
    const TBitmap before(*Stage().BgrWorkBitmap);
    Stage().BlitSprite(c.rect, s.SprMask.get(), s.SprImage.get());
    const TBitmap& work = *desk::TReadOnlyTesting::Mutable(Stage().BgrWorkBitmap);
    const auto [left, top, right, bottom] = desk::NormalisedRect(c.rect);
    int opaque = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            auto expected = before.RawPixelChecked(x, y);
            if (x >= left && x < right && y >= top && y < bottom) {
                const auto [sx, sy] = c.source(x - left, y - top);
                // Where the mask is 0 the AND clears the background and the image pixel replaces
                // it. Where the mask has its bits set the background stays, and the image is then
                // ORed over it.
                expected = (expected & s.SprMask->RawPixelChecked(sx, sy)) | s.SprImage->RawPixelChecked(sx, sy);
                if (s.SprMask->RawPixelChecked(sx, sy) == 0) ++opaque;
            }
            ASSERT_EQ(work.RawPixelChecked(x, y), expected) << "at " << x << ", " << y;
        }
    }
    // Without an opaque pixel inside the rectangle, the comparison could succeed on background
    // alone. The zero-width case has no pixels to count and is left out.
    if (right > left && bottom > top) {
        EXPECT_GT(opaque, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BlitSpriteTest,
                         ::testing::Values(BlitCase{"Unscaled", Rect(8, 10, 40, 42),
                                                    [](int i, int j) {
                                                        return std::pair{i, j};
                                                    }},
                                           BlitCase{"MirroredLeftToRight", Rect(40, 10, 8, 42),
                                                    [](int i, int j) {
                                                        // Offset 0 takes source column 31 and offset 31
                                                        // takes column 0, because i counts from the
                                                        // normalised left edge whatever the direction of the
                                                        // rectangle.
                                                        return std::pair{31 - i, j};
                                                    }},
                                           BlitCase{"MirroredTopToBottom", Rect(8, 42, 40, 10),
                                                    [](int i, int j) {
                                                        return std::pair{i, 31 - j};
                                                    }},
                                           BlitCase{"MirroredBoth", Rect(40, 42, 8, 10),
                                                    [](int i, int j) {
                                                        return std::pair{31 - i, 31 - j};
                                                    }},
                                           BlitCase{"DoubledRepeatsWholePixels", Rect(8, 10, 72, 74),
                                                    [](int i, int j) {
                                                        // The destination is 64 pixels wide, so offsets 0
                                                        // and 1 both take source column 0, and offsets 62
                                                        // and 63 take column 31.
                                                        return std::pair{i / 2, j / 2};
                                                    }},
                                           BlitCase{"HalvedDropsWholePixels", Rect(8, 10, 24, 26),
                                                    [](int i, int j) {
                                                        // The destination is 16 pixels wide and keeps the
                                                        // odd source columns and rows: offset 0 takes 1 and
                                                        // offset 15 takes 31. The even ones are dropped, not
                                                        // blended in.
                                                        return std::pair{2 * i + 1, 2 * j + 1};
                                                    }},
                                           BlitCase{"ZeroWidthDrawsNothing", Rect(8, 10, 8, 42),
                                                    [](int i, int j) {
                                                        // Left equals right, so no pixel lies inside and
                                                        // this function is not called; the test then
                                                        // requires an unchanged work bitmap.
                                                        return std::pair{i, j};
                                                    }}),
                         [](const ::testing::TestParamInfo<BlitCase>& c) { return std::string(c.param.name); });

TEST_F(CompositingTest, BlitOverBlackWithBlackTransparentKeepsTheBackgroundBlack) {
    TBitmap& work = *desk::TReadOnlyTesting::Mutable(Stage().BgrWorkBitmap);
    // Over black the AND leaves nothing of the background, whatever the mask holds. The result is
    // therefore SprImage alone, which must equal the sprite's own bitmap pixel for pixel.
    work.Canvas().Brush.Color = desk::clBlack;
    work.Canvas().FillRect(Rect(0, 0, 200, 200));
    const zyn::TZynSprite& s = Spr("S");
    Stage().BlitSprite(Rect(0, 0, 32, 32), s.SprMask.get(), s.SprImage.get());
    const TBitmap& picture = *s.SprSpriteBitmap;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(work.RawPixelChecked(x, y), picture.RawPixelChecked(x, y));
        }
    }
}

TEST_F(CompositingTest, BlitSkipsAbsentBitmaps) {
    const TBitmap before(*Stage().BgrWorkBitmap);
    // A null mask and a null image are valid arguments: the call returns normally and leaves the
    // work bitmap as it was.
    Stage().BlitSprite(Rect(0, 0, 32, 32), nullptr, nullptr);
    EXPECT_TRUE(SamePixels(*Stage().BgrWorkBitmap, before));
}

TEST_F(CompositingTest, EraseRestoresOnlyTheRectangleFromTheBackground) {
    TBitmap& work = *desk::TReadOnlyTesting::Mutable(Stage().BgrWorkBitmap);
    work.Canvas().Brush.Color = desk::clRed;
    work.Canvas().FillRect(Rect(0, 0, 200, 200));
    Stage().EraseRect(Rect(40, 10, 8, 42));  // reversed: the same pixels, unmirrored
    const TBitmap& back = *Stage().BgrBackBitmap;
    // RawPixelChecked returns stored pixel values and not colours, so red has to be converted to
    // the bitmap's pixel format before it can be compared.
    const auto red = desk::NearestPixel(work.PixelFormat(), desk::clRed);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            // These bounds are the reversed rectangle put in order, with right and bottom
            // exclusive. The red outside them shows that the restore does not spill over.
            const bool inside = x >= 8 && x < 40 && y >= 10 && y < 42;
            ASSERT_EQ(work.RawPixelChecked(x, y), inside ? back.RawPixelChecked(x, y) : red);
        }
    }
}

TEST(CompositingBuild, EraseOrPresentBeforeTheFirstIdlePassBuildsTheBuffers) {
    // Round 0 starts with EraseRect and round 1 with PresentRects. Host, application and form are
    // created anew in both, since buffers built in the first round would make the second
    // meaningless.
    for (int which = 0; which < 2; ++which) {
        desk::THeadlessHost host;
        desk::TApplication app(host);
        TKitForm form(nullptr);
        TFormData data;
        data.Stage(64, 48).Sprite("S", Figure(8, 8));
        desk::ReadComponents(form, TKitForm::StaticClassInfo, data.Data());
        zyn::TZynSpriteBgr& stage = *form.ZynSpriteBgr1;
        if (which == 0)
            stage.EraseRect(Rect(0, 0, 10, 10));
        else
            stage.PresentRects({Rect(0, 0, 10, 10), {}});
        // No idle pass has run at this point, so the single call above must have made the buffers
        // ready.
        EXPECT_TRUE(stage.BgrBuffersReady);
        EXPECT_EQ(stage.BgrSpriteCount, 1);
        EXPECT_EQ(stage.BgrWorkBitmap->Width(), 64);
    }
}

TEST(CompositingBuild, StageWithoutPictureGetsABlankOneOfItsSize) {
    desk::THeadlessHost host;
    desk::TApplication app(host);
    TKitForm form(nullptr);
    TFormData data;
    // The stage data holds a width and a height but no picture, so the stage has to create the
    // bitmap itself in that size.
    data.Component(&zyn::TZynSpriteBgr::StaticClassInfo, "ZynSpriteBgr1", {{"Width", Int(80)}, {"Height", Int(60)}});
    data.Sprite("S", Figure(16, 16));
    desk::ReadComponents(form, TKitForm::StaticClassInfo, data.Data());
    auto* s = dynamic_cast<zyn::TZynSprite*>(form.FindComponent("S"));
    s->ShowAt(desk::Point(40, 30));
    host.Idle();
    const TBitmap* visible = form.ZynSpriteBgr1->Picture().Bitmap();
    // An assertion that stops the test is needed here, because the next lines dereference the
    // pointer.
    ASSERT_NE(visible, nullptr);
    EXPECT_EQ(visible->Width(), 80);
    EXPECT_EQ(visible->Height(), 60);
    EXPECT_TRUE(MatchesRecomposite(*form.ZynSpriteBgr1));
}

TEST_F(CompositingTest, PictureThatIsNoBitmapFailsTheFrameWithThePlatformError) {
    // The sprite has to take part again, or the frame would have nothing to present and would not
    // touch the picture.
    desk::TReadOnlyTesting::Set(Stage().BgrSpriteCount, 1);
    Spr("S").ShowAt(desk::Point(50, 50));
    // The buffers were already built from a real bitmap in SetUp. Putting an icon in the picture
    // now makes the following frame fail, not the building of the buffers.
    Stage().Picture().SetGraphic(std::make_unique<desk::TIcon>(32, 32));
    Frame();
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_EQ(host.Errors()[0], "Can only modify an image if it contains a bitmap");
    // The flag must be cleared even when a frame ends in an error.
    EXPECT_FALSE(Stage().BgrInFrame);
}

// --- rectangle tests

// The comparison every frame check relies on: the quick byte comparison
// must not let a single pixel through.
TEST(SamePixelsCheck, FindsASinglePixelDifferenceAnywhere) {
    const TBitmap a = Background(40, 30);
    EXPECT_TRUE(SamePixels(a, TBitmap(a)));
    // In a 40 x 30 bitmap these are the first pixel, the last one and one in between, so a
    // comparison that starts late or stops early is caught.
    for (const desk::TPoint p : {desk::TPoint{0, 0}, desk::TPoint{39, 29}, desk::TPoint{17, 11}}) {
        TBitmap b(a);
        // Flipping the lowest bit is the smallest change a stored pixel can have.
        b.SetRawPixelChecked(p.x, p.y, b.RawPixelChecked(p.x, p.y) ^ 1u);
        const ::testing::AssertionResult r = SamePixels(a, b);
        EXPECT_FALSE(r) << p.x << ", " << p.y;
        const std::string where =
            "1 pixels differ, the first at (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
        // Just the start of the message is compared, so whatever SamePixels adds after the
        // position may change freely.
        EXPECT_EQ(std::string(r.message()).substr(0, where.size()), where);
    }
}

TEST(RectTests, RectNonZeroIsFalseOnlyForAllZero) {
    EXPECT_FALSE(zyn::TZynSpriteBgr::RectNonZero(Rect(0, 0, 0, 0)));
    // This rectangle has no width and yet counts as non-zero, because the test looks at the four
    // edge values and not at the area.
    EXPECT_TRUE(zyn::TZynSpriteBgr::RectNonZero(Rect(5, 5, 5, 9)));
    EXPECT_TRUE(zyn::TZynSpriteBgr::RectNonZero(Rect(0, 0, 0, 1)));
    EXPECT_TRUE(zyn::TZynSpriteBgr::RectNonZero(Rect(-1, 0, 0, 0)));
}

// Unlike the half-open bounds used for copying, right and bottom belong to the rectangle here. (5,
// 5) is inside Rect(0, 0, 5, 5), and Rect(2, 2, 2, 2) contains exactly the point (2, 2). Rect(5,
// 5, 0, 0) covers the same points as its ordered form.
TEST(RectTests, PointInRectIncludesAllEdgesOfNormalAndReversedRectangles) {
    struct Case {
        desk::TPoint p;
        TRect r;
        bool inside;
    };
    const Case cases[] = {
        {{5, 5}, Rect(0, 0, 5, 5), true},  {{6, 5}, Rect(0, 0, 5, 5), false},  {{5, 6}, Rect(0, 0, 5, 5), false},
        {{0, 0}, Rect(0, 0, 5, 5), true},  {{-1, 0}, Rect(0, 0, 5, 5), false}, {{3, 3}, Rect(5, 5, 0, 0), true},
        {{5, 0}, Rect(5, 5, 0, 0), true},  {{6, 3}, Rect(5, 5, 0, 0), false},  {{2, 2}, Rect(2, 2, 2, 2), true},
        {{3, 2}, Rect(2, 2, 2, 2), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zyn::TZynSpriteBgr::PointInRect(c.p, c.r), c.inside)
            << c.p.x << "," << c.p.y << " in " << c.r.left << "," << c.r.top << "," << c.r.right << "," << c.r.bottom;
    }
}

}  // namespace
}  // namespace kittest
