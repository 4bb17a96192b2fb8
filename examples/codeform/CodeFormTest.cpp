// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The CodeForm example on the headless host: the red block's run, a drag of
// the green block into its way with the sound of the meeting, and the pause
// button.
#define ZYN_EXAMPLE_NO_MAIN
#include "CodeForm.cpp"

#include <desk/HeadlessHost.h>

#include <gtest/gtest.h>

namespace {

class CodeFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        CodeForm::Form1 = nullptr;
        CodeForm::Touching = false;
        app.CreateForm(CodeForm::Form1);
        ASSERT_NE(CodeForm::Form1, nullptr);
        host.Idle();  // the first frame: the stage collects its sprites
        ASSERT_TRUE(host.Errors().empty()) << host.Errors().front();
    }

    desk::THeadlessHost host;
    desk::TApplication app{host};
};

TEST_F(CodeFormTest, TheFormHoldsWhatItsConstructorMade) {
    const CodeForm::TForm1& form = *CodeForm::Form1;
    EXPECT_EQ(form.Caption(), "A form built in code");
    EXPECT_EQ(form.ClientWidth(), 300);
    EXPECT_EQ(form.FindComponent("Stage"), form.Stage);
    EXPECT_EQ(form.Stage->BgrSpriteCount, 2);
    EXPECT_EQ(form.Stage->Width(), 280);
    EXPECT_EQ(form.Green->SprPos, desk::Point(140, 135));
    // The background as drawn: a checkerboard of navy and teal.
    const desk::TBitmap& visible = *host.VisiblePicture(*form.Stage);
    EXPECT_EQ(visible.Canvas().Pixel(5, 5), desk::clTeal);
    EXPECT_EQ(visible.Canvas().Pixel(15, 5), desk::clNavy);
}

TEST_F(CodeFormTest, TheRedBlockRunsToAndFro) {
    host.RunFor(3.0, 0.02);
    EXPECT_EQ(CodeForm::Form1->Red->SprPos, desk::Point(250, 85));  // one way in three seconds
    host.RunFor(1.5, 0.02);
    EXPECT_EQ(CodeForm::Form1->Red->SprPos, desk::Point(140, 85));  // half-way back
    EXPECT_EQ(host.VisiblePicture(*CodeForm::Form1->Stage)->Canvas().Pixel(140, 85), desk::clRed);
}

TEST_F(CodeFormTest, TheGreenBlockDraggedIntoTheWayBeepsOncePerMeeting) {
    zyn::TZynSpriteBgr& stage = *CodeForm::Form1->Stage;
    host.MouseDown(stage, desk::TMouseButton::mbLeft, 140, 135);
    for (int y = 130; y >= 85; y -= 5) {
        host.MouseMove(stage, 140, y);
        host.AdvanceSeconds(0.02);
        host.Idle();
    }
    host.MouseUp(stage, desk::TMouseButton::mbLeft, 140, 85);
    EXPECT_EQ(CodeForm::Form1->Green->SprPos, desk::Point(140, 85));
    host.RunFor(6.0, 0.02);  // the red block passes through it twice
    ASSERT_TRUE(host.Errors().empty()) << host.Errors().front();
    EXPECT_EQ(host.Beeps(), (std::vector<unsigned>{desk::MB_ICONASTERISK, desk::MB_ICONASTERISK}));
}

TEST_F(CodeFormTest, ThePauseButtonStopsAndResumesTheAnimation) {
    host.RunFor(1.0, 0.02);
    host.Click(*CodeForm::Form1->Pause);
    const desk::TPoint paused = CodeForm::Form1->Red->SprPos;
    EXPECT_EQ(CodeForm::Form1->Pause->Caption(), "Go on");
    host.RunFor(1.0, 0.02);
    EXPECT_EQ(CodeForm::Form1->Red->SprPos, paused);
    host.Click(*CodeForm::Form1->Pause);
    host.RunFor(0.1, 0.02);
    EXPECT_NE(CodeForm::Form1->Red->SprPos, paused);
    EXPECT_EQ(CodeForm::Form1->Pause->Caption(), "Pause");
}

}  // namespace
