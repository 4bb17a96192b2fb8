// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The Balls example: every frame of a run with bounces, meetings and a drag
// shows exactly the full recomposite of its stage.
#include "Balls.h"
#include "KitSupport.h"
#include "desk/HeadlessHost.h"

#include <gtest/gtest.h>

namespace {

TEST(BallsFrames, EveryFrameIsTheFullRecomposite) {
    desk::THeadlessHost host;
    host.RecordRepaints = false;
    desk::TApplication app(host);
    Balls::Form1 = nullptr;
    app.CreateForm(Balls::Form1);
    ASSERT_NE(Balls::Form1, nullptr);
    zyn::TZynSpriteBgr& stage = *Balls::Form1->ZynSpriteBgr1;
    for (int frame = 0; frame < 1000; ++frame) {  // 20 s
        if (frame == 200) {
            const desk::TPoint red = Balls::Form1->RedBall->SprPos;
            host.MouseDown(stage, desk::TMouseButton::mbLeft, red.x, red.y);
        }
        if (frame > 200 && frame <= 230) host.MouseMove(stage, 40 + 8 * (frame - 200), 200);
        if (frame == 220) {
            EXPECT_TRUE(Balls::Form1->RedBall->SprDragging);
        }
        if (frame == 240) host.MouseUp(stage, desk::TMouseButton::mbLeft, 280, 200);
        host.AdvanceSeconds(0.02);
        host.Idle();
        ASSERT_TRUE(host.Errors().empty()) << host.Errors().front();
        ASSERT_TRUE(kittest::MatchesRecomposite(stage)) << "frame " << frame;
    }
    // The run had bounces at the edges and meetings of balls.
    int edges = 0, meetings = 0;
    for (unsigned beep : host.Beeps()) (beep == 0 ? edges : meetings) += 1;
    EXPECT_GT(edges, 5);
    EXPECT_GT(meetings, 0);
}

}  // namespace
