// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The Qt host on the offscreen platform: windows and widgets, painting,
// the idle loop, mouse input, errors, sounds; and one run under Xvfb.
#include "QtTestSupport.h"

#include "desk/Testing.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace desk;
using qttest::WidgetOf;

// Runs a form on the Qt host and compares what the desk controls say with what the Qt widgets
// show, paint and deliver. Most tests arrange the form first and then hand a script to RunScript,
// because the widgets they look up exist once the application is running. Event filters and
// control handlers write paints, idle calls and mouse events into logs, which the tests compare
// with an expected order. Exit codes, standard error and start-up without a display are checked on
// a separate probe program, started through RunProbe.
class QtHostTest : public qttest::QtHostFixture {};

// ---------------------------------------------------------------------------
// Windows and widgets

TEST_F(QtHostTest, FormBecomesWindowWithCaptionPlaceAndDefaultFontAt13Pixels) {
    RunScript([&] {
        QWidget* w = WidgetOf(*form);
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->isWindow());
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowTitle(), "Qt host test");
        EXPECT_EQ(w->pos(), QPoint(30, 40));
        EXPECT_EQ(w->size(), QSize(200, 120));
        EXPECT_EQ(w->font().pixelSize(), 13);
        EXPECT_EQ(w->font().family(), QApplication::font().family());
        EXPECT_EQ(WidgetOf(*form->Ok)->font().pixelSize(), 13);  // the children inherit it
    });
}

/// The next widget after w that the tab key reaches.
QWidget* NextTabStop(QWidget* w) {
    // Steps at least once, so w itself comes back only after a full turn of the chain, which is
    // circular. The chain also holds widgets the tab key skips, such as labels. At least one
    // widget in it must accept tab focus, or the loop would not end.
    do {
        w = w->nextInFocusChain();
    } while ((w->focusPolicy() & Qt::TabFocus) == 0);
    return w;
}

TEST_F(QtHostTest, ChildrenBecomeWidgetsOfTheirClassWithCaptionGeometryAndTabOrder) {
    // Created Ok, Cancel, Third; tabbed Ok, Third, Cancel.
    auto* third = form->Make<TButton>(100, 70, 75, 25);
    // Set before the run and different from the order of creation, so a chain built in creation
    // order would fail the checks below.
    form->Ok->TabOrder = 0;
    form->Cancel->TabOrder = 2;
    third->TabOrder = 1;
    RunScript([&] {
        auto* ok = qobject_cast<QPushButton*>(WidgetOf(*form->Ok));
        auto* cancel = qobject_cast<QPushButton*>(WidgetOf(*form->Cancel));
        auto* label = qobject_cast<QLabel*>(WidgetOf(*form->Label));
        QWidget* image = WidgetOf(*form->Image);
        ASSERT_TRUE(ok && cancel && label && image);
        EXPECT_EQ(ok->text(), "&Ok");  // the ampersand marks the accelerator in both layers
        EXPECT_EQ(ok->geometry(), QRect(100, 8, 75, 25));
        EXPECT_EQ(cancel->geometry(), QRect(100, 40, 75, 25));
        EXPECT_EQ(label->text(), "Speed & Time");
        EXPECT_EQ(label->geometry(), QRect(8, 70, 120, 16));
        EXPECT_EQ(image->geometry(), QRect(8, 8, 63, 47));
        EXPECT_EQ(image->parentWidget(), WidgetOf(*form));
        // Tells Qt that the widget paints all of its area itself, so Qt does not fill the
        // background first.
        EXPECT_TRUE(image->testAttribute(Qt::WA_OpaquePaintEvent));
        EXPECT_EQ(NextTabStop(ok), WidgetOf(*third));
        EXPECT_EQ(NextTabStop(WidgetOf(*third)), cancel);
        // The chain closes: after the last button the tab key is back at the first.
        EXPECT_EQ(NextTabStop(cancel), ok);
    });
}

struct TFitCase {
    const char* name;
    int clientWidth, clientHeight;
    // Bounds given to the image, the one child left visible in the test.
    QRect image;
    // Size the form's widget must have, which is the client area without the window frame.
    QSize expected;
};
// Found by GoogleTest through the argument's namespace; without it a failure would print the bytes
// of the struct.
void PrintTo(const TFitCase& c, std::ostream* os) { *os << c.name; }

class QtHostFitTest : public qttest::QtHostFixture, public ::testing::WithParamInterface<TFitCase> {};

TEST_P(QtHostFitTest, ClientAreaHoldsEveryVisibleChildWithItsMargin) {
    const TFitCase& c = GetParam();
    form->SetClientWidth(c.clientWidth);
    form->SetClientHeight(c.clientHeight);
    form->Image->SetBounds(c.image.x(), c.image.y(), c.image.width(), c.image.height());
    form->Ok->SetVisible(false);  // hidden children do not count
    form->Cancel->SetVisible(false);
    form->Label->SetVisible(false);
    RunScript([&] { EXPECT_EQ(WidgetOf(*form)->size(), c.expected); });
}

// In these cases the client area must hold the image plus its left offset again on the right and
// its top offset again at the bottom. For the image at (8, 12) of 400 x 100 that is 8 + 400 + 8 =
// 416 by 12 + 100 + 12 = 124. Each side is judged alone: a stored width of 500 stays, while a
// height of 50 grows to 416.
INSTANTIATE_TEST_SUITE_P(
    Cases, QtHostFitTest,
    ::testing::Values(TFitCase{"StoredClientHoldsChildren", 300, 200, QRect(8, 8, 64, 48), QSize(300, 200)},
                      TFitCase{"ChildBeyondGrowsByItsMargins", 100, 50, QRect(8, 12, 400, 100), QSize(416, 124)},
                      TFitCase{"OnlyTheTooSmallSideGrows", 500, 50, QRect(8, 8, 400, 400), QSize(500, 416)},
                      // Orbix2's stored window: client 415 x 413, a 400 x 400 stage at (8, 8).
                      TFitCase{"StoredDemoForm", 415, 413, QRect(8, 8, 400, 400), QSize(416, 416)}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(QtHostTest, WidgetsFollowControlChangesWhileRunning) {
    RunScript([&] {
        QWidget* window = WidgetOf(*form);
        form->SetCaption("Renamed");
        EXPECT_EQ(window->windowTitle(), "Renamed");
        form->Ok->SetCaption("Go");
        EXPECT_EQ(qobject_cast<QPushButton*>(WidgetOf(*form->Ok))->text(), "Go");
        auto* label = qobject_cast<QLabel*>(WidgetOf(*form->Label));
        form->Label->SetCaption("A&&B");
        // A doubled ampersand in a caption stands for one ampersand on the screen.
        EXPECT_EQ(label->text(), "A&B");
        // A short text leaves the stored size as it is; the long one below widens the label to its
        // size hint.
        EXPECT_EQ(label->size(), QSize(120, 16));
        form->Label->SetCaption("A caption much longer than the label's stored width");
        EXPECT_EQ(label->width(), label->sizeHint().width()) << "a label is as wide as its text";
        form->Ok->SetBounds(110, 10, 60, 20);
        EXPECT_EQ(WidgetOf(*form->Ok)->geometry(), QRect(110, 10, 60, 20));
        form->Cancel->SetVisible(false);
        EXPECT_FALSE(WidgetOf(*form->Cancel)->isVisible());
        // Replaces the whole style, so csOpaque is gone and the widget must lose its opaque
        // attribute as well.
        form->Image->SetControlStyle(csCaptureMouse);
        EXPECT_FALSE(WidgetOf(*form->Image)->testAttribute(Qt::WA_OpaquePaintEvent));
        form->Image->SetBounds(8, 8, 300, 47);  // past the client area: the window grows
        // The image now needs 8 + 300 + 8 = 316 pixels of width. Its height of 47 still fits, so
        // the window stays 120 high.
        EXPECT_EQ(window->size(), QSize(316, 120));
        // Form bounds include the frame while the size of a Qt widget does not. Adding the frame
        // here leaves a client area of 400 x 300.
        form->SetBounds(50, 60, 400 + TForm::FrameWidth, 300 + TForm::FrameHeight);
        EXPECT_EQ(window->pos(), QPoint(50, 60));
        EXPECT_EQ(window->size(), QSize(400, 300));
    });
}

TEST_F(QtHostTest, ControlsAndFormsCreatedWhileRunningGetWidgetsLazily) {
    RunScript([&] {
        auto* late = form->Make<TButton>(8, 90, 60, 20);
        late->SetCaption("Late");
        auto* windowless = form->Make<TGraphicControl>(0, 0, 10, 10);  // paints nothing, as a sprite
        TForm* second = nullptr;
        app.CreateForm(second);
        second->SetCaption("Second");
        second->SetBounds(300, 40, 120 + TForm::FrameWidth, 80 + TForm::FrameHeight);
        // The script has to let the loop turn before it can expect widgets. They must then carry
        // the captions and bounds that were set above.
        ASSERT_TRUE(QTest::qWaitFor([&] { return WidgetOf(*late) && WidgetOf(*second); }));
        auto* button = qobject_cast<QPushButton*>(WidgetOf(*late));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), "Late");
        EXPECT_EQ(button->geometry(), QRect(8, 90, 60, 20));
        EXPECT_TRUE(button->isVisible());
        // Checked after the wait, when the host has had the chance to make a widget; a null result
        // earlier would prove nothing.
        EXPECT_EQ(WidgetOf(*windowless), nullptr);
        EXPECT_EQ(WidgetOf(*second)->windowTitle(), "Second");
        EXPECT_TRUE(WidgetOf(*second)->isVisible());
        EXPECT_EQ(WidgetOf(*second)->size(), QSize(120, 80));
    });
}

TEST_F(QtHostTest, DestroyedControlsTakeTheirWidgetsAlong) {
    RunScript([&] {
        // A QPointer turns null when its widget is destroyed, so the test can ask about the widget
        // without touching freed memory.
        const QPointer<QWidget> ok = WidgetOf(*form->Ok);
        const QPointer<QWidget> image = WidgetOf(*form->Image);
        delete form->Ok;
        form->Ok = nullptr;
        // Outside a handler the widget is gone as soon as the control is; the image deleted within
        // a click below is given time, as its widget may outlive the dispatch.
        EXPECT_TRUE(ok.isNull());
        // Destroyed from a handler, inside the host's dispatch.
        form->Cancel->OnClick = [&](TObject*) {
            delete form->Image;
            form->Image = nullptr;
        };
        QTest::mouseClick(WidgetOf(*form->Cancel), Qt::LeftButton);
        EXPECT_EQ(form->Image, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return image.isNull(); }));
    });
}

TEST_F(QtHostTest, ClosingTheMainWindowEndsRunWithZero) {
    TForm* second = nullptr;
    // The fixture's form was created first and is the main one; closing this second form must not
    // end the run.
    app.CreateForm(second);
    second->SetCaption("Second");
    qttest::TBoxCloser closer;
    // Queued now and run by the message loop, because RunGuarded does not return until the
    // application ends.
    QTimer::singleShot(0, [&] {
        WidgetOf(*second)->close();  // another form only hides
        EXPECT_FALSE(second->Visible());
        EXPECT_FALSE(WidgetOf(*second)->isVisible());
        EXPECT_FALSE(app.Terminated());
        WidgetOf(*form)->close();
    });
    EXPECT_EQ(RunGuarded(), 0);
    EXPECT_TRUE(app.Terminated());
    // No error box came up, so the zero above stands for a plain end.
    EXPECT_EQ(closer.Shown, 0);
}

// ---------------------------------------------------------------------------
// Painting

/// Records the regions of the paint events a widget gets.
class TPaintLog : public QObject {
public:
    // The log is not owned by the widget. Qt removes the filter when either of them is destroyed,
    // so a log may live on a test's stack.
    explicit TPaintLog(QWidget& w) { w.installEventFilter(this); }
    std::vector<QRegion> Regions;
    // Qt may deliver several changes in one paint event or spread them over more. The sum of the
    // regions does not depend on that.
    [[nodiscard]] QRegion Union() const {
        QRegion all;
        for (const QRegion& r : Regions) all += r;
        return all;
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) Regions.push_back(static_cast<QPaintEvent*>(e)->region());
        // False lets the event go on to the widget; true would swallow the paint and leave the
        // screen stale.
        return false;
    }
};

class QtHostPaintTest : public qttest::QtHostFixture, public ::testing::WithParamInterface<TPixelFormat> {
protected:
    void SetUp() override {
        // Must come before the base SetUp: the form's bitmap is expected in this format, as the
        // test asserts first.
        SetDisplayFormat(GetParam());
        QtHostFixture::SetUp();
    }
    // The format applies to the whole process, so it is put back to 32 bits for the tests that
    // follow.
    void TearDown() override { SetDisplayFormat(TPixelFormat::pf32bit); }
};

TEST_P(QtHostPaintTest, ScreenShowsBitmapPixelsAndOnlyChangedAreasRepaint) {
    RunScript([&] {
        QWidget* w = WidgetOf(*form->Image);
        const TBitmap& bitmap = *form->Image->Picture().Bitmap();
        ASSERT_EQ(bitmap.PixelFormat(), GetParam());
        TPaintLog paints(*w);
        ASSERT_TRUE(QTest::qWaitFor([&] { return qttest::CountMismatches(qttest::Grab(*w), bitmap, 1) == 0; }))
            << "the window does not show the bitmap";
        // Late paints from start-up get time to arrive and are then forgotten, so that the log
        // holds just what the drawing below causes.
        QTest::qWait(20);
        paints.Regions.clear();

        TCanvas& canvas = form->Image->Canvas();
        canvas.Brush.Color = clRed;
        canvas.FillRect(Rect(10, 5, 20, 9));
        canvas.SetPixel(40, 30, clBlue);
        canvas.Brush.Color = clYellow;
        canvas.FillRect(Rect(55, 40, 70, 60));  // reaches past the bitmap
        ASSERT_TRUE(QTest::qWaitFor([&] { return !paints.Regions.empty(); }));
        // The first paint event may not be the last one; this collects the rest before the regions
        // are added up.
        QTest::qWait(20);
        // Rect takes right and bottom edges, QRegion a width and a height: Rect(10, 5, 20, 9)
        // becomes 10 x 4. The last fill is cut at the image's 63 x 47, which leaves 63 - 55 = 8 by
        // 47 - 40 = 7. A full repaint would fail here.
        EXPECT_EQ(paints.Union(), QRegion(10, 5, 10, 4) + QRegion(40, 30, 1, 1) + QRegion(55, 40, 8, 7));
        EXPECT_EQ(qttest::CountMismatches(qttest::Grab(*w), bitmap, 1), 0);
    });
}

INSTANTIATE_TEST_SUITE_P(Formats, QtHostPaintTest, ::testing::Values(TPixelFormat::pf32bit, TPixelFormat::pf16bit),
                         [](const auto& p) {
                             // GoogleTest accepts letters, digits and underscores in these names,
                             // hence the plain words.
                             return std::string(p.param == TPixelFormat::pf32bit ? "Bits32" : "Bits16");
                         });

TEST_F(QtHostTest, OpaqueImageFillsWhatItsPictureDoesNotCover) {
    // The picture is smaller than the 63 x 47 image, so a strip to its right and one below it
    // remain for the widget to fill.
    form->Image->Picture().SetGraphic(std::make_unique<TBitmap>(20, 10));
    form->Image->Canvas().Brush.Color = clNavy;
    form->Image->Canvas().FillRect(Rect(0, 0, 20, 10));
    RunScript([&] {
        QWidget* w = WidgetOf(*form->Image);
        // The mask drops the alpha byte; 0x000080 is navy as red, green and blue.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (qttest::Grab(*w).pixel(5, 5) & 0xFFFFFF) == 0x000080; }));
        const QRgb background = w->palette().window().color().rgb() & 0xFFFFFF;
        const QImage grab = qttest::Grab(*w);
        // The three points lie right of the 20 x 10 picture, below it, and in the very last corner
        // of the image.
        EXPECT_EQ(grab.pixel(30, 5) & 0xFFFFFF, background);
        EXPECT_EQ(grab.pixel(5, 30) & 0xFFFFFF, background);
        EXPECT_EQ(grab.pixel(62, 46) & 0xFFFFFF, background);
    });
}

// ---------------------------------------------------------------------------
// Idle time

/// What happened, in order: 'I' an idle call, 'P' a paint of the image.
class TSequence : public QObject {
public:
    explicit TSequence(QWidget& w) { w.installEventFilter(this); }
    // The filter adds the paints and the test's idle handler adds the calls. One shared string
    // keeps the order between the two.
    std::string Events;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) Events += 'P';
        return false;
    }
};

TEST_F(QtHostTest, IdleRunsContinuouslyWithARepaintBetweenCallsWhileDoneIsFalse) {
    std::unique_ptr<TSequence> sequence;
    int calls = 0;
    app.OnIdle = [&](TObject*, bool& done) {
        // Made in the first idle call, since the image has no widget before the application runs.
        if (!sequence) sequence = std::make_unique<TSequence>(*WidgetOf(*form->Image));
        sequence->Events += 'I';
        // Each call changes a pixel, so each one calls for a repaint. The width of 63 is odd, so
        // the colour differs when a column comes round again: call 0 paints column 0 lime, call 63
        // paints it red.
        form->Image->Canvas().SetPixel(calls % 63, 0, calls % 2 ? clRed : clLime);  // one frame
        if (++calls == 500) app.Terminate(0);
        done = false;
    };
    EXPECT_EQ(RunGuarded(), 0);  // nothing but the idle calls ends the loop
    // Exactly 500: no idle call may follow the one that terminated the application.
    ASSERT_EQ(calls, 500);
    const std::string& s = sequence->Events;
    // Several calls may run before the window first paints. From the first paint on, two calls in
    // a row would mean a frame that was not shown.
    const std::size_t firstPaint = s.find('P');
    ASSERT_NE(firstPaint, std::string::npos);
    EXPECT_EQ(s.find("II", firstPaint), std::string::npos) << "a frame was not shown before the next one: " << s;
}

TEST_F(QtHostTest, IdleSleepsWhileDoneStaysTrueUntilTheNextEvent) {
    int calls = 0;
    bool more = false;
    app.OnIdle = [&](TObject*, bool& done) {
        ++calls;
        if (more) done = false;
    };
    RunScript([&] {
        QTest::qWait(100);  // start-up events settle
        const int settled = calls;
        EXPECT_GE(settled, 1);
        QTest::qWait(300);
        // With done left true the loop must wait for events instead of calling idle again and
        // again.
        EXPECT_EQ(calls, settled) << "idle called while nothing happened";

        // An event without any effect of its own is enough to wake the loop, and exactly one idle
        // call must follow it.
        QCoreApplication::postEvent(WidgetOf(*form), new QEvent(QEvent::User));
        ASSERT_TRUE(QTest::qWaitFor([&] { return calls == settled + 1; }));
        QTest::qWait(100);
        EXPECT_EQ(calls, settled + 1);

        // The point lies on the bare form, away from its children. A click consists of several
        // events, so more than one call is allowed here.
        QTest::mouseClick(WidgetOf(*form)->windowHandle(), Qt::LeftButton, {}, QPoint(190, 110));
        ASSERT_TRUE(QTest::qWaitFor([&] { return calls > settled + 1; }));

        more = true;  // takes effect with the next call, which needs an event
        const int before = calls;
        QTest::qWait(100);
        EXPECT_EQ(calls, before);
        QCoreApplication::postEvent(WidgetOf(*form), new QEvent(QEvent::User));
        // One event starts the handler again, and from then on its own done = false keeps the
        // calls coming. A hundred calls cannot be put down to the single event.
        EXPECT_TRUE(QTest::qWaitFor([&] { return calls > before + 100; }));
    });
}

// ---------------------------------------------------------------------------
// Frame pacing (ZYN_FRAME_PACING, read when the host starts)

/// ZYN_FRAME_PACING at a value (unset for null) while it lives.
class TPacingVariable {
public:
    // Null unsets the variable instead of leaving it alone, so a value inherited from the
    // environment cannot reach the host.
    explicit TPacingVariable(const char* value) {
        if (value != nullptr)
            qputenv("ZYN_FRAME_PACING", value);
        else
            qunsetenv("ZYN_FRAME_PACING");
    }
    ~TPacingVariable() { qunsetenv("ZYN_FRAME_PACING"); }
    // The destructor of a copy would unset the variable while the original still relies on it.
    TPacingVariable(const TPacingVariable&) = delete;
    TPacingVariable& operator=(const TPacingVariable&) = delete;
};

/// The test form on a host started with ZYN_FRAME_PACING at a value, and an
/// idle handler that draws a frame and asks for more on every call.
class TPacedProgram {
public:
    // Members are built in the order of their declaration: the variable, the host, then the
    // application. The form can be created only after all three.
    explicit TPacedProgram(const char* value) : variable_(value) {
        app.CreateForm(form);
        // The handler keeps a pointer to this object, so the object must stay where it is. The
        // uncopyable variable_ member sees to that.
        app.OnIdle = [this](TObject*, bool& done) {
            if (!sequence) sequence = std::make_unique<TSequence>(*WidgetOf(*form->Image));
            sequence->Events += 'I';
            form->Image->Canvas().SetPixel(calls % 63, 0, calls % 2 ? clRed : clLime);
            ++calls;
            done = false;
        };
    }
    /// Idle calls during `ms` milliseconds of the message loop.
    int CallsWithin(int ms) {
        // Call it from a script: qWait keeps events moving, and with them the idle passes that are
        // counted.
        const int before = calls;
        QTest::qWait(ms);
        return calls - before;
    }
    /// One refresh of the screen the form's window is on.
    [[nodiscard]] std::chrono::nanoseconds Refresh() const {
        // At 60 Hz this is 1e9 / 60, rounded to 16,666,667 ns. The tests compare it for equality
        // with the host's interval, so both must round alike. The form needs its widget by now.
        return std::chrono::nanoseconds{std::llround(1e9 / WidgetOf(*form)->screen()->refreshRate())};
    }

private:
    TPacingVariable variable_;  // before the host, which reads it

public:
    TQtHost host{qttest::argc, qttest::argv};
    TApplication app{host};
    qttest::TTestForm* form = nullptr;
    int calls = 0;
    std::unique_ptr<TSequence> sequence;
};

TEST(QtHostPacing, DisplayPacingStartsOnePassPerRefreshAndShowsEveryFrame) {
    TPacedProgram p("display");
    // The pacing is settled once the host is constructed, before the application runs.
    EXPECT_EQ(p.host.FramePacing(), TFramePacing::Display);
    qttest::RunScript(p.app, *p.form, [&] {
        EXPECT_EQ(p.host.PassInterval(), p.Refresh());
        const double perSecond = 1e9 / static_cast<double>(p.Refresh().count());
        // Bounds far apart: the count shows the timer's pace, not the speed.
        const int calls = p.CallsWithin(1000);
        // At 60 Hz up to 90 passes are let through in the second, which an unpaced loop would
        // exceed.
        EXPECT_LE(calls, 1.5 * perSecond) << "more passes than refreshes";
        EXPECT_GE(calls, 5) << "the animation stalled";
    });
    // The log is made by the first idle call, so null here means that idle did not run at all.
    ASSERT_TRUE(p.sequence);
    const std::string& s = p.sequence->Events;
    EXPECT_EQ(s.find("II", s.find('P')), std::string::npos) << "a frame was not shown before the next one: " << s;
}

TEST(QtHostPacing, WithNoWindowShownPassesGoOnAtTenASecond) {
    TPacedProgram p("display");
    qttest::RunScript(p.app, *p.form, [&] {
        QWidget* window = WidgetOf(*p.form);
        // Hides the Qt window directly, without going through the form's own Visible property.
        window->hide();
        EXPECT_EQ(p.host.PassInterval(), std::chrono::milliseconds(100));
        // Longer than one interval of 100 ms, so a pass timed at the old pace is not counted
        // below.
        QTest::qWait(150);  // the pass scheduled before the window went
        const int hidden = p.CallsWithin(1000);
        // At 100 ms apart about ten passes fit into the second; the bounds leave room for a busy
        // machine.
        EXPECT_LE(hidden, 12);
        EXPECT_GE(hidden, 3) << "frames must go on while hidden";

        window->showMinimized();
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); }));
        // A minimized window is paced like a hidden one, although Qt still counts it as visible.
        EXPECT_EQ(p.host.PassInterval(), std::chrono::milliseconds(100));

        window->showNormal();
        // The screen's pace comes back with the window, so the test waits until the window is
        // really exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_EQ(p.host.PassInterval(), p.Refresh());
    });
}

TEST(QtHostPacing, WithoutTheVariableTheLoopStaysContinuousAlsoWhileHidden) {
    TPacedProgram p(nullptr);
    EXPECT_EQ(p.host.FramePacing(), TFramePacing::Continuous);
    qttest::RunScript(p.app, *p.form, [&] {
        // Zero means no waiting between passes.
        EXPECT_EQ(p.host.PassInterval(), std::chrono::nanoseconds(0));
        const double perSecond = 1e9 / static_cast<double>(p.Refresh().count());
        // At 60 Hz this asks for more than 120 passes in the second, out of reach for a loop tied
        // to the screen.
        EXPECT_GT(p.CallsWithin(1000), 2 * perSecond) << "passes were paced";
        WidgetOf(*p.form)->hide();
        EXPECT_EQ(p.host.PassInterval(), std::chrono::nanoseconds(0));
        EXPECT_GT(p.CallsWithin(500), 20) << "passes were slowed while hidden";
    });
}

TEST(QtHostPacing, UnknownValueIsReportedAndTheLoopStaysContinuous) {
    // Qt takes a plain function as its message handler, so the lambda below cannot capture; a
    // static is reachable without that. It outlives the test body and is therefore cleared first.
    static std::string warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings += text.toStdString() + "\n"; });
    {
        // The inner block destroys the program before the old handler returns, so the messages of
        // its whole life are collected.
        TPacedProgram p("vsync");
        EXPECT_EQ(p.host.FramePacing(), TFramePacing::Continuous);
        EXPECT_EQ(p.host.PassInterval(), std::chrono::nanoseconds(0));
    }
    qInstallMessageHandler(previous);
    EXPECT_NE(warnings.find("ZYN_FRAME_PACING=vsync is not a known frame pacing; the one value is \"display\""),
              std::string::npos)
        << warnings;
    EXPECT_NE(warnings.find("Idle passes run continuously."), std::string::npos) << warnings;
}

// ---------------------------------------------------------------------------
// Mouse

struct TMouseRecord {
    char target;  // 'i'mage or 'f'orm
    char kind;    // 'D'own, 'M'ove, 'U'p
    // Moves carry a fixed mbLeft here, because OnMouseMove names no button. What was held is found
    // in the shift state.
    TMouseButton button;
    int x, y;
    // Lets a whole log be compared with an expected list in one check.
    friend bool operator==(const TMouseRecord&, const TMouseRecord&) = default;
};

void PrintTo(const TMouseRecord& r, std::ostream* os) {
    *os << r.target << r.kind << static_cast<int>(r.button) << '(' << r.x << ',' << r.y << ')';
}

constexpr TMouseButton kLeft = TMouseButton::mbLeft;

class QtHostMouseTest : public qttest::QtHostFixture {
protected:
    void SetUp() override {
        QtHostFixture::SetUp();
        Record(*form->Image, 'i');
        Record(*form, 'f');
        form->Image->OnClick = [this](TObject*) { ++imageClicks; };
    }
    // The target letter is captured by value, because the parameter is gone by the time a handler
    // runs.
    void Record(TControl& c, char target) {
        c.OnMouseDown = [this, target](TObject*, TMouseButton b, TShiftState s, Integer x, Integer y) {
            log.push_back({target, 'D', b, x, y});
            shifts.push_back(s);
        };
        c.OnMouseMove = [this, target](TObject*, TShiftState s, Integer x, Integer y) {
            log.push_back({target, 'M', kLeft, x, y});
            shifts.push_back(s);
        };
        c.OnMouseUp = [this, target](TObject*, TMouseButton b, TShiftState s, Integer x, Integer y) {
            log.push_back({target, 'U', b, x, y});
            shifts.push_back(s);
        };
    }
    // Events go to the native window, so Qt itself picks the widget under the pointer and honours
    // a mouse grab. Sent to a widget, they would skip that choice.
    QWindow* Window() { return WidgetOf(*form)->windowHandle(); }
    /// Moves there with no button held and forgets what that delivered.
    void MoveTo(QPoint p) {
        // Qt puts a move before a press at a new place. With the pointer already there, the log of
        // a test starts with the press.
        QTest::mouseMove(Window(), p);
        log.clear();
        shifts.clear();
    }
    std::vector<TMouseRecord> log;
    // Filled in step with log: entry n holds the shift state of event n.
    std::vector<TShiftState> shifts;
    int imageClicks = 0;
};

// The image sits at (8, 8) of the window and is 63 x 47.
TEST_F(QtHostMouseTest, PressMoveReleaseArriveInImageCoordinatesAlsoOutsideWhileCaptured) {
    RunScript([&] {
        MoveTo(QPoint(18, 20));
        QTest::mousePress(Window(), Qt::LeftButton, {}, QPoint(18, 20));
        // In image coordinates this is 150 - 8 = 142 and 100 - 8 = 92, well past its 63 x 47.
        QTest::mouseMove(Window(), QPoint(150, 100));  // over the form, outside the image
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, QPoint(150, 100));
        const std::vector<TMouseRecord> expected{
            {'i', 'D', kLeft, 10, 12}, {'i', 'M', kLeft, 142, 92}, {'i', 'U', kLeft, 142, 92}};
        EXPECT_EQ(log, expected);
        ASSERT_EQ(shifts.size(), 3u);
        // Masked, so that other flags in the shift state do not matter.
        EXPECT_EQ(shifts[0] & ssLeft, ssLeft);  // held during the press and the move ...
        EXPECT_EQ(shifts[1] & ssLeft, ssLeft);
        EXPECT_EQ(shifts[2] & ssLeft, 0);  // ... released at the release
    });
}

TEST_F(QtHostMouseTest, WithoutCaptureStyleWhatHappensOutsideGoesToWhatIsUnderThePointer) {
    // Replaces the style and so leaves out csCaptureMouse; a press on the image no longer keeps
    // the mouse for it.
    form->Image->SetControlStyle(csOpaque);
    RunScript([&] {
        MoveTo(QPoint(18, 20));
        QTest::mousePress(Window(), Qt::LeftButton, {}, QPoint(18, 20));
        QTest::mouseMove(Window(), QPoint(150, 100));
        QTest::mouseMove(Window(), QPoint(20, 22));
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, QPoint(150, 100));
        // The form gets its own coordinates, so (150, 100) stays as it is, while the image
        // subtracts its (8, 8).
        const std::vector<TMouseRecord> expected{{'i', 'D', kLeft, 10, 12},
                                                 {'f', 'M', kLeft, 150, 100},
                                                 {'i', 'M', kLeft, 12, 14},
                                                 {'f', 'M', kLeft, 150, 100},  // Qt moves there first
                                                 {'f', 'U', kLeft, 150, 100}};
        EXPECT_EQ(log, expected);
        // The release went to the form, so press and release do not add up to a click on the
        // image.
        EXPECT_EQ(imageClicks, 0);
    });
}

TEST_F(QtHostMouseTest, EveryButtonArrivesAsItself) {
    const struct {
        Qt::MouseButton qt;
        TMouseButton desk;
        // The one button flag that must be set in the shift state of the press.
        TShiftState held;
    } cases[] = {{Qt::LeftButton, TMouseButton::mbLeft, ssLeft},
                 {Qt::RightButton, TMouseButton::mbRight, ssRight},
                 {Qt::MiddleButton, TMouseButton::mbMiddle, ssMiddle}};
    RunScript([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(static_cast<int>(c.desk));
            MoveTo(QPoint(30, 30));
            QTest::mousePress(Window(), c.qt, {}, QPoint(30, 30));
            QTest::mouseRelease(Window(), c.qt, {}, QPoint(30, 30));
            const std::vector<TMouseRecord> expected{{'i', 'D', c.desk, 22, 22}, {'i', 'U', c.desk, 22, 22}};
            EXPECT_EQ(log, expected);
            ASSERT_EQ(shifts.size(), 2u);
            // All three button flags are kept by the mask, so a second button reported as held
            // would fail too.
            EXPECT_EQ(shifts[0] & (ssLeft | ssRight | ssMiddle), c.held);
        }
    });
}

TEST_F(QtHostMouseTest, PlainMovesArriveAndPositionsAreFloored) {
    RunScript([&] {
        MoveTo(QPoint(150, 100));
        QTest::mouseMove(Window(), QPoint(20, 30));
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), (TMouseRecord{'i', 'M', kLeft, 12, 22}));

        // Fractional logical positions (device pixels at a ratio above 1) map
        // to the pixel they fall in, also left of and above the control.
        QWidget* w = WidgetOf(*form->Image);
        log.clear();
        const auto send = [&](QEvent::Type type, QPointF p, Qt::MouseButtons held) {
            // Built by hand because QTest's mouse calls take whole pixels. The event goes straight
            // to the image, so the positions are already relative to it.
            QMouseEvent e(type, p, w->mapToGlobal(p), Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(w, &e);
        };
        send(QEvent::MouseButtonPress, QPointF(10.75, 12.5), Qt::LeftButton);
        send(QEvent::MouseMove, QPointF(-0.5, 3.25), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, QPointF(-0.5, -2.75), Qt::NoButton);
        // Rounding goes down, not toward zero: -0.5 becomes -1 and -2.75 becomes -3. Cutting off
        // the fraction would give 0 and -2, so a point just left of the image would count as
        // inside it.
        const std::vector<TMouseRecord> expected{
            {'i', 'D', kLeft, 10, 12}, {'i', 'M', kLeft, -1, 3}, {'i', 'U', kLeft, -1, -3}};
        EXPECT_EQ(log, expected);
    });
}

TEST_F(QtHostMouseTest, ClicksReachButtonsAndImages) {
    int okClicks = 0;
    form->Ok->OnClick = [&](TObject*) { ++okClicks; };
    RunScript([&] {
        QTest::mouseClick(WidgetOf(*form->Ok), Qt::LeftButton);
        EXPECT_EQ(okClicks, 1);
        QTest::mouseClick(WidgetOf(*form->Ok), Qt::RightButton);
        // Still one: the right button does not set off OnClick.
        EXPECT_EQ(okClicks, 1);

        QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(20, 20));
        EXPECT_EQ(imageClicks, 1);
        QTest::mouseClick(Window(), Qt::RightButton, {}, QPoint(20, 20));
        EXPECT_EQ(imageClicks, 1);
        // Pressed on the image, released elsewhere: no click.
        QTest::mousePress(Window(), Qt::LeftButton, {}, QPoint(20, 20));
        QTest::mouseMove(Window(), QPoint(150, 100));
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, QPoint(150, 100));
        EXPECT_EQ(imageClicks, 1);
    });
}

// ---------------------------------------------------------------------------
// Errors

struct TErrorCase {
    const char* name;
    // Installs the code that throws. That code adds one to calls each time it runs, so the test
    // can see a repeat.
    std::function<void(qttest::TTestForm&, TApplication&, int& calls)> arrange;
    bool click;  // the error comes from a click on Ok
    // Expected both in the error box and on standard error.
    const char* text;
};
void PrintTo(const TErrorCase& c, std::ostream* os) { *os << c.name; }

class QtHostErrorTest : public qttest::QtHostFixture, public ::testing::WithParamInterface<TErrorCase> {};

TEST_P(QtHostErrorTest, EscapingErrorIsShownOnceAndRunReturnsOne) {
    const TErrorCase& c = GetParam();
    int calls = 0;
    c.arrange(*form, app, calls);
    qttest::TBoxCloser closer;
    // The click has to happen inside the running loop, so it is queued before the loop starts.
    if (c.click) QTimer::singleShot(0, [&] { QTest::mouseClick(WidgetOf(*form->Ok), Qt::LeftButton); });
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunGuarded(), 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(closer.Shown, 1);
    EXPECT_EQ(closer.Text, c.text);
    // The part before the colon is left open here; QtHostErrorLine checks the program's name.
    EXPECT_NE(err.find(std::string(": ") + c.text + "\n"), std::string::npos) << "standard error: " << err;
    EXPECT_EQ(closer.Title, "Qt host test");
    // Events still move while the box is open. An idle pass or a handler run in that time could
    // fail again and bring up box after box.
    EXPECT_EQ(calls, 1) << "the failing code ran again while the error was shown";
}

INSTANTIATE_TEST_SUITE_P(Cases, QtHostErrorTest,
                         ::testing::Values(TErrorCase{"IdleThrowsDeskError",
                                                      [](qttest::TTestForm&, TApplication& app, int& calls) {
                                                          app.OnIdle = [&calls](TObject*, bool& done) {
                                                              ++calls;
                                                              // Asks for another pass right before throwing, the
                                                              // hardest case for the check that the handler runs
                                                              // once.
                                                              done = false;
                                                              throw ERangeError();
                                                          };
                                                      },
                                                      false, "Range check error"},
                                           TErrorCase{"IdleThrowsSomethingElse",
                                                      [](qttest::TTestForm&, TApplication& app, int& calls) {
                                                          app.OnIdle = [&calls](TObject*, bool&) {
                                                              ++calls;
                                                              // An int carries no message and is no
                                                              // std::exception, so the general text has to do.
                                                              throw 42;
                                                          };
                                                      },
                                                      false, "Unknown error"},
                                           TErrorCase{"ClickHandlerThrows",
                                                      [](qttest::TTestForm& form, TApplication&, int& calls) {
                                                          form.Ok->OnClick = [&calls](TObject*) {
                                                              ++calls;
                                                              throw std::runtime_error("Boom in a handler");
                                                          };
                                                      },
                                                      true, "Boom in a handler"}),
                         [](const auto& p) { return std::string(p.param.name); });

class TFailingForm : public qttest::TTestForm {
public:
    // The handler is in place when the constructor ends, early enough for CreateForm to run it.
    explicit TFailingForm(TComponent* owner) : TTestForm(owner) {
        OnCreate = [](TObject*) { throw EInvalidOperation("Early"); };
    }
};

TEST(QtHostStart, ErrorInOnCreateIsShownAndRunReturnsOneWithoutShowingWindows) {
    TQtHost host(qttest::argc, qttest::argv);
    TApplication app(host);
    qttest::TBoxCloser closer;
    TFailingForm* form = nullptr;
    app.CreateForm(form);  // before the loop runs
    // The box came up during CreateForm, before Run was called.
    EXPECT_EQ(closer.Shown, 1);
    EXPECT_EQ(closer.Text, "Early");
    // The earlier error decides the result: Run returns 1 and makes no widget for the form.
    EXPECT_EQ(app.Run(), 1);
    EXPECT_EQ(WidgetOf(*form), nullptr);
}

// ---------------------------------------------------------------------------
// Child processes: sounds, and the window under Xvfb

struct TRun {
    // Stays -1 after a timeout or a crash, which no check here takes for an expected exit code.
    int exitCode = -1;
    QString out, err;
};

TRun RunProbe(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    TRun r;
    if (!p.waitForFinished(30000)) {
        p.kill();
        // Waits for the killed process to be gone before p is destroyed.
        p.waitForFinished();
        r.err = "timed out";
        return r;
    }
    // QProcess gives a meaningful exit code only after a normal exit.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

TEST(QtHostSound, BothSoundsPlayQuietlyWithoutASoundDeviceOrDaemon) {
    // This machine has neither; the program must not complain about it.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without this, a sound server named in the tester's environment could be used after all.
    env.remove("PULSE_SERVER");
    const TRun r = RunProbe(QT_HOST_PROBE, {"beep"}, env);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err.toStdString(), "");
}

// A program whose host started the toolkit names itself, as its file name,
// on the error line it writes to standard error beside the box.
TEST(QtHostErrorLine, StartsWithTheProgramsName) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const TRun r = RunProbe(QT_HOST_PROBE, {"fail"}, env);
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    // Compared line by line: the error must fill a line of its own, while other messages may stand
    // beside it.
    const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(u"qt_host_probe: Range check error")) << r.err.toStdString();
}

// Without a display the program says so in one line and how to get one, and
// ends with exit code 1 instead of Qt's abort; likewise when the display named
// cannot be reached (after Qt's own warnings about it).
TEST(QtHostDisplay, WithoutADisplayTheProgramSaysHowToGetOneAndEnds) {
    struct Case {
        const char* display;  // null: DISPLAY unset
        // How the last line must start; the advice that follows is checked separately.
        const char* says;
    };
    const Case cases[] = {
        {nullptr, "qt_host_probe: no display to open a window on (DISPLAY is not set)"},
        {":987654", "qt_host_probe: cannot open a window on the display :987654"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display ? c.display : "unset");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Any of these could give Qt another way to start, such as the offscreen platform the
        // tests may run under, and the failure would not come about.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(name);
        if (c.display) env.insert("DISPLAY", c.display);
        const TRun r = RunProbe(QT_HOST_PROBE, {"beep"}, env);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        const QStringList lines = r.err.split(u'\n', Qt::SkipEmptyParts);
        // Asserted, because last() needs a line to return.
        ASSERT_FALSE(lines.isEmpty());
        if (!c.display) {
            EXPECT_EQ(lines.size(), 1) << r.err.toStdString();
        }
        EXPECT_TRUE(lines.last().startsWith(QString::fromUtf8(c.says))) << r.err.toStdString();
        EXPECT_TRUE(lines.last().contains(u"set DISPLAY") && lines.last().contains(u"xvfb-run -a"))
            << r.err.toStdString();
    }
}

TEST(QtHostXvfb, WindowShowsTheImagePixelsOnARealXServer) {
    // Empty when the tool is not installed; the test is then skipped, not failed.
    const QString xvfbRun = QStandardPaths::findExecutable("xvfb-run");
    if (xvfbRun.isEmpty()) GTEST_SKIP() << "needs xvfb-run";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Takes the place of an offscreen setting inherited from the tests, so the probe really talks
    // to the X server.
    env.insert("QT_QPA_PLATFORM", "xcb");
    // With -a xvfb-run looks for a free display number, so parallel runs do not collide. It passes
    // on the probe's exit code, which is zero when the pixels match.
    const TRun r = RunProbe(xvfbRun, {"-a", "-s", "-screen 0 640x480x24", QT_HOST_PROBE, "show"}, env);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
}

}  // namespace
