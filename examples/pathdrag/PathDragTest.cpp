// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The PathDrag example on the headless host: the bead runs round its track,
// follows the pointer along it while held, wherever the pointer goes, and
// runs on from where it was let go.
#define ZYN_EXAMPLE_NO_MAIN
#include "PathDrag.cpp"

#include <desk/HeadlessHost.h>

#include <gtest/gtest.h>

namespace {

class PathDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        PathDrag::Form1 = nullptr;
        app.CreateForm(PathDrag::Form1);
        ASSERT_NE(PathDrag::Form1, nullptr);
        host.Idle();
        ASSERT_TRUE(host.Errors().empty()) << host.Errors().front();
    }

    desk::TPoint BeadAt() const { return PathDrag::Form1->Bead->SprPos; }

    desk::THeadlessHost host;
    desk::TApplication app{host};
};

TEST_F(PathDragTest, TheBeadRunsRoundItsTrack) {
    EXPECT_EQ(BeadAt(), desk::Point(270, 100));  // at the right end
    host.RunFor(2.0, 0.02);                      // a quarter turn
    EXPECT_EQ(BeadAt(), desk::Point(150, 170));
    EXPECT_EQ(host.VisiblePicture(*PathDrag::Form1->Stage)->Canvas().Pixel(150, 170), desk::clRed);
}

// Wherever the pointer goes while the button is held, the bead stays on the
// track, at the track's point in the pointer's direction from the centre.
TEST_F(PathDragTest, WhileHeldTheBeadFollowsThePointerAlongTheTrack) {
    zyn::TZynSpriteBgr& stage = *PathDrag::Form1->Stage;
    host.MouseDown(stage, desk::TMouseButton::mbLeft, 270, 100);
    const struct {
        int x, y;
        desk::TPoint bead;
    } cases[] = {
        {150, 5, desk::Point(150, 30)},     // above the centre, outside the track: its top
        {150, 150, desk::Point(150, 170)},  // below, inside: its bottom
        {10, 100, desk::Point(30, 100)},    // far left: its left end
        {299, 199, PathDrag::OnTrack(std::atan2(99.0 / 70, 149.0 / 120))},
    };
    for (const auto& c : cases) {
        host.MouseMove(stage, c.x, c.y);
        host.AdvanceSeconds(0.5);  // time passes; a held bead does not run
        host.Idle();
        EXPECT_EQ(BeadAt(), c.bead) << "pointer at " << c.x << ", " << c.y;
    }
    ASSERT_TRUE(host.Errors().empty()) << host.Errors().front();
}

TEST_F(PathDragTest, LetGoItRunsOnFromThere) {
    zyn::TZynSpriteBgr& stage = *PathDrag::Form1->Stage;
    host.MouseDown(stage, desk::TMouseButton::mbLeft, 270, 100);
    host.MouseMove(stage, 20, 100);
    host.AdvanceSeconds(0.02);
    host.Idle();
    host.MouseUp(stage, desk::TMouseButton::mbLeft, 20, 100);
    host.RunFor(2.0, 0.02);  // a quarter turn on from the left end: the top
    EXPECT_EQ(BeadAt(), desk::Point(150, 30));
}

TEST_F(PathDragTest, APressBesideTheBeadHoldsNothing) {
    zyn::TZynSpriteBgr& stage = *PathDrag::Form1->Stage;
    host.MouseDown(stage, desk::TMouseButton::mbLeft, 150, 100);  // the centre
    host.MouseMove(stage, 150, 5);
    host.RunFor(2.0, 0.02);
    host.MouseUp(stage, desk::TMouseButton::mbLeft, 150, 5);
    EXPECT_EQ(BeadAt(), desk::Point(150, 170));  // ran on as if untouched
}

}  // namespace
