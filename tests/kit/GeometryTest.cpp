// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Geometry tests of the sprite: collision ellipses and boxes, the stage edge,
// the hit test and the grab offset.
#include "KitSupport.h"

namespace kittest {
namespace {

using desk::Rect;
using desk::TBitmap;
using desk::TPoint;
using zyn::TZynSprite;

// Checks where a sprite counts as present: against another sprite, against the stage edge and
// under a point of the stage. The fixture loads one stage with two sprites, and a test sets scale,
// radii and position before it asks the sprite. CollidesWith and TouchesBorder are given the time
// and are asked without a frame in between. HitTest and GrabOffset answer for the sprite as it was
// last drawn, so their tests call Frame() between ShowAt and the question.
class GeometryTest : public KitTest {
protected:
    /// Two 32 x 32 sprites A and B on a 200 x 200 stage, both colliding.
    void SetUp() override {
        TFormData data;
        data.Stage(200, 200).Sprite("A", Figure(32, 32)).Sprite("B", Figure(32, 32));
        Load(data);
        host.Idle();
        A().SprColliding = B().SprColliding = true;
    }
    TZynSprite& A() const { return Spr("A"); }
    TZynSprite& B() const { return Spr("B"); }
};

// Radii before scaling. The sign of the scale drops out, so 16 at scale -2.0 reaches 32, while the
// sign of rx is kept because it helps to choose between ellipse and rectangle.
struct Reach {
    int rx, ry;
    double scale = 1.0;
};

struct CollideCase {
    const char* name;
    Reach a, b;
    int dx, dy;  // B's position minus A's
    bool collide;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name in a
// failure instead of the bytes of the struct.
void PrintTo(const CollideCase& c, std::ostream* os) { *os << c.name; }

class CollidesWithTest : public GeometryTest, public ::testing::WithParamInterface<CollideCase> {};

TEST_P(CollidesWithTest, ComparesTheReachesWithTheDistance) {
    const CollideCase& c = GetParam();
    const auto place = [](TZynSprite& s, const Reach& r, TPoint p) {
        s.SetSprScale(r.scale);
        s.SprRadiusX = static_cast<desk::Integer>(r.rx);
        s.SprRadiusY = static_cast<desk::Integer>(r.ry);
        s.ShowAt(p);
    };
    // With A at the origin, B's position is the offset of the case itself.
    place(A(), c.a, {0, 0});
    place(B(), c.b, desk::Point(c.dx, c.dy));
    EXPECT_EQ(A().CollidesWith(&B(), host.Now()), c.collide);
    EXPECT_EQ(B().CollidesWith(&A(), host.Now()), c.collide) << "symmetric";
}

// For ellipses the distance must stay strictly below the summed reach. On the diagonal 23, 23 is
// about 32.5 away and misses 16 + 16, while 22, 22 is about 31.1 away and hits. The box test
// rejects 137 because it exceeds 120 + 16 = 136. Two vertical radii of 0 leave a reach of 0, and a
// distance of 0 is not below that. A scale of -2.0 gives 32 + 16 = 48, so 47 hits and 48 misses.
INSTANTIATE_TEST_SUITE_P(Table, CollidesWithTest,
                         ::testing::Values(
                             // Circles of 16: the box test passes at 32, the distance is just above it.
                             CollideCase{"Circles32ApartMiss", {16, 16}, {16, 16}, 32, 0, false},
                             CollideCase{"Circles31ApartHit", {16, 16}, {16, 16}, 31, 0, true},
                             CollideCase{"Circles32AboveMiss", {16, 16}, {16, 16}, 0, 32, false},
                             CollideCase{"CirclesDiagonalMiss", {16, 16}, {16, 16}, 23, 23, false},
                             CollideCase{"CirclesDiagonalHit", {16, 16}, {16, 16}, 22, 22, true},
                             // Side by side the vertical reach counts (90 + 16 against 105 or 106).
                             CollideCase{"WideSideBySide105Hit", {120, 90}, {16, 16}, 105, 0, true},
                             CollideCase{"WideSideBySide106Miss", {120, 90}, {16, 16}, 106, 0, false},
                             CollideCase{"WideAbove105Hit", {120, 90}, {16, 16}, 0, 105, true},
                             CollideCase{"WideAbove106Miss", {120, 90}, {16, 16}, 0, 106, false},
                             CollideCase{"WideNearlyAboveHit", {120, 90}, {16, 16}, 1, 106, true},
                             CollideCase{"WideBoxTestRejects", {120, 90}, {16, 16}, 137, 0, false},
                             CollideCase{"SamePlaceHit", {16, 16}, {16, 16}, 0, 0, true},
                             CollideCase{"SamePlaceNoVerticalReachMiss", {16, 0}, {16, 0}, 0, 0, false},
                             // Negative horizontal radii on both: rectangles, touching edges overlap.
                             CollideCase{"Rectangles32ApartHit", {-16, 16}, {-16, 16}, 32, 0, true},
                             CollideCase{"Rectangles33ApartMiss", {-16, 16}, {-16, 16}, 33, 0, false},
                             CollideCase{"RectanglesCornerHit", {-16, 16}, {-16, 16}, 32, 32, true},
                             CollideCase{"OneNegativeRadiusStaysAnEllipse", {-16, 16}, {16, 16}, 32, 32, false},
                             CollideCase{"ScaledReachIsAbsolute47Hit", {16, 16, -2.0}, {16, 16}, 47, 0, true},
                             CollideCase{"ScaledReachIsAbsolute48Miss", {16, 16, -2.0}, {16, 16}, 48, 0, false}),
                         [](const ::testing::TestParamInfo<CollideCase>& c) { return std::string(c.param.name); });

TEST_F(GeometryTest, SpriteNotTakingPartNeverCollidesNorTouches) {
    A().ShowAt({100, 100});
    B().ShowAt({100, 100});
    B().SprColliding = false;
    EXPECT_FALSE(A().CollidesWith(&B(), host.Now()));
    EXPECT_FALSE(B().CollidesWith(&A(), host.Now()));
    // In this corner a colliding sprite would touch the border, so the false answer comes from the
    // flag and not from the position.
    B().ShowAt({0, 0});
    EXPECT_FALSE(B().TouchesBorder(host.Now()));
}

TEST_F(GeometryTest, PositionsTooFarApartOverflow) {
    A().ShowAt({-20000, 0});
    B().ShowAt({20000, 0});
    // The difference of 40000 lies above 32767, the largest 16-bit value, and must raise an error
    // rather than wrap round to a number that looks like a valid distance.
    EXPECT_THROW((void)A().CollidesWith(&B(), host.Now()), desk::EIntOverflow);
    B().ShowAt({12768, 0});  // 32768 apart: the difference fits no longer
    EXPECT_THROW((void)B().CollidesWith(&A(), host.Now()), desk::EIntOverflow);
}

TEST_F(GeometryTest, BorderIncludesAllFourEdges) {
    struct Case {
        TPoint p;
        bool touches;
    };
    // With a reach of 16 the sprite touches at 16 - 16 = 0 and at 184 + 16 = 200, the stage size
    // itself. One pixel further in, at 1 and 199, it does not. A position beyond the edge still
    // counts as touching.
    for (const Case c : {Case{{16, 100}, true}, Case{{17, 100}, false}, Case{{184, 100}, true}, Case{{183, 100}, false},
                         Case{{100, 16}, true}, Case{{100, 17}, false}, Case{{100, 184}, true}, Case{{100, 183}, false},
                         Case{{-50, -50}, true}}) {
        A().ShowAt(c.p);
        EXPECT_EQ(A().TouchesBorder(host.Now()), c.touches) << c.p.x << "," << c.p.y;
    }
    A().SprRadiusX = 4;  // the collision reach counts, not the picture
    // 5 - 4 = 1 stays off the edge, although the 32 pixel wide picture begins at 5 - 16 = -11.
    A().ShowAt({5, 100});
    EXPECT_FALSE(A().TouchesBorder(host.Now()));
}

// --- HitTest

TEST_F(GeometryTest, HitTestIsFalseForASpriteOffTheStage) {
    // Bounds and draw rectangle are forced to contain the tested point, so false can only mean
    // that the sprite is not on the stage.
    A().SetBounds(0, 0, 32, 32);
    desk::TReadOnlyTesting::Set(A().SprDrawRect, Rect(0, 0, 32, 32));
    EXPECT_FALSE(A().HitTest({16, 16})) << "never drawn";
    A().ShowAt({50, 50});
    Frame();
    EXPECT_TRUE(A().HitTest({50, 50}));
    A().Hide();
    Frame();
    EXPECT_FALSE(A().HitTest({50, 50})) << "removed";
}

/// Expected hit for every stage pixel of an unscaled or mirrored sprite:
/// the picture pixel drawn there is opaque and not black.
void ExpectHitsMatchTheDrawing(const TZynSprite& s) {
    // Normalising puts the smaller edge first, which the two loops need in order to run at all.
    const auto [left, top, right, bottom] = desk::NormalisedRect(s.SprDrawRect);
    int hits = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            // A mirrored axis is read from the far end. For a rectangle from 44 to 76, stage
            // column 44 shows picture column 76 - 1 - 44 = 31.
            const int px = s.SprScaleX < 0 ? right - 1 - x : x - left;
            const int py = s.SprScaleY < 0 ? bottom - 1 - y : y - top;
            const bool expected = s.SprMask->RawPixelChecked(px, py) == 0 && s.SprImage->RawPixelChecked(px, py) != 0;
            hits += expected ? 1 : 0;
            ASSERT_EQ(s.HitTest(desk::Point(x, y)), expected) << x << "," << y;
        }
    }
    // Guards against an empty comparison: a HitTest that returned false everywhere would agree
    // with a picture that had no visible pixels.
    EXPECT_GT(hits, 100);
}

TEST_F(GeometryTest, HitTestFollowsThePictureUnscaledAndMirrored) {
    // An asymmetric picture: a black pixel inside the opaque part, and a
    // transparent notch on one side.
    TBitmap picture = Figure(32, 32, desk::clWhite);
    // The notch covers rows 12 to 19 and is its own mirror image from top to bottom. This pixel
    // moves from row 16 to row 15 and so shows a vertical flip as well.
    picture.Canvas().SetPixel(10, 16, desk::clBlack);
    picture.Canvas().Brush.Color = desk::clWhite;
    picture.Canvas().FillRect(Rect(20, 12, 32, 20));
    A().SetSprTrColor(desk::clWhite);
    A().SetSprSpriteBitmap(picture);
    for (const double sx : {1.0, -1.0}) {
        for (const double sy : {1.0, -1.0}) {
            A().SetSprScaleX(sx);
            A().SetSprScaleY(sy);
            A().ShowAt({60, 70});
            Frame();
            SCOPED_TRACE(testing::Message() << "scale " << sx << " x " << sy);
            ExpectHitsMatchTheDrawing(A());
        }
    }
    A().SetSprScale(1.0);
    A().ShowAt({60, 70});
    Frame();
    // The picture starts at 60 - 16 = 44 and 70 - 16 = 54, so this point falls on picture pixel
    // 10, 16, the black one.
    EXPECT_FALSE(A().HitTest({60 - 16 + 10, 70})) << "a black picture pixel never counts";
}

TEST_F(GeometryTest, HitTestRectangleIncludesTheFarEdgesButTheirSamplesLieOutside) {
    TBitmap solid(32, 32);
    solid.Canvas().Brush.Color = desk::clRed;
    solid.Canvas().FillRect(Rect(0, 0, 32, 32));
    A().SetSprSpriteBitmap(solid);
    A().ShowAt({50, 50});
    Frame();
    EXPECT_TRUE(A().HitTest({34, 34}));
    EXPECT_TRUE(A().HitTest({65, 65}));
    // The rectangle runs from 34 to 66. Column 66 passes the rectangle check but samples picture
    // column 66 - 34 = 32, and the last one is 31.
    EXPECT_FALSE(A().HitTest({66, 50})) << "right edge: one column outside the picture";
    EXPECT_FALSE(A().HitTest({50, 66}));
    EXPECT_FALSE(A().HitTest({67, 50}));
}

TEST_F(GeometryTest, ZeroScaleHitsEveryPointOfTheRectangle) {
    A().SetSprScaleX(0.0);
    A().ShowAt({50, 50});
    Frame();
    // A width of zero leaves no picture column to sample, so the rectangle alone decides. Its
    // edges are inclusive, which makes the single column 50 a hit down to row 66, a row that
    // misses at full scale.
    EXPECT_EQ(A().SprDrawRect, Rect(50, 34, 50, 66));
    EXPECT_TRUE(A().HitTest({50, 34}));
    EXPECT_TRUE(A().HitTest({50, 66}));
    EXPECT_FALSE(A().HitTest({51, 50}));
}

TEST_F(GeometryTest, GrabOffsetIsTheOffsetFromTheReferencePointOrZero) {
    A().SetSprRefX(4);
    A().SetSprScale(2.0);
    A().ShowAt({100, 100});
    Frame();
    EXPECT_EQ(A().GrabOffset({100, 100}), (TPoint{0, 0}));
    // The offset is in stage pixels and is not divided by the scale of 2: 110 - 100 = 10 and 95 -
    // 100 = -5.
    EXPECT_EQ(A().GrabOffset({110, 95}), (TPoint{10, -5}));
    // A miss gives the same zero offset as a grab exactly at the reference point, so a caller
    // cannot tell the two apart by this value.
    EXPECT_EQ(A().GrabOffset({300, 300}), (TPoint{0, 0})) << "a miss";
}

}  // namespace
}  // namespace kittest
