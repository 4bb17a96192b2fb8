// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The sprite kit on the Qt host under the offscreen platform: a collision
// procedure shows a real modal message box in the middle of a frame.
#include "QtTestSupport.h"

#include "KitSupport.h"
#include "zyn/ZynSpBg.h"
#include "zyn/ZynSprt.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <memory>

namespace {

/// A 160 x 120 stage at (8, 8) and three 16 x 16 sprites A, B and R.
class TStageForm : public desk::TForm {
public:
    explicit TStageForm(desk::TComponent* owner) : TForm(owner) {
        SetCaption("Kit on Qt");
        // The extra 180 x 140 leaves 12 pixels to the right of the stage and below it: 8 + 160 =
        // 168 and 8 + 120 = 128.
        SetBounds(30, 40, 180 + FrameWidth, 140 + FrameHeight);
        Stage = new zyn::TZynSpriteBgr(this);  // owned by the form
        Stage->SetParent(this);
        Stage->SetBounds(8, 8, 160, 120);
        Stage->Picture().SetGraphic(std::make_unique<desk::TBitmap>(kittest::Background(160, 120)));
        for (const char* name : {"A", "B", "R"}) {
            auto* s = new zyn::TZynSprite(this);  // owned by the form
            s->SetParent(this);
            s->Name = name;
            s->SetSprSpriteBitmap(kittest::Figure(16, 16));
        }
    }
    // Looks a sprite up by the Name set in the constructor. Pass only "A", "B" or "R": the cast
    // result is dereferenced without a null check.
    [[nodiscard]] zyn::TZynSprite& Spr(const char* name) const {
        return *dynamic_cast<zyn::TZynSprite*>(FindComponent(name));
    }
    zyn::TZynSpriteBgr* Stage;
};

// Shared between the test body and the two free functions below, which have no captures to carry
// it.
struct TModal {
    TStageForm* form = nullptr;
    bool shown = false;
    bool open = false;
    int pathCalls = 0;
    int pathCallsWhileOpen = 0;
    int programCallsWhileOpen = 0;
};
TModal modal;

desk::TPoint StandAtForty(double) {
    ++modal.pathCalls;
    if (modal.open) ++modal.pathCallsWhileOpen;
    return {40, 40};
}

void ShowBoxOnce(zyn::TZynSprite*, double) {
    // The flag is set before the box opens, so a further collision call returns at once, even
    // while exec() is still running.
    if (std::exchange(modal.shown, true)) return;
    QMessageBox box(QMessageBox::Information, "Kit on Qt", "Contact", QMessageBox::Ok,
                    desk::TQtHost::WidgetOf(*modal.form));
    // Must be armed before exec(), which blocks; its nested event loop fires the timer and closes
    // the box after 300 ms.
    QTimer::singleShot(300, &box, [&box] { box.done(0); });
    modal.open = true;
    box.exec();
    modal.open = false;
}

TEST(QtKitTest, ModalBoxFromACollisionKeepsTheProgramsIdleWorkAndNoNestedFrameRuns) {
    desk::TQtHost host{qttest::argc, qttest::argv};
    desk::TApplication app{host};
    // The state is global, so counts and flags from an earlier run in the same process must be
    // cleared.
    modal = TModal{};
    int programCalls = 0;
    app.OnIdle = [&](desk::TObject*, bool&) {
        ++programCalls;
        if (modal.open && QApplication::activeModalWidget()) ++modal.programCallsWhileOpen;
    };
    TStageForm* form = nullptr;
    app.CreateForm(form);
    ASSERT_NE(form, nullptr);
    // Must be set before a collision can occur, since ShowBoxOnce dereferences it.
    modal.form = form;
    zyn::TZynSprite& a = form->Spr("A");
    zyn::TZynSprite& b = form->Spr("B");
    zyn::TZynSprite& rocket = form->Spr("R");
    a.SprColliding = b.SprColliding = true;
    a.SprPathFunc = StandAtForty;
    a.StartTimed(-1);
    // B is offset from A's fixed (40, 40) by 10 and 5, both less than 16, so the two figures'
    // rectangles overlap.
    b.ShowAt({50, 45});
    b.SprOnCollision = ShowBoxOnce;
    rocket.MoveLinear({10, 100}, {150, 100}, 0.8);

    const int rc = qttest::RunScript(app, *form, [&] {
        // shown turns true before the box opens, so only shown together with !open means that it
        // has closed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return modal.shown && !modal.open; }, 5000));
        const int callsAfterBox = modal.pathCalls;
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return rocket.SprPos->x == 150 && modal.pathCalls > callsAfterBox + 5; }, 5000))
            << "the animation goes on after the box";
        // The animation is halted and events get 100 ms to drain, so that the pixel comparisons
        // below work on a still picture.
        form->Stage->BgrRunning = false;
        QTest::qWait(100);
        EXPECT_TRUE(kittest::MatchesRecomposite(*form->Stage));
        const desk::TBitmap* visible = form->Stage->Picture().Bitmap();
        ASSERT_NE(visible, nullptr);
        EXPECT_EQ(qttest::CountMismatches(qttest::Grab(*desk::TQtHost::WidgetOf(*form->Stage)), *visible, 1), 0);
    });
    EXPECT_EQ(rc, 0);
    EXPECT_GT(modal.programCallsWhileOpen, 0) << "the program's idle handler runs while the box is open";
    EXPECT_EQ(modal.pathCallsWhileOpen, 0) << "no frame of the stage inside its own frame";
    // Calls counted while the box is open are also in programCalls, so strictly greater means the
    // handler ran outside the box too.
    EXPECT_GT(programCalls, modal.programCallsWhileOpen);
}

}  // namespace
