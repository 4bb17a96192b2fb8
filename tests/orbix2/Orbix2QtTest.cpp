// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// ORBIX2 on the Qt host under the offscreen platform: the window, the stage's
// painted pixels, and the mouse on the stage.
#include "QtTestSupport.h"

#include "KitSupport.h"
#include "Orbix2Support.h"

#include <QApplication>
#include <QWidget>

#include <functional>

namespace {

using qttest::WidgetOf;

class Orbix2QtTest : public ::testing::Test {
protected:
    void SetUp() override { orbix2test::CreateProgramForm(app); }

    /// qttest::RunScript on the program's window, with a watchdog of 20 s.
    int RunScript(const std::function<void()>& script) {
        return qttest::RunScript(app, *Untdemo2::Form1, script, 20000);
    }

    [[nodiscard]] static zyn::TZynSpriteBgr& Stage() { return *Untdemo2::Form1->ZynSpriteBgr1; }

    /// Lets the animation run for `ms`, then freezes it and lets the last
    /// repaints reach the screen.
    static void AnimateThenFreeze(int ms) {
        QTest::qWait(ms);
        Stage().BgrRunning = false;
        QTest::qWait(100);
    }

    desk::TQtHost host{qttest::argc, qttest::argv};
    desk::TApplication app{host};
};

QWidget* TopLevelNamed(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) return w;
    return nullptr;
}

TEST_F(Orbix2QtTest, WindowIsCalledOrbix2AndHoldsTheStageAtEightEight) {
    const int rc = RunScript([&] {
        QWidget* window = TopLevelNamed("Orbix2");
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window, WidgetOf(*Untdemo2::Form1));
        EXPECT_EQ(window->pos(), QPoint(7, 103));
        QWidget* stage = nullptr;
        for (QWidget* child : window->findChildren<QWidget*>())
            if (child->geometry() == QRect(8, 8, 400, 400)) stage = child;
        ASSERT_NE(stage, nullptr) << "no 400 x 400 child at (8, 8)";
        EXPECT_EQ(stage, WidgetOf(Stage()));
        EXPECT_EQ(stage->parentWidget(), window);
        // The client area holds the stage with a margin on every side.
        EXPECT_GE(window->width(), 8 + 400 + 5);
        EXPECT_GE(window->height(), 8 + 400 + 5);
    });
    EXPECT_EQ(rc, 0);
}

TEST_F(Orbix2QtTest, StageShowsTheKitsVisiblePicture) {
    const int rc = RunScript([&] {
        AnimateThenFreeze(600);
        QWidget* stage = WidgetOf(Stage());
        ASSERT_NE(stage, nullptr);
        ASSERT_LT(Untdemo2::Form1->ZynSprite3->SprPos->x, 200) << "the Earth has not moved";
        const desk::TBitmap* visible = Stage().Picture().Bitmap();
        ASSERT_NE(visible, nullptr);
        EXPECT_TRUE(kittest::MatchesRecomposite(Stage()));
        const QImage grab = qttest::Grab(*stage);
        ASSERT_EQ(grab.size(), QSize(400, 400));
        EXPECT_EQ(qttest::CountMismatches(grab, *visible, 1), 0);
    });
    EXPECT_EQ(rc, 0);
}

TEST_F(Orbix2QtTest, MouseOnTheStageMovesNothingAndRaisesNothing) {
    qttest::TBoxCloser boxes;
    const int rc = RunScript([&] {
        QWidget* stage = WidgetOf(Stage());
        ASSERT_NE(stage, nullptr);
        QTest::qWait(200);
        // Press on the sun, drag it across the stage and out, release.
        QTest::mousePress(stage, Qt::LeftButton, {}, QPoint(200, 200));
        for (int x = 190; x >= 10; x -= 30) {
            QTest::mouseMove(stage, QPoint(x, 400 - x));
            QTest::qWait(20);
        }
        QTest::mouseRelease(stage, Qt::LeftButton, {}, QPoint(20, 380));
        QTest::mouseClick(stage, Qt::RightButton, {}, QPoint(100, 100));
        AnimateThenFreeze(200);
        zyn::TZynSprite* sun = Untdemo2::Form1->ZynSprite1;
        EXPECT_EQ(sun->SprPos, desk::Point(200, 200));
        EXPECT_FALSE(Stage().BgrDragging);
        EXPECT_EQ(sun->SprIndex, 1);
        EXPECT_EQ(Untdemo2::Form1->ZynSprite2->SprIndex, 2);
        EXPECT_TRUE(kittest::MatchesRecomposite(Stage()));
        EXPECT_EQ(qttest::CountMismatches(qttest::Grab(*stage), *Stage().Picture().Bitmap(), 1), 0);
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(boxes.Shown, 0) << boxes.Text;
}

}  // namespace
