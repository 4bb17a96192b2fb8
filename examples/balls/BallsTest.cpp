// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The Balls example on the headless host: the form read from its file, the
// bounce at an edge with its sound, two balls meeting with theirs, and the
// red ball dragged and let go.
#include "Balls.h"
#include "desk/HeadlessHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using Balls::Form1;
using Balls::Launch;
using Balls::Runs;

class BallsTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.SetTime(0.5);  // noon
        host.RecordRepaints = false;
        Form1 = nullptr;
        app.CreateForm(Form1);
        ASSERT_NE(Form1, nullptr) << (host.Errors().empty() ? "" : host.Errors().front());
        host.Idle();  // the first frame: the stage collects its sprites
    }

    /// Puts the balls where a test wants them, from the current time.
    void Place(int ball, double x, double y, double vx, double vy) { Launch(ball, x, y, vx, vy, host.Now()); }

    /// Frames 20 ms apart for `seconds`; calls `check` after each.
    template <class Check>
    void Run(double seconds, Check check) {
        for (int frame = 0; frame < static_cast<int>(seconds / 0.02 + 0.5); ++frame) {
            host.AdvanceSeconds(0.02);
            host.Idle();
            ASSERT_TRUE(host.Errors().empty()) << host.Errors().front();
            check();
        }
    }
    void Run(double seconds) {
        Run(seconds, [] {});
    }

    [[nodiscard]] int Count(unsigned beep) const {
        int n = 0;
        for (unsigned b : host.Beeps()) n += b == beep ? 1 : 0;
        return n;
    }

    desk::THeadlessHost host;
    desk::TApplication app{host};
};

TEST_F(BallsTest, TheFormComesFromItsFile) {
    EXPECT_EQ(Form1->Caption(), "Balls");
    EXPECT_EQ(Form1->ClientWidth(), 336);
    EXPECT_EQ(Form1->ZynSpriteBgr1->Width(), 320);
    EXPECT_EQ(Form1->ZynSpriteBgr1->Height(), 240);
    EXPECT_EQ(Form1->ZynSpriteBgr1->BgrSpriteCount, 4);
    EXPECT_EQ(Form1->Star->SprIndex, 1);  // drawn first, under the balls
    for (const zyn::TZynSprite* ball : {Form1->RedBall, Form1->BlueBall, Form1->GreenBall}) {
        SCOPED_TRACE(ball->Name);
        EXPECT_EQ(ball->SprSpriteBitmap->Width(), 24);
        EXPECT_EQ(ball->SprTrColor, desk::clFuchsia);
        EXPECT_TRUE(ball->SprColliding);
        EXPECT_EQ(ball->SprRadiusX, 12);
        EXPECT_EQ(ball->SprDragable, ball == Form1->RedBall);
    }
    EXPECT_EQ(Form1->Star->SprTrColor, desk::clBlack);
    EXPECT_EQ(Form1->Label1->Caption(), "Drag the red ball with the mouse and let it go.");
}

TEST_F(BallsTest, ABallTurnsAtTheEdgeWithTheDefaultSound) {
    Place(0, 200, 120, 100, 0);  // towards the right edge
    Place(1, 40, 40, 0, 0);
    Place(2, 40, 200, 0, 0);
    int maxX = 0;
    Run(2.0, [&] { maxX = std::max<int>(maxX, Form1->RedBall->SprPos->x); });
    // The ellipse touches the edge at 320 - 12; one frame moves 2 pixels.
    EXPECT_GE(maxX, 308);
    EXPECT_LE(maxX, 310);
    EXPECT_EQ(Runs[0].Vx, -100);
    EXPECT_EQ(Runs[0].Vy, 0);
    EXPECT_EQ(Count(0), 1);
    EXPECT_EQ(Count(desk::MB_ICONASTERISK), 0);
    EXPECT_NEAR(Form1->RedBall->SprPos->x, 308 - (2.0 - 1.08) * 100, 3);
}

TEST_F(BallsTest, BallsThatMeetExchangeTheirSpeedsWithTheAsteriskSound) {
    Place(0, 100, 120, 60, 0);
    Place(1, 220, 120, -60, 0);
    Place(2, 40, 200, 0, 0);
    Run(1.5);
    EXPECT_EQ(Count(desk::MB_ICONASTERISK), 1);  // once, though they overlap for some frames
    EXPECT_NEAR(Runs[0].Vx, -60, 1e-9);
    EXPECT_NEAR(Runs[1].Vx, 60, 1e-9);
    EXPECT_LT(Form1->RedBall->SprPos->x, Form1->BlueBall->SprPos->x - 24);  // apart again
}

TEST_F(BallsTest, TheRedBallIsDraggedAndGoesOnFromWhereItWasLetGo) {
    Place(0, 100, 100, 30, 0);
    Place(1, 280, 40, 0, 0);
    Place(2, 280, 200, 0, 0);
    Run(0.1);
    zyn::TZynSpriteBgr& stage = *Form1->ZynSpriteBgr1;
    const desk::TPoint at = Form1->RedBall->SprPos;
    host.MouseDown(stage, desk::TMouseButton::mbLeft, at.x, at.y);
    for (int step = 1; step <= 10; ++step) {
        host.MouseMove(stage, at.x + 10 * step, at.y + 5 * step);
        Run(0.02);
    }
    EXPECT_EQ(Form1->RedBall->SprPos, desk::Point(at.x + 100, at.y + 50));  // under the pointer
    host.MouseUp(stage, desk::TMouseButton::mbLeft, at.x + 100, at.y + 50);
    EXPECT_FALSE(Form1->RedBall->SprDragging);
    Run(1.0);
    EXPECT_NEAR(Form1->RedBall->SprPos->x, at.x + 100 + 30, 1);
    EXPECT_EQ(Form1->RedBall->SprPos->y, at.y + 50);
    // A ball that is not draggable stays on its run.
    const desk::TPoint blue = Form1->BlueBall->SprPos;
    host.MouseDown(stage, desk::TMouseButton::mbLeft, blue.x, blue.y);
    host.MouseMove(stage, blue.x - 50, blue.y);
    Run(0.1);
    host.MouseUp(stage, desk::TMouseButton::mbLeft, blue.x - 50, blue.y);
    EXPECT_EQ(Form1->BlueBall->SprPos, blue);
}

}  // namespace
