// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Sprite motion: straight moves, paths, placement, hide-after, the per-frame
// steps, and the checked arithmetic.
#include "KitSupport.h"

#include <functional>

namespace kittest {
namespace {

using desk::Rect;
using desk::TPoint;
using zyn::TZynSprite;

// Drives one sprite through moves, paths and placement and checks its position, rectangles and
// flags. Times are fractions of a day, so seconds are divided by this constant on the way in and
// multiplied by it on the way out. Some tests ask PosAt directly for a chosen moment; others let
// Frame advance the clock and draw, which also updates bounds and rectangles. Read-only fields are
// set through TReadOnlyTesting where a state is wanted without the side effects of the normal
// call. The overflow cases at the end pin the order of the steps in a frame by what was written
// before the error.
constexpr double kDay = desk::kSecondsPerDay;

int pathCalls = 0;
// Returns one fixed point whatever the time, so a result of (100, 60) shows that the path function
// was used, and the counter shows how often.
TPoint PathPoint(double) {
    ++pathCalls;
    return {100, 60};
}

class MotionTest : public KitTest {
protected:
    /// A 200 x 200 stage and a 16 x 16 sprite S (reference point 8, 8).
    void SetUp() override {
        // The counter is global and would otherwise carry over from the test before.
        pathCalls = 0;
        TFormData data;
        data.Stage(200, 200).Sprite("S", Figure(16, 16));
        Load(data);
        host.Idle();
    }
    TZynSprite& S() const { return Spr("S"); }
    /// The clock reading `seconds` after the sprite's motion started.
    double After(double seconds) const { return S().SprStartTime + seconds / kDay; }
};

// --- straight moves

TEST_F(MotionTest, StraightMoveTruncatesTowardZeroAndSettlesAtTheEnd) {
    S().MoveLinear({0, 0}, {-10, 10}, 10);
    EXPECT_EQ(S().SprDelta, (TPoint{-10, 10}));
    EXPECT_NEAR(S().SprDuration * kDay, 10.0, 1e-9);
    struct Step {
        double seconds;
        TPoint at;
    };
    // The move covers one pixel a second on each axis. At 5.5 seconds x is -5.5 and becomes -5,
    // where rounding down would give -6; at 9.99 it is still -9. Times before the start give the
    // start point, times past the end the end point.
    for (const Step s : {Step{-1.0, {0, 0}}, Step{0.0, {0, 0}}, Step{0.95, {0, 0}}, Step{5.5, {-5, 5}},
                         Step{9.99, {-9, 9}}, Step{50.0, {-10, 10}}}) {
        EXPECT_EQ(S().PosAt(After(s.seconds)), s.at) << s.seconds << " s";
    }
    desk::TReadOnlyTesting::Set(S().SprStartTime, 0.0);  // so that the elapsed time is exactly the duration
    EXPECT_EQ(S().PosAt(S().SprDuration), (TPoint{-10, 10}));
    EXPECT_TRUE(S().SprMoving) << "a straight move whose time is up is not stopped";
}

TEST_F(MotionTest, StraightMoveWithoutDurationJumpsToTheEndAndNeverHides) {
    S().SprHideAfter = true;
    S().MoveLinear({20, 20}, {120, 40}, 0);
    // With a duration of 0 the start point holds only while no time has passed; any later moment
    // gives the end point.
    EXPECT_EQ(S().PosAt(After(0)), (TPoint{20, 20}));
    EXPECT_EQ(S().PosAt(After(0.01)), (TPoint{120, 40}));
    // Two frames, because hiding after a motion takes two: one clears SprShowing and the next
    // takes the sprite off. With no duration neither happens.
    Frame(1.0);
    Frame(1.0);
    EXPECT_TRUE(S().SprOnStage);
    EXPECT_EQ(S().SprPos, (TPoint{120, 40}));
}

TEST_F(MotionTest, FramesPlaceTheSpriteAlongTheMove) {
    S().MoveLinear({20, 20}, {120, 120}, 10);
    Frame(0.0);
    EXPECT_EQ(S().SprDrawRect, Rect(12, 12, 28, 28));
    // After 5.5 of 10 seconds the sprite has covered 55 of 100 pixels, so it stands at 75. Taking
    // off the reference point of 8 puts the left edge at 67, and the rectangle of the frame before
    // becomes the old one.
    Frame(5.5);
    EXPECT_EQ(S().SprPos, (TPoint{75, 75}));
    EXPECT_EQ(S().SprDrawRect, Rect(67, 67, 83, 83));
    EXPECT_EQ(S().SprOldRect, Rect(12, 12, 28, 28));
    EXPECT_EQ(S().SprNewRect, S().SprDrawRect);
    EXPECT_NEAR((S().SprElapsed) * kDay, 5.5, 1e-6);
    EXPECT_EQ(S().SprLastTime, host.Now());
    EXPECT_TRUE(MatchesRecomposite(Stage()));
}

// --- paths

TEST_F(MotionTest, UnboundedPathCallsThePathFunctionOnEveryPosAt) {
    S().SprPathFunc = PathPoint;
    S().StartTimed(-1);
    // A negative duration means no time limit, so even 2000 seconds in the path still answers.
    // Each PosAt calls the function afresh; no result is kept between calls.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(S().PosAt(After(1000.0 * i)), (TPoint{100, 60}));
    EXPECT_EQ(pathCalls, 3);
    EXPECT_TRUE(S().SprOnPath);
}

TEST_F(MotionTest, BoundedPathExpiresIntoTheLastStraightMovesEnd) {
    // Only the end point of this move matters later: the path falls back to it when its time is
    // up.
    S().MoveLinear({0, 0}, {30, 40}, 1);
    S().SprPathFunc = PathPoint;
    S().StartTimed(20);
    EXPECT_EQ(S().PosAt(After(19.9)), (TPoint{100, 60}));
    const double start = S().SprStartTime;
    desk::TReadOnlyTesting::Set(S().SprStartTime, 0.0);  // so that the elapsed time is exactly the duration
    EXPECT_EQ(S().PosAt(S().SprDuration), (TPoint{30, 40})) << "at exactly the duration: the end point";
    EXPECT_TRUE(S().SprOnPath);
    // After counts from SprStartTime, so the real start has to be back before the next reading.
    desk::TReadOnlyTesting::Set(S().SprStartTime, start);
    EXPECT_EQ(S().PosAt(After(20.1)), (TPoint{30, 40}));
    EXPECT_FALSE(S().SprOnPath) << "the first PosAt after the time is up leaves path mode";
    EXPECT_TRUE(S().SprMoving);
    EXPECT_EQ(pathCalls, 1);
    // The straight rule now runs over the path's 20 seconds, not the move's 1: a quarter of (30,
    // 40) is (7.5, 10), cut to (7, 10).
    EXPECT_EQ(S().PosAt(After(5.0)), (TPoint{7, 10}))
        << "from then on the straight-move rule, with the path's start time and duration";
}

TEST_F(MotionTest, PathWithoutFunctionFollowsTheStoredPoints) {
    S().MoveLinear({10, 10}, {50, 10}, 4);
    S().StartTimed(8);
    // StartTimed replaced the duration of 4 with 8, so 4.4 seconds are 0.55 of the way: 22 of 40
    // pixels on from 10.
    EXPECT_EQ(S().PosAt(After(4.4)), (TPoint{32, 10}));
    S().StartTimed(-1);
    // Without a function an unlimited path acts like a move of no duration: the start point at
    // time 0, the end point after that.
    EXPECT_EQ(S().PosAt(After(0.0)), (TPoint{10, 10}));
    EXPECT_EQ(S().PosAt(After(0.01)), (TPoint{50, 10}));
}

TEST_F(MotionTest, DraggingKeepsThePositionButStillCallsThePath) {
    S().SprPathFunc = PathPoint;
    S().StartTimed(-1);
    S().ShowAt({40, 40});  // ends the motion; start it again with the place kept
    S().StartTimed(-1);
    desk::TReadOnlyTesting::Set(S().SprPos, desk::TPoint{40, 40});
    // Set directly, so the drag rule is tested without any mouse events. The path function still
    // has to run, since it may do more than return a point, but its result is dropped.
    desk::TReadOnlyTesting::Set(S().SprDragging, true);
    EXPECT_EQ(S().PosAt(After(1.0)), (TPoint{40, 40}));
    EXPECT_EQ(pathCalls, 1);
    desk::TReadOnlyTesting::Set(S().SprOnPath, false);
    EXPECT_EQ(S().PosAt(After(1.0)), (TPoint{40, 40})) << "a dragged straight move too";
}

TEST_F(MotionTest, BoundedPathWithHideAfterIsDrawnAtTheEndThenRemoved) {
    S().MoveLinear({0, 0}, {150, 150}, 1);
    S().SprPathFunc = PathPoint;
    S().SprHideAfter = true;
    S().StartTimed(2);
    Frame(1.0);
    EXPECT_EQ(S().SprPos, (TPoint{100, 60}));
    // This brings the elapsed time to 2.5 seconds, past the limit of 2. The frame draws the end
    // point and clears SprShowing, so the sprite comes off only in the frame after it.
    Frame(1.5);
    EXPECT_TRUE(S().SprOnStage);
    EXPECT_EQ(S().SprPos, (TPoint{150, 150})) << "drawn at the end point in the frame the time ran out";
    EXPECT_FALSE(S().SprShowing);
    Frame(0.1);
    EXPECT_FALSE(S().SprOnStage);
    EXPECT_EQ(S().SprNewRect, Rect(0, 0, 0, 0));
    EXPECT_EQ(S().SprOldRect, Rect(142, 142, 158, 158));
    EXPECT_TRUE(MatchesRecomposite(Stage()));
}

TEST_F(MotionTest, HideAfterReadsTheTimesEvenWhenTheMotionWasStopped) {
    S().SprHideAfter = true;
    S().MoveLinear({10, 10}, {190, 10}, 20);
    Frame(1.0);
    // This stops the move but leaves its start time and duration, which the hide rule goes on
    // reading.
    S().ShowAt({50, 50});
    Frame(10.0);
    EXPECT_TRUE(S().SprShowing);
    // 19.5 seconds have now passed, just under the 20 of the move; the next frame reaches 20.5 and
    // hides the sprite.
    Frame(8.5);
    EXPECT_TRUE(S().SprShowing);
    Frame(1.0);
    EXPECT_FALSE(S().SprShowing) << "20 seconds after the move started";
    Frame(0.1);
    EXPECT_FALSE(S().SprOnStage);
}

TEST_F(MotionTest, AfterMidnightElapsedTimesAreNegative) {
    S().SprHideAfter = true;
    S().MoveLinear({10, 10}, {110, 10}, 10);
    host.SetTime(0.0001);  // the clock has started again at 0
    // The start time is now later than the clock. The negative elapsed time gives the start point,
    // as any time before the start does.
    Frame(0.0);
    EXPECT_EQ(S().SprPos, (TPoint{10, 10}));
    // Far more than 10 seconds go by, yet the elapsed time is still negative, so the duration is
    // not reached.
    Frame(100.0);
    EXPECT_TRUE(S().SprShowing) << "bounded motions do not expire";
}

// --- placement and display states

TEST_F(MotionTest, ShowAtThenPlaceAtBeforeAFrameKeepsShowingAtThePlacedPoint) {
    S().ShowAt({30, 30});
    // The sprite is not on the stage yet, so PlaceAt changes the point and leaves the pending show
    // in force.
    S().PlaceAt({60, 70});
    Frame();
    EXPECT_TRUE(S().SprOnStage);
    EXPECT_EQ(S().SprPos, (TPoint{60, 70}));
    S().PlaceAt({90, 90});
    Frame();
    EXPECT_FALSE(S().SprOnStage) << "PlaceAt takes a sprite on the stage off it";
    EXPECT_EQ(S().SprPos, (TPoint{90, 90}));
}

TEST_F(MotionTest, SpriteTakenOffKeepsItsOldRectAndReappearsWithANewOne) {
    S().ShowAt({30, 30});
    Frame();
    S().ShowAt({60, 30});
    Frame();
    S().Hide();
    Frame();
    // The pair holds the old rectangle first. Taking the sprite off empties only the new one; the
    // old one still names the place where it was last drawn.
    EXPECT_EQ(S().GetRects(), (desk::TSprRectPair{Rect(52, 22, 68, 38), Rect(0, 0, 0, 0)}));
    S().ShowAt({100, 100});
    Frame();
    EXPECT_EQ(S().GetRects(), (desk::TSprRectPair{Rect(52, 22, 68, 38), Rect(92, 92, 108, 108)}));
    EXPECT_TRUE(MatchesRecomposite(Stage()));
}

TEST_F(MotionTest, HiddenMovingSpriteKeepsItsBoundsUpToDate) {
    S().MoveLinear({0, 100}, {100, 100}, 10);
    // Only the flag is cleared here, so the move keeps running. Bounds must follow a hidden sprite
    // too, or it would come back at an outdated place.
    desk::TReadOnlyTesting::Set(S().SprShowing, false);
    Frame(5.0);
    EXPECT_FALSE(S().SprOnStage);
    EXPECT_EQ(S().SprPos, (TPoint{50, 100}));
    EXPECT_EQ(S().Left(), 42);
    EXPECT_EQ(S().SprDrawRect, Rect(42, 92, 58, 108));
}

TEST_F(MotionTest, UnchangedSpriteIsDrawnAgainWithoutNewRectangles) {
    S().ShowAt({30, 30});
    Frame();
    S().ShowAt({60, 30});
    Frame();
    const auto rects = S().GetRects();
    // Nothing changes in these two frames, so the old rectangle must still be the one from before
    // the last move, not a copy of the new one.
    Frame();
    Frame();
    EXPECT_EQ(S().GetRects(), rects);
    EXPECT_TRUE(S().SprDrawn);
    EXPECT_TRUE(MatchesRecomposite(Stage()));
}

TEST_F(MotionTest, NegativeScaleMirrorsAroundTheReferencePoint) {
    S().SetSprScaleX(-1.0);
    S().SetSprScaleY(2.0);
    S().ShowAt({50, 50});
    Frame();
    // The reference point is scaled with the picture: x starts at 50 + 8 = 58 and runs 16 to the
    // left, y starts at 50 - 16 = 34 and runs 32 down. A mirrored rectangle therefore has its
    // right edge below its left.
    EXPECT_EQ(S().SprDrawRect, Rect(58, 34, 42, 66));
    EXPECT_EQ(S().Width(), -16);
    EXPECT_TRUE(MatchesRecomposite(Stage()));
}

// --- checked arithmetic: the failing step and what was written before it

struct OverflowCase {
    const char* name;
    std::function<void(TZynSprite&)> setup;  // runs after the sprite is on the stage at (50, 50)
    const char* message;
    std::function<void(const TZynSprite&)> check;
};
// GoogleTest picks this up to name the parameter in its messages instead of dumping its bytes.
void PrintTo(const OverflowCase& c, std::ostream* os) { *os << c.name; }

class OverflowTest : public MotionTest, public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(OverflowTest, FailsAtItsPlaceKeepingEarlierWrites) {
    const OverflowCase& c = GetParam();
    S().ShowAt({50, 50});
    Frame();
    // Clears what the first frame recorded, so the single error counted below comes from the frame
    // after the setup.
    host.ClearRecords();
    c.setup(S());
    Frame();
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_EQ(host.Errors()[0], c.message);
    c.check(S());
}

INSTANTIATE_TEST_SUITE_P(
    Advance, OverflowTest,
    ::testing::Values(OverflowCase{"UnchangedTestSum",
                                   [](TZynSprite& s) {
                                       // Coordinates have to fit 16 bits. Left plus reference
                                       // point is 30000 + 3000 = 33000, over the limit of 32767.
                                       s.SetBounds(30000, 42, 16, 16);
                                       s.SetSprRefX(3000);
                                   },
                                   "Integer overflow",
                                   [](const TZynSprite& s) {
                                       EXPECT_FALSE(s.SprMoved) << "cleared before the failing step";
                                       EXPECT_TRUE(s.SprGeometryChanged);
                                       EXPECT_EQ(s.Left(), 30000);
                                   }},
                      OverflowCase{"TopLeftOfThePosition",
                                   [](TZynSprite& s) {
                                       // The scaled reference point is 8 * 200 = 1600, so the left
                                       // edge would be -33600, below -32768. It fails before any
                                       // bound is written.
                                       s.SetSprScale(200.0);
                                       s.ShowAt({-32000, 50});
                                   },
                                   "Range check error",
                                   [](const TZynSprite& s) {
                                       EXPECT_EQ(s.Left(), 42) << "no bound is set";
                                       EXPECT_EQ(s.SprPos, (TPoint{-32000, 50}));
                                   }},
                      OverflowCase{"ScaledWidth",
                                   [](TZynSprite& s) {
                                       // The left edge is 24000 - 8 * 3000 = 0 and fits, but the
                                       // width of 16 * 3000 = 48000 does not. The bounds are
                                       // written in the order Left, Top, Width, Height, so the
                                       // first two are already new.
                                       s.SetSprScaleX(3000.0);
                                       s.ShowAt({24000, 50});
                                   },
                                   "Range check error",
                                   [](const TZynSprite& s) {
                                       EXPECT_EQ(s.Left(), 0) << "Left and Top are set";
                                       EXPECT_EQ(s.Top(), 42);
                                       EXPECT_EQ(s.Width(), 16);
                                       EXPECT_EQ(s.SprDrawRect, Rect(42, 42, 58, 58));
                                   }},
                      OverflowCase{"ScaledHeight",
                                   [](TZynSprite& s) {
                                       // The same sum on the other axis: Top becomes 0 and the
                                       // height of 48000 fails, after Left, Top and Width are
                                       // written.
                                       s.SetSprScaleY(3000.0);
                                       s.ShowAt({80, 24000});
                                   },
                                   "Range check error",
                                   [](const TZynSprite& s) {
                                       EXPECT_EQ(s.Left(), 72);
                                       EXPECT_EQ(s.Width(), 16) << "and Width too";
                                       EXPECT_EQ(s.Top(), 0);
                                       EXPECT_EQ(s.Height(), 16);
                                   }},
                      OverflowCase{"DrawRectSum",
                                   [](TZynSprite& s) {
                                       // The left edge is 32752 and fits; adding the width of 16
                                       // gives 32768, one too many, so the rectangle fails after
                                       // the bounds are done.
                                       s.ShowAt({32760, 50});
                                   },
                                   "Integer overflow",
                                   [](const TZynSprite& s) {
                                       EXPECT_EQ(s.Left(), 32752) << "all four bounds are set";
                                       EXPECT_EQ(s.Width(), 16);
                                       EXPECT_EQ(s.SprDrawRect, Rect(42, 42, 58, 58)) << "not written";
                                   }},
                      OverflowCase{"PositionAtRest", [](TZynSprite& s) { s.SetBounds(32760, 0, 16, 16); },
                                   "Range check error",
                                   [](const TZynSprite& s) {
                                       // A sprite at rest takes its position from its bounds:
                                       // 32760 + 8 = 32768 is one over the limit.
                                       EXPECT_FALSE(s.SprMoving || s.SprMoved);
                                       EXPECT_GT(s.SprElapsed, 0.0) << "written before the position is asked for";
                                       EXPECT_EQ(s.SprDrawRect, Rect(42, 42, 58, 58));
                                   }}),
    [](const ::testing::TestParamInfo<OverflowCase>& c) { return std::string(c.param.name); });

TEST_F(MotionTest, MoveLinearOverflowLeavesTheEarlierFieldsWritten) {
    S().SprPathFunc = PathPoint;
    S().StartTimed(-1);
    // A known value, so that a difference left unwritten can be told from one that was computed.
    desk::TReadOnlyTesting::Set(S().SprDelta, desk::TPoint{1, 2});
    // The x difference is 60000 and does not fit. The points and the duration are stored before it
    // is worked out, so they keep the new values.
    EXPECT_THROW(S().MoveLinear({-30000, 5}, {30000, 7}, 4), desk::EIntOverflow);
    EXPECT_EQ(S().SprStartPt, (TPoint{-30000, 5}));
    EXPECT_EQ(S().SprEndPt, (TPoint{30000, 7}));
    EXPECT_NEAR(S().SprDuration * kDay, 4.0, 1e-9);
    EXPECT_EQ(S().SprDelta, (TPoint{1, 2}));
    EXPECT_FALSE(S().SprMoving) << "the earlier motion is stopped, the new one not started";
    EXPECT_FALSE(S().SprOnPath);
    EXPECT_THROW(S().MoveLinear({5, -30000}, {7, 30000}, 4), desk::EIntOverflow);
    // The x difference 7 - 5 = 2 is new; the y value 2 is still the one set by hand above.
    EXPECT_EQ(S().SprDelta, (TPoint{2, 2})) << "x is written before y fails";
}

}  // namespace
}  // namespace kittest
