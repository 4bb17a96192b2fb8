// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The TwoStages example on the headless host: each stage lists the sprites of
// its own panel and draws them, both from the same idle passes, and a drag on
// one stage leaves the other running.
#define ZYN_EXAMPLE_NO_MAIN
#include "TwoStages.cpp"

#include <desk/HeadlessHost.h>

#include <gtest/gtest.h>

namespace {

class TwoStagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        TwoStages::Form1 = nullptr;
        app.CreateForm(TwoStages::Form1);
        ASSERT_NE(TwoStages::Form1, nullptr);
        host.Idle();
        ASSERT_TRUE(host.Errors().empty()) << host.Errors().front();
    }

    desk::TColor At(zyn::TZynSpriteBgr& stage, desk::TPoint p) {
        return host.VisiblePicture(stage)->Canvas().Pixel(p.x, p.y);
    }

    desk::THeadlessHost host;
    desk::TApplication app{host};
};

TEST_F(TwoStagesTest, EachStageListsTheSpritesOfItsOwnPanel) {
    const TwoStages::TForm1& form = *TwoStages::Form1;
    ASSERT_EQ(form.LeftStage->BgrSpriteCount, 1);
    EXPECT_EQ(form.LeftStage->BgrSprites[1], form.Ball);
    ASSERT_EQ(form.RightStage->BgrSpriteCount, 2);
    EXPECT_EQ(form.RightStage->BgrSprites[1], form.Planet);
    EXPECT_EQ(form.RightStage->BgrSprites[2], form.Moon);
    EXPECT_EQ(form.Moon->SprBgr, form.RightStage);
}

TEST_F(TwoStagesTest, BothStagesAnimateFromTheSameIdlePasses) {
    TwoStages::TForm1& form = *TwoStages::Form1;
    host.RunFor(0.6, 0.02);  // the top of the ball's bounce, the moon a tenth of the way round
    EXPECT_EQ(form.Ball->SprPos, desk::Point(100, 20));
    EXPECT_EQ(At(*form.LeftStage, form.Ball->SprPos), desk::clYellow);
    EXPECT_EQ(At(*form.LeftStage, desk::Point(100, 160)), desk::clMaroon);  // where it started
    host.RunFor(1.9, 0.02);                                                 // half-way round: left of the planet
    EXPECT_EQ(form.Moon->SprPos, desk::Point(30, 90));
    EXPECT_EQ(At(*form.RightStage, form.Moon->SprPos), desk::clSilver);
    EXPECT_EQ(At(*form.RightStage, desk::Point(100, 90)), desk::clAqua);
}

TEST_F(TwoStagesTest, ADragOnOneStageLeavesTheOtherRunning) {
    TwoStages::TForm1& form = *TwoStages::Form1;
    zyn::TZynSpriteBgr& right = *form.RightStage;
    const desk::TPoint moon = form.Moon->SprPos;
    host.MouseDown(right, desk::TMouseButton::mbLeft, moon.x, moon.y);
    host.MouseMove(right, 180, 20);
    host.AdvanceSeconds(0.6);
    host.Idle();
    EXPECT_TRUE(form.Moon->SprDragging);
    EXPECT_EQ(form.Moon->SprPos, desk::Point(180, 20));
    EXPECT_EQ(form.Ball->SprPos, desk::Point(100, 20));
    host.MouseUp(right, desk::TMouseButton::mbLeft, 180, 20);
    host.AdvanceSeconds(0.02);
    host.Idle();
    EXPECT_FALSE(form.Moon->SprDragging);
    EXPECT_EQ(form.Moon->SprPos, TwoStages::MoonPath(host.Now()));  // back on its orbit
    ASSERT_TRUE(host.Errors().empty()) << host.Errors().front();
}

}  // namespace
