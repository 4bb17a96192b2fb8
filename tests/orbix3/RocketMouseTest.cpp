// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The rocket's flight, grabbing and dragging with the mouse, and an error
// raised inside a frame.
#include "Orbix3Support.h"

namespace orbix3test {
namespace {

using RocketTest = Orbix3Test;
using ErrorTest = Orbix3Test;

TEST_F(RocketTest, FliesCornerToCornerInTwentySecondsAndVanishes) {
    host.Click(*Form().Button2);
    EXPECT_FALSE(Rocket().SprColliding);
    EXPECT_TRUE(Rocket().SprHideAfter);
    Frame(0);
    EXPECT_TRUE(Rocket().SprOnStage);
    EXPECT_EQ(Rocket().SprPos, desk::Point(400, 400));
    RunFor(10);
    EXPECT_LE(Distance(Rocket().SprPos, desk::Point(200, 200)), 1.5);
    RunFor(9.9);
    EXPECT_TRUE(Rocket().SprOnStage);
    EXPECT_LE(Distance(Rocket().SprPos, desk::Point(0, 0)), 3);
    RunFor(0.3);
    EXPECT_FALSE(Rocket().SprOnStage);
}

TEST_F(RocketTest, SecondPressStartsTheFlightAgain) {
    host.Click(*Form().Button2);
    RunFor(8);
    host.Click(*Form().Button2);
    Frame(0);
    EXPECT_EQ(Rocket().SprPos, desk::Point(400, 400));
    RunFor(15);
    EXPECT_TRUE(Rocket().SprOnStage);
}

TEST_F(RocketTest, RocketLaunchedBeforeTheExplosionIsRemovedWhenReached) {
    host.Click(*Form().Button2);
    ASSERT_GT(SetOffSupernova(), 0);
    EXPECT_TRUE(Rocket().SprColliding);
    EXPECT_GT(RunUntilRemovedByNova(Rocket(), 10), 0);
}

TEST_F(RocketTest, RocketLaunchedDuringOrAfterTheExplosionCompletesItsFlight) {
    for (double after : {1.0, 22.0}) {
        SCOPED_TRACE(after);
        host.Click(*Form().Button3);
        ASSERT_GT(SetOffSupernova(), 0);
        RunFor(after);
        host.Click(*Form().Button2);
        RunFor(10);
        EXPECT_TRUE(Rocket().SprOnStage);
        EXPECT_LE(Distance(Rocket().SprPos, desk::Point(200, 200)), 1.5);
        RunFor(10.2);
        EXPECT_FALSE(Rocket().SprOnStage);
    }
}

// ---------------------------------------------------------------------------
// Mouse

class MouseTest : public Orbix3Test {
protected:
    /// Launches the rocket and lets it fly for 5 seconds, to about (300, 300);
    /// a stage point on one of its visible pixels.
    desk::TPoint FlyingRocketPixel() {
        host.Click(*Form().Button2);
        RunFor(5);
        const auto p = VisiblePixel(Rocket());
        EXPECT_TRUE(p) << "the rocket shows no visible pixel";
        return p.value_or(desk::TPoint{});
    }
};

TEST_F(MouseTest, GrabbingTheRocketStopsItEvenWithoutADrag) {
    const desk::TPoint p = FlyingRocketPixel();
    const desk::TPoint at = Rocket().SprPos;
    Press(p);
    EXPECT_EQ(Stage().BgrPickedSprite, &Rocket());
    EXPECT_FALSE(Rocket().SprHideAfter);
    EXPECT_FALSE(Rocket().SprMoving);
    EXPECT_EQ(Order(), "dot sun comet earth nova rocket");  // on top while held
    RunFor(1);
    Release(p);
    EXPECT_EQ(Order(), "dot sun comet earth rocket nova");
    RunFor(20);
    EXPECT_TRUE(Rocket().SprOnStage);
    EXPECT_EQ(Rocket().SprPos, at);
    EXPECT_FALSE(Rocket().SprHideAfter);
}

TEST_F(MouseTest, DraggedRocketStaysWhereItIsDropped) {
    const desk::TPoint p = FlyingRocketPixel();
    const desk::TPoint at = Rocket().SprPos;
    Press(p);
    for (int i = 1; i <= 10; ++i) {
        Move(desk::Point(p.x - 6 * i, p.y + 3 * i));
        Frame();
    }
    EXPECT_EQ(Rocket().SprPos, desk::Point(at.x - 60, at.y + 30));
    Release(desk::Point(p.x - 60, p.y + 30));
    RunFor(25);
    EXPECT_TRUE(Rocket().SprOnStage);
    EXPECT_EQ(Rocket().SprPos, desk::Point(at.x - 60, at.y + 30));
    // "Rocket" launches it again.
    host.Click(*Form().Button2);
    EXPECT_TRUE(Rocket().SprHideAfter);
    Frame(0);
    EXPECT_EQ(Rocket().SprPos, desk::Point(400, 400));
}

TEST_F(MouseTest, DroppedRocketAfterRestartGoesWhenItsFlightTimeIsUp) {
    const desk::TPoint p = FlyingRocketPixel();
    Press(p);
    Move(desk::Point(p.x - 30, p.y));
    Release(desk::Point(p.x - 30, p.y));
    RunFor(5);
    // "Restart" sets the rocket's hide-after again; the hide-after rule then
    // takes the resting rocket away once the 20 seconds of its flight are over.
    host.Click(*Form().Button3);
    RunFor(9.8);
    EXPECT_TRUE(Rocket().SprOnStage);
    RunFor(0.4);
    EXPECT_FALSE(Rocket().SprOnStage);
}

TEST_F(MouseTest, RightAndMiddleButtonsPickNothing) {
    for (desk::TMouseButton b : {desk::TMouseButton::mbRight, desk::TMouseButton::mbMiddle}) {
        SCOPED_TRACE(static_cast<int>(b));
        const desk::TPoint p = FlyingRocketPixel();
        Press(p, b);
        EXPECT_EQ(Stage().BgrPickedSprite, nullptr);
        EXPECT_TRUE(Rocket().SprMoving);
        EXPECT_TRUE(Rocket().SprHideAfter);
        Move(desk::Point(p.x - 40, p.y));
        RunFor(1);
        Release(desk::Point(p.x - 40, p.y), b);
        EXPECT_EQ(Order(), "dot sun comet earth rocket nova");
        EXPECT_LE(Distance(Rocket().SprPos, desk::Point(280, 280)), 1.5);  // still on its flight
    }
}

TEST_F(MouseTest, CometHeldWithoutMovingRunsOnAndJumpsBackOnRelease) {
    RunFor(5);
    const desk::TPoint head = Comet().SprPos;
    ASSERT_TRUE(Comet().HitTest(head));
    Press(head);
    EXPECT_EQ(Stage().BgrPickedSprite, &Comet());
    // The supernova takes the comet's place while the comet is on top.
    EXPECT_EQ(Order(), "dot sun nova earth rocket comet");
    const double scale = Comet().SprScaleX;
    RunFor(2);
    EXPECT_EQ(Comet().SprPos, head);
    EXPECT_NE(Comet().SprScaleX, scale);  // its orbit runs on
    Release(head);
    EXPECT_EQ(Order(), "dot sun comet earth rocket nova");
    Frame();
    EXPECT_EQ(Comet().SprPos, Untdemo3::CometPath(host.Now()));
}

TEST_F(MouseTest, DraggedCometFollowsTheMouseWhileItsOrbitRunsOn) {
    RunFor(5);
    const desk::TPoint head = Comet().SprPos;
    ASSERT_TRUE(Comet().HitTest(head));
    Press(head);
    const double scaleAtPress = Comet().SprScaleY;
    for (int i = 1; i <= 10; ++i) {
        Move(desk::Point(head.x + 5 * i, head.y - 8 * i));
        Frame();
        EXPECT_EQ(Comet().SprPos, desk::Point(head.x + 5 * i, head.y - 8 * i));
        EXPECT_TRUE(Comet().SprMoving);
        // Its size and mirroring are the orbit's for the frame's time (the
        // path sets the same scales again for the same time).
        const double scaleX = Comet().SprScaleX, scaleY = Comet().SprScaleY;
        (void)Untdemo3::CometPath(host.Now());
        EXPECT_EQ(Comet().SprScaleX, scaleX);
        EXPECT_EQ(Comet().SprScaleY, scaleY);
    }
    EXPECT_NE(Comet().SprScaleY, scaleAtPress) << "the orbit ran on during the drag";
    Release(desk::Point(head.x + 50, head.y - 80));
    EXPECT_EQ(Order(), "dot sun comet earth rocket nova");
    Frame();
    EXPECT_EQ(Comet().SprPos, Untdemo3::CometPath(host.Now())) << "back on its orbit";
    RunFor(3);
    EXPECT_TRUE(Comet().SprMoving);
    EXPECT_EQ(Comet().SprPos, Untdemo3::CometPath(host.Now()));
}

TEST_F(MouseTest, EarthAboveTheSupernovaWhileTheCometIsDraggedIsNotRemoved) {
    ASSERT_GT(SetOffSupernova(), 0);
    Frame();
    const desk::TPoint head = Comet().SprPos;
    ASSERT_TRUE(Comet().HitTest(head));
    Press(head);
    ASSERT_EQ(Order(), "dot sun nova earth rocket comet");
    // The Earth's pair with the supernova goes to EarthCollision, which
    // ignores it; the dragged comet's pair goes to NovaCollision.
    EXPECT_GT(RunUntilRemovedByNova(Comet(), 10), 0);
    RunFor(1);
    EXPECT_TRUE(Nova().CollidesWith(&Earth(), host.Now()));
    EXPECT_TRUE(Earth().SprOnStage);
    Release(head);
    EXPECT_EQ(Order(), "dot sun comet earth rocket nova");
    Frame();
    Frame();
    EXPECT_FALSE(Earth().SprOnStage);
}

// ---------------------------------------------------------------------------
// Errors

TEST_F(ErrorTest, ErrorInAFrameIsShownAndEndsTheProgram) {
    RunFor(1);
    // A stage so tall that the comet's path leaves the 16-bit range.
    Stage().SetBounds(8, 8, 32000, 32000);
    host.Idle();
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_EQ(host.Errors()[0], "Range check error");
    EXPECT_TRUE(app.Terminated());
    EXPECT_NE(app.ExitCode(), 0);
    EXPECT_FALSE(Stage().BgrInFrame);
}

TEST_F(ErrorTest, RunEndsWithANonZeroExitCodeAfterAnErrorInAFrame) {
    host.RunStepSeconds = 0.05;
    host.RunPassLimit = 100000;
    RunFor(1);  // the stage's buffers are built at its stored size
    Stage().SetBounds(8, 8, 32000, 32000);
    EXPECT_NE(app.Run(), 0);
    EXPECT_EQ(host.Errors(), std::vector<std::string>{"Range check error"});
}

}  // namespace
}  // namespace orbix3test
