// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// ORBIX3 on the Qt host under the offscreen platform: the window's buttons
// and labels, real clicks on the three buttons, and mouse drags of the comet
// and the rocket on the stage widget.
#include "KitSupport.h"
#include "Orbix3Support.h"
#include "QtTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <vector>

namespace orbix3test {
namespace {

using qttest::WidgetOf;

// Every test creates the form in SetUp and then does its work in a script passed to RunScript,
// whose result must be 0. An ASSERT inside a script returns from the script only, so the checks
// after RunScript still run.
class Orbix3QtTest : public ::testing::Test {
protected:
    void SetUp() override { CreateProgramForm(app); }

    /// qttest::RunScript on the program's window (kept in `window` for the
    /// script), with a watchdog of 30 s.
    int RunScript(const std::function<void()>& script) {
        // The window is looked up when the script starts, not in SetUp, so `window` is null until
        // then and the helpers that use it work only inside a script. The result is what
        // qttest::RunScript returns.
        return qttest::RunScript(
            app, Form(),
            [&] {
                window = WidgetOf(Form());
                script();
            },
            30000);
    }

    [[nodiscard]] static Untdemo3::TForm1& Form() { return *Untdemo3::Form1; }
    [[nodiscard]] static zyn::TZynSpriteBgr& Stage() { return *Form().ZynSpriteBgr1; }

    /// The window's push buttons, from left to right.
    [[nodiscard]] std::vector<QPushButton*> Buttons() const {
        std::vector<QPushButton*> buttons;
        for (QPushButton* b : window->findChildren<QPushButton*>()) buttons.push_back(b);
        // findChildren gives the buttons in the order of the object tree, which says nothing about
        // their place in the window, hence the sort by x.
        std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
        return buttons;
    }
    [[nodiscard]] QPushButton* Button(const QString& text) const {
        // The leftmost button with exactly this text wins; null when there is none.
        for (QPushButton* b : Buttons())
            if (b->text() == text) return b;
        return nullptr;
    }
    void ClickButton(const QString& text) {
        QPushButton* b = Button(text);
        // This leaves ClickButton only: the test is marked as failed, but the calling script goes
        // on with its next line.
        ASSERT_NE(b, nullptr) << text.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
    }

    /// Drags from `from` by (dx, dy) in ten steps on the stage widget, with the
    /// animation running between the steps.
    static void Drag(QPoint from, int dx, int dy) {
        QWidget* stage = WidgetOf(Stage());
        QTest::mousePress(stage, Qt::LeftButton, {}, from);
        for (int i = 1; i <= 10; ++i) {
            // The offset is computed from the start each time, so integer division does not add up
            // errors: for dx = -80 the steps are -8, -16 and so on, and step 10 is exactly (dx,
            // dy), the point of the release.
            QTest::mouseMove(stage, from + QPoint(dx * i / 10, dy * i / 10));
            // Runs the event loop, so frames can fall between the moves; the whole drag takes at
            // least 200 ms.
            QTest::qWait(20);
        }
        QTest::mouseRelease(stage, Qt::LeftButton, {}, from + QPoint(dx, dy));
    }

    // Must stay declared before app, which is built on it and is destroyed before it.
    desk::TQtHost host{qttest::argc, qttest::argv};
    desk::TApplication app{host};
    QWidget* window = nullptr;
};

QPoint At(desk::TPoint p) { return {p.x, p.y}; }

TEST_F(Orbix3QtTest, WindowShowsTheButtonsAndHints) {
    const int rc = RunScript([&] {
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(std::find(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(), window) !=
                    QApplication::topLevelWidgets().end());
        EXPECT_EQ(window->windowTitle(), "Orbix3");
        std::vector<QString> texts;
        for (QPushButton* b : Buttons()) texts.push_back(b->text());
        EXPECT_EQ(texts, (std::vector<QString>{"Restart", "Super Nova", "Rocket"}));
        std::vector<QString> hints;
        for (QLabel* l : window->findChildren<QLabel*>()) hints.push_back(l->text());
        std::sort(hints.begin(), hints.end());
        EXPECT_EQ(hints, (std::vector<QString>{"Check that comet tail is not making Colision sound",
                                               "Tray Drag Comet or Rocket with Mouse (Left Button)"}));
        QWidget* stage = WidgetOf(Stage());
        ASSERT_NE(stage, nullptr);
        EXPECT_EQ(stage->geometry(), QRect(8, 8, 400, 400));
    });
    EXPECT_EQ(rc, 0);
}

TEST_F(Orbix3QtTest, TabGoesSuperNovaRocketRestart) {
    const int rc = RunScript([&] {
        ASSERT_NE(window, nullptr);
        QPushButton* first = Button("Super Nova");
        ASSERT_NE(first, nullptr);
        // The buttons in the focus chain, from "Super Nova" on.
        std::vector<QString> chain;
        // The focus chain is a ring, so the walk ends on coming back to the first button. Widgets
        // that are not push buttons are passed over.
        for (QWidget* w = first->nextInFocusChain(); w && w != first; w = w->nextInFocusChain())
            if (auto* b = qobject_cast<QPushButton*>(w)) chain.push_back(b->text());
        EXPECT_EQ(chain, (std::vector<QString>{"Rocket", "Restart"}));
        // And with the keyboard.
        window->activateWindow();
        // Without an active window focusWidget() would be null and the Tab keys could not be
        // checked.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        first->setFocus(Qt::TabFocusReason);
        QTest::keyClick(first, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), Button("Rocket"));
        // The second Tab goes to whichever widget has the focus now, as a real key press would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), Button("Restart"));
    });
    EXPECT_EQ(rc, 0);
}

TEST_F(Orbix3QtTest, ClickingTheButtonsStartsAndResetsTheSprites) {
    qttest::TBoxCloser boxes;
    const int rc = RunScript([&] {
        ASSERT_NE(window, nullptr);
        QTest::qWait(200);
        ClickButton("Super Nova");
        EXPECT_TRUE(Form().ZynSprite1->SprMoving);
        EXPECT_TRUE(Form().ZynSprite6->SprColliding);
        ClickButton("Rocket");
        EXPECT_TRUE(Form().ZynSprite5->SprMoving);
        EXPECT_TRUE(Form().ZynSprite5->SprHideAfter);
        QTest::qWait(300);
        EXPECT_TRUE(Form().ZynSprite1->SprOnStage);
        EXPECT_TRUE(Form().ZynSprite5->SprOnStage);
        EXPECT_LT(Form().ZynSprite1->SprPos->x, 400);  // flying to the centre
        EXPECT_LT(Form().ZynSprite5->SprPos->x, 400);  // flying to the upper left
        ClickButton("Restart");
        EXPECT_FALSE(Form().ZynSprite1->SprColliding);
        EXPECT_FALSE(Form().ZynSprite6->SprColliding);
        QTest::qWait(100);
        EXPECT_LE(Distance(Form().ZynSprite4->SprPos, desk::Point(200, 67)), 3);  // the Earth starts again
        EXPECT_TRUE(Form().ZynSprite5->SprOnStage);                               // the rocket flies on
        Stage().BgrRunning = false;
        QTest::qWait(100);
        EXPECT_TRUE(kittest::MatchesRecomposite(Stage()));
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(boxes.Shown, 0) << boxes.Text;
}

TEST_F(Orbix3QtTest, DraggedRocketStopsAndStaysWhereItIsDropped) {
    const int rc = RunScript([&] {
        ASSERT_NE(window, nullptr);
        ClickButton("Rocket");
        // The rocket covers 400 pixels in 20 s, so after 1.5 s it is about 30 pixels in from the
        // corner, near (370, 370), with its 32 x 32 picture inside the stage.
        QTest::qWait(1500);
        zyn::TZynSprite& rocket = *Form().ZynSprite5;
        const auto p = VisiblePixel(rocket);
        ASSERT_TRUE(p);
        // There is no wait between finding the pixel, reading the position and the press in Drag,
        // so no frame can move the rocket away in between.
        const desk::TPoint before = rocket.SprPos;
        Drag(At(*p), -80, 40);
        // The sprite moves by the mouse's path, whichever of its pixels was grabbed.
        EXPECT_EQ(rocket.SprPos, desk::Point(before.x - 80, before.y + 40));
        EXPECT_FALSE(rocket.SprMoving);
        EXPECT_FALSE(Stage().BgrDragging);
        // Half a second of frames would carry a rocket still in flight about 10 pixels on.
        QTest::qWait(500);
        EXPECT_TRUE(rocket.SprOnStage);
        EXPECT_EQ(rocket.SprPos, desk::Point(before.x - 80, before.y + 40));
        EXPECT_EQ(rocket.SprIndex, 5);
    });
    EXPECT_EQ(rc, 0);
}

TEST_F(Orbix3QtTest, CometFollowsTheMouseOnTopOfTheOthersAndReturnsToItsOrbit) {
    const int rc = RunScript([&] {
        ASSERT_NE(window, nullptr);
        zyn::TZynSprite& comet = *Form().ZynSprite3;
        // Wait until the comet's head is well inside the stage (lower left).
        for (int i = 0; i < 100 && !(comet.SprPos->y < 380 && comet.SprPos->x < 190); ++i) QTest::qWait(50);
        const desk::TPoint head = comet.SprPos;
        ASSERT_TRUE(comet.HitTest(head));
        QWidget* stage = WidgetOf(Stage());
        QTest::mousePress(stage, Qt::LeftButton, {}, At(head));
        EXPECT_EQ(Stage().BgrPickedSprite, &comet);
        EXPECT_EQ(comet.SprIndex, 6);
        EXPECT_EQ(Form().ZynSprite6->SprIndex, 3);  // the supernova takes its place
        for (int i = 1; i <= 10; ++i) {
            QTest::mouseMove(stage, At(head) + QPoint(6 * i, -10 * i));
            QTest::qWait(20);
        }
        EXPECT_EQ(comet.SprPos, desk::Point(head.x + 60, head.y - 100));
        EXPECT_TRUE(comet.SprMoving) << "its orbit runs on";
        QTest::mouseRelease(stage, Qt::LeftButton, {}, At(head) + QPoint(60, -100));
        EXPECT_EQ(comet.SprIndex, 3);
        EXPECT_EQ(Form().ZynSprite6->SprIndex, 6);
        QTest::qWait(200);
        // Back on its orbit: placed at the orbit's point for its last frame.
        EXPECT_EQ(comet.SprPos, Untdemo3::CometPath(comet.SprLastTime));
    });
    EXPECT_EQ(rc, 0);
}

}  // namespace
}  // namespace orbix3test
