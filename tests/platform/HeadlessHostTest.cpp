// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The application's idle loop and error path through the headless host,
// mouse capture, rendering, sounds and the clocks.
#include "desk/HeadlessHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace desk;

// Each test gets its own host and an application built on it, then drives the pair by hand:
// handlers count or record what reaches them, calls on the host stand in for idle passes, mouse
// input and passing time, and the host's lists of errors, beeps and repaints are compared with
// what was expected. The host is declared first because the application is constructed from it;
// members are destroyed in reverse, so the application goes while its host still exists.
class Headless : public ::testing::Test {
protected:
    THeadlessHost host;
    TApplication app{host};
};

TEST_F(Headless, ApplicationIsCurrentWhileItLives) {
    EXPECT_EQ(Application, &app);
    {
        THeadlessHost other;
        TApplication inner(other);
        // The newest application takes over the global pointer. At the closing brace its
        // destructor must put back the outer one instead of leaving the pointer null or dangling.
        EXPECT_EQ(Application, &inner);
    }
    EXPECT_EQ(Application, &app);
}

TEST_F(Headless, IdlePresetsDoneAndReturnsWhatTheHandlerLeft) {
    EXPECT_TRUE(host.Idle());  // no handler
    bool seen = false;
    app.OnIdle = [&](TObject* sender, bool& done) {
        // Keeps the value `done` had on entry. Since `seen` starts as false, finding it true
        // afterwards proves that Idle set it before the call.
        seen = done;
        EXPECT_EQ(sender, &app);
        done = false;
    };
    EXPECT_FALSE(host.Idle());
    EXPECT_TRUE(seen);
}

TEST_F(Headless, RunStopsWhenAPassLeavesDoneTrue) {
    int passes = 0;
    // The first two passes leave `done` false and keep Run going; the third compares 3 >= 3 and
    // lets it return.
    app.OnIdle = [&](TObject*, bool& done) { done = ++passes >= 3; };
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(passes, 3);
    // Running out of idle work is not termination: Run returns 0 and the flag stays clear.
    EXPECT_FALSE(app.Terminated());
}

TEST_F(Headless, RunLoopsUntilTerminatedAndAdvancesByItsStep) {
    int passes = 0;
    host.RunStepSeconds = 0.5;
    const double start = host.Now();
    app.OnIdle = [&](TObject*, bool& done) {
        done = false;
        if (++passes == 4) app.Terminate(3);
    };
    EXPECT_EQ(app.Run(), 3);
    EXPECT_EQ(passes, 4);
    // Four passes of 0.5 s make 2.0 s, so the pass that calls Terminate still advances the clock.
    // Now() counts in days, hence the conversion and the small tolerance.
    EXPECT_NEAR(desk::DaysToSeconds(host.Now() - start), 2.0, 1e-6);
}

TEST_F(Headless, RunPassLimitEndsAnEndlessLoop) {
    int passes = 0;
    // The handler asks for more on every pass and does not terminate, so this limit is what ends
    // Run, with exit code 0.
    host.RunPassLimit = 10;
    app.OnIdle = [&](TObject*, bool& done) {
        ++passes;
        done = false;
    };
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(passes, 10);
}

TEST_F(Headless, AnErrorInAnIdlePassIsShownAndEndsTheProgramWithOne) {
    int passes = 0;
    app.OnIdle = [&](TObject*, bool& done) {
        ++passes;
        // Set before the throw, so that `done` alone would keep the loop going; a single pass then
        // shows that it was the error that stopped it.
        done = false;
        throw ERangeError();
    };
    EXPECT_EQ(app.Run(), 1);
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(host.Errors(), (std::vector<std::string>{"Range check error"}));
    EXPECT_TRUE(app.Terminated());
    host.Idle(5, 0.1);  // the loops stop at termination
    EXPECT_EQ(passes, 1);
    // Idle returns true although the handler left `done` false before throwing: a pass that fails
    // counts as done.
    EXPECT_TRUE(host.Idle());  // a single pass still runs; its error is recorded again
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(host.Errors().size(), 2u);
    EXPECT_EQ(app.ExitCode(), 1);
}

TEST_F(Headless, ErrorsAfterTheMainFormClosedStillExitWithOne) {
    TForm* form = nullptr;
    app.CreateForm(form);
    form->OnClick = [](TObject*) { throw EInvalidOperation("broken"); };
    // The form is closed before the failing click, so the exit code of 1 has to come from an error
    // raised after the close.
    form->Close();
    host.Click(*form);
    EXPECT_EQ(app.ExitCode(), 1);
    EXPECT_EQ(host.Errors(), (std::vector<std::string>{"broken"}));
}

class TFailingForm : public TForm {
public:
    explicit TFailingForm(TComponent* owner) : TForm(owner) {
        // The handler is set in the constructor because CreateForm has already run OnCreate by the
        // time it returns, too late for a test to attach one.
        OnCreate = [](TObject*) { throw EInvalidOperation("no scene"); };
    }
};

TEST_F(Headless, AnErrorInOnCreateIsShownAndTheLoopDoesNotStart) {
    TFailingForm* form = nullptr;
    app.CreateForm(form);
    // The failed OnCreate does not undo the creation: the pointer is filled in and the form is
    // still the main form.
    EXPECT_EQ(app.MainForm(), form);
    EXPECT_EQ(host.Errors(), (std::vector<std::string>{"no scene"}));
    int passes = 0;
    app.OnIdle = [&](TObject*, bool&) { ++passes; };
    EXPECT_EQ(app.Run(), 1);
    EXPECT_EQ(passes, 0);
}

TEST_F(Headless, RunForAdvancesTheClockInWholeSteps) {
    int passes = 0;
    app.OnIdle = [&](TObject*, bool& done) {
        ++passes;
        done = false;
    };
    const double start = host.Now();
    host.RunFor(2.0, 0.02);
    // 2.0 / 0.02 is 100 steps. Neither step is exact in binary, so the count also shows that
    // rounding neither drops a pass nor adds one.
    EXPECT_EQ(passes, 100);
    EXPECT_NEAR(desk::DaysToSeconds(host.Now() - start), 2.0, 1e-6);
    host.Idle(3, 1.0);
    EXPECT_EQ(passes, 103);
    // With a step of zero the clock would not reach the end time, so the call is refused instead
    // of looping.
    EXPECT_THROW(host.RunFor(1.0, 0.0), std::invalid_argument);
}

TEST_F(Headless, ClockAndSoundsGoThroughTheHost) {
    host.SetTime(0.25);
    EXPECT_DOUBLE_EQ(Time(), 0.25);
    // Time is a fraction of a day: 864 s is a hundredth of 86400 s, which takes 0.25 to 0.26.
    host.AdvanceSeconds(864.0);
    EXPECT_DOUBLE_EQ(Time(), 0.26);
    MessageBeep(MB_ICONASTERISK);
    MessageBeep(0);
    EXPECT_EQ(host.Beeps(), (std::vector<unsigned>{MB_ICONASTERISK, 0}));
    host.ClearRecords();
    EXPECT_TRUE(host.Beeps().empty());
}

// A form with a capturing control at (10, 20) and a plain one at (100, 20).
class Capture : public Headless {
protected:
    // One mouse event as a handler saw it: the control that received it, 'd', 'm' or 'u' for down,
    // move or up, and the position relative to that control. The defaulted comparison lets a test
    // check a whole sequence, order included.
    struct Event {
        TControl* target;
        char kind;
        int x, y;
        friend bool operator==(const Event&, const Event&) = default;
    };
    void SetUp() override {
        app.CreateForm(form);
        form->SetBounds(0, 0, 300, 200);
        capturing = new TImage(form);
        capturing->SetParent(form);
        capturing->SetBounds(10, 20, 50, 50);
        // Apart from its position, this style is what sets the control apart from `plain`.
        capturing->SetControlStyle(csCaptureMouse);
        plain = new TImage(form);
        plain->SetParent(form);
        plain->SetBounds(100, 20, 50, 50);
        // The casts give the list one element type; a mix of TForm* and TImage* could not be
        // deduced.
        for (TControl* c :
             {static_cast<TControl*>(form), static_cast<TControl*>(capturing), static_cast<TControl*>(plain)}) {
            // `c` is captured by value, so each handler keeps its own control after the loop
            // variable is gone.
            c->OnMouseDown = [this, c](TObject*, TMouseButton, TShiftState, Integer x, Integer y) {
                events.push_back({c, 'd', x, y});
            };
            c->OnMouseMove = [this, c](TObject*, TShiftState, Integer x, Integer y) {
                events.push_back({c, 'm', x, y});
            };
            c->OnMouseUp = [this, c](TObject*, TMouseButton, TShiftState, Integer x, Integer y) {
                events.push_back({c, 'u', x, y});
            };
        }
    }
    TForm* form = nullptr;
    TImage* capturing = nullptr;
    TImage* plain = nullptr;
    std::vector<Event> events;
};

TEST_F(Capture, MovesAndReleaseReachTheCapturingControlOutsideItsArea) {
    host.MouseDown(*capturing, TMouseButton::mbLeft, 5, 5);
    EXPECT_EQ(host.Capture(), capturing);
    host.MouseMove(*form, 200, 10);  // form (200, 10) is capturing (190, -10)
    host.MouseMove(*plain, 1, 2);    // plain (1, 2) is form (101, 22): capturing (91, 2)
    // Form (0, 0) lies 10 left of and 20 above the control, so the release arrives as (-10, -20).
    host.MouseUp(*form, TMouseButton::mbLeft, 0, 0);
    EXPECT_EQ(host.Capture(), nullptr);
    host.MouseMove(*form, 7, 7);  // released: the form gets its own moves again
    EXPECT_EQ(events, (std::vector<Event>{{capturing, 'd', 5, 5},
                                          {capturing, 'm', 190, -10},
                                          {capturing, 'm', 91, 2},
                                          {capturing, 'u', -10, -20},
                                          {form, 'm', 7, 7}}));
}

TEST_F(Capture, OnlyTheCapturingButtonsReleaseEndsTheCapture) {
    host.MouseDown(*capturing, TMouseButton::mbLeft, 1, 1);
    // The left button began the capture, so releasing the right one leaves it in place.
    host.MouseUp(*form, TMouseButton::mbRight, 0, 0);
    EXPECT_EQ(host.Capture(), capturing);
    host.MouseUp(*capturing, TMouseButton::mbLeft, 1, 1);
    EXPECT_EQ(host.Capture(), nullptr);
}

TEST_F(Capture, ControlsWithoutTheStyleDoNotCapture) {
    host.MouseDown(*plain, TMouseButton::mbLeft, 1, 1);
    EXPECT_EQ(host.Capture(), nullptr);
    host.MouseMove(*form, 3, 4);
    EXPECT_EQ(events.back(), (Event{form, 'm', 3, 4}));
}

TEST_F(Capture, ADestroyedCaptureIsDropped) {
    host.MouseDown(*capturing, TMouseButton::mbLeft, 1, 1);
    // The control dies while it holds the capture. The host has to forget it, or the next move
    // would go through a dangling pointer.
    delete capturing;
    EXPECT_EQ(host.Capture(), nullptr);
    host.MouseMove(*form, 3, 4);
    EXPECT_EQ(events.back(), (Event{form, 'm', 3, 4}));
}

TEST_F(Capture, HandlerErrorsAreHandledLikeTheRealHost) {
    // Replaces the recording handler from SetUp. The exception must not leave MouseDown; it ends
    // up in the host's error list and sets the exit code.
    plain->OnMouseDown = [](TObject*, TMouseButton, TShiftState, Integer, Integer) { throw EIntOverflow(); };
    host.MouseDown(*plain, TMouseButton::mbLeft, 1, 1);
    EXPECT_EQ(host.Errors(), (std::vector<std::string>{"Integer overflow"}));
    EXPECT_EQ(app.ExitCode(), 1);
}

TEST_F(Capture, RepaintsAreRecordedPerControl) {
    host.ClearRecords();
    capturing->Canvas().SetPixel(2, 3, clRed);
    ASSERT_FALSE(host.Repaints().empty());
    EXPECT_EQ(host.Repaints().back().Control, capturing);
    // Right and bottom are exclusive, so the single pixel (2, 3) gives the area (2, 3) to (3, 4).
    EXPECT_EQ(host.Repaints().back().Area, (TRect{2, 3, 3, 4}));
}

TEST_F(Capture, RenderFormDrawsBackgroundPicturesAndButtons) {
    capturing->Canvas().SetPixel(0, 0, clRed);
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetBounds(200, 100, 30, 20);
    plain->SetVisible(false);
    plain->Canvas().FillRect(TRect{0, 0, 50, 50});
    const TBitmap out = host.RenderForm(*form);
    ASSERT_EQ(out.Width(), form->ClientWidth());
    ASSERT_EQ(out.Height(), form->ClientHeight());
    EXPECT_EQ(out.Canvas().Pixel(0, 0), ColorToRGB(clBtnFace));
    // The control sits at (10, 20), so its pixel (0, 0) lands there on the form; the next one was
    // not painted and shows white.
    EXPECT_EQ(out.Canvas().Pixel(10, 20), clRed);
    EXPECT_EQ(out.Canvas().Pixel(11, 20), clWhite);
    EXPECT_EQ(out.Canvas().Pixel(100, 20), ColorToRGB(clBtnFace));  // hidden
    // The button covers x 200 to 229 and y 100 to 119: this point is in its face, the next check
    // is its corner, on the edge.
    EXPECT_EQ(out.Canvas().Pixel(210, 110), clSilver);
    EXPECT_EQ(out.Canvas().Pixel(200, 100), ColorToRGB(clBtnShadow));
    ASSERT_NE(host.VisiblePicture(*capturing), nullptr);
    EXPECT_EQ(host.VisiblePicture(*capturing)->Canvas().Pixel(0, 0), clRed);
}

TEST(SystemClock, StartsAtATimeOfDayAndNeverRunsBack) {
    TSystemClock clock;
    const double first = clock.Now();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 1.0 + desk::SecondsToDays(1.0));  // at most a moment past a midnight
    double last = first;
    for (int i = 0; i < 1000; ++i) {
        const double now = clock.Now();
        // Equal readings are allowed, since two calls may fall within one tick.
        ASSERT_GE(now, last);
        last = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double elapsed = desk::DaysToSeconds(clock.Now() - first);
    // The lower bound sits 1 ms under the sleep to absorb rounding in the day fractions; the wide
    // upper bound tolerates a busy machine.
    EXPECT_GE(elapsed, 0.019);
    EXPECT_LT(elapsed, 5.0);
}

TEST(SystemClock, TimeWithoutAnApplicationReadsTheSystemClock) {
    // A precondition: with an application alive, Time() would ask its host. That is why this test
    // does not use the fixture.
    ASSERT_EQ(Application, nullptr);
    const double a = Time();
    const double b = Time();
    EXPECT_GE(a, 0.0);
    EXPECT_GE(b, a);
    MessageBeep(0);  // nothing to play it: no effect
}

}  // namespace
