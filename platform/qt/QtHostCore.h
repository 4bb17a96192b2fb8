// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Inside the Qt host: the core that holds all of the host's state (TQtHost
// owns one), and the widgets that show the controls. The core's work is one
// concern per file:
//   QtStartup.cpp  starting the toolkit, or ending the program without a display
//   QtLoop.cpp     the application loop: dispatch, idle calls, waiting, errors
//   QtPacing.cpp   display pacing of the idle passes
//   QtWindows.cpp  a window per form and a widget per control, kept in step
//   QtPaint.cpp    repaint requests, the image widget's paint, the X11 wait
//   QtInput.cpp    mouse events, clicks and close requests to the controls
//   QtWidgets.cpp  the widget classes below
#pragma once

#include "QtSound.h"
#include "desk/QtHost.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace desk::qt {

class THostCore;

/// A label caption as shown: "&x" marks an accelerator, "&&" stands for "&".
[[nodiscard]] QString LabelText(const std::string& caption);

/// The widget showing a control, or null when it has none (yet).
[[nodiscard]] QWidget* WidgetOf(const TControl& control);

/// Starts the toolkit with the program's arguments and sets `programName`
/// from them; without a display, ends the program with a message first.
[[nodiscard]] std::unique_ptr<QApplication> StartApplication(int& argc, char** argv, std::string& programName);

/// The pacing that ZYN_FRAME_PACING asks for; a value it does not know is
/// reported, and the loop stays continuous.
[[nodiscard]] TFramePacing PacingFromEnvironment();

enum class TWidgetKind : std::uint8_t { Form, Container, Image, Label, Button };
enum class TMouseKind : std::uint8_t { Press, DoublePress, Move, Release };

/// What every widget showing a control keeps: the control (null once it has
/// been destroyed) and whether a left press on it awaits its release.
struct TControlLink : THostLink {
    TControlLink(TControl& c, TWidgetKind k) : control(&c), kind(k) {}
    /// The widget this link is part of.
    [[nodiscard]] virtual QWidget& Widget() = 0;
    TControl* control;
    TWidgetKind kind;
    bool leftPressed = false;
};

/// A widget of class Base that shows a control and hands its mouse events to
/// the host. Events are accepted and never passed on to the parent widget, so
/// each reaches only the control it happened on.
template <class Base>
class TLinkedWidget : public Base, public TControlLink {
public:
    TLinkedWidget(THostCore& core, TControl& shown, TWidgetKind widgetKind, QWidget* parent)
        : Base(parent), TControlLink(shown, widgetKind), core_(core) {
        this->setMouseTracking(true);
        this->setAttribute(Qt::WA_NoMousePropagation);
    }
    [[nodiscard]] QWidget& Widget() override { return *this; }

protected:
    void mousePressEvent(QMouseEvent* e) override { Forward(*e, TMouseKind::Press); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { Forward(*e, TMouseKind::DoublePress); }
    void mouseMoveEvent(QMouseEvent* e) override { Forward(*e, TMouseKind::Move); }
    void mouseReleaseEvent(QMouseEvent* e) override { Forward(*e, TMouseKind::Release); }
    void Forward(const QMouseEvent& e, TMouseKind what);

    THostCore& core_;
};

/// A form's top-level window; its client area holds the child widgets.
class TFormWidget final : public TLinkedWidget<QWidget> {
public:
    TFormWidget(THostCore& core, TForm& form);

protected:
    void closeEvent(QCloseEvent* e) override;
};

/// A windowed control other than a button: a plain area holding children.
class TContainerWidget final : public TLinkedWidget<QWidget> {
public:
    TContainerWidget(THostCore& core, TWinControl& shown, QWidget* parent)
        : TLinkedWidget(core, shown, TWidgetKind::Container, parent) {}
};

/// An image control: paints the changed areas of its picture straight from
/// the bitmap's pixels.
class TImageWidget final : public TLinkedWidget<QWidget> {
public:
    TImageWidget(THostCore& core, TImage& image, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    /// The bitmap's pixels as an image, rebuilt only when the bitmap's
    /// storage, size or format changes (the image refers to the pixels).
    const QImage& Frame(const TBitmap& bitmap);
    QImage frame_;
    const std::byte* frameBits_ = nullptr;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    TPixelFormat frameFormat_ = TPixelFormat::pf32bit;
};

class TLabelWidget final : public TLinkedWidget<QLabel> {
public:
    TLabelWidget(THostCore& core, TLabel& label, QWidget* parent);
};

/// A push button: Qt handles it as usual, and the control sees the mouse
/// events after the button has.
class TButtonWidget final : public TLinkedWidget<QPushButton> {
public:
    TButtonWidget(THostCore& core, TButton& button, QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
};

/// Restarts the idle calls on the next input or posted user event.
class TWakeFilter final : public QObject {
public:
    explicit TWakeFilter(THostCore& core) : core_(core) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    THostCore& core_;
};

/// The host's state and work, one object per TQtHost. The host's files keep
/// no state besides it: QtWindows.cpp has two link markers without data, and
/// QtStartup.cpp points Qt's message handler at the start-up in progress.
class THostCore {
public:
    THostCore(int& argc, char** argv);
    ~THostCore();

    int Run(TApplication& app);
    void ControlChanged(TControl& control, TControlChange what, const TRect& area);
    void ControlDestroyed(TControl& control);
    void ShowError(const std::string& text);
    void Beep(unsigned type) { sound_.Play(type); }
    IClock& Clock() { return clock_; }

    /// Runs code of the application from a Qt handler: nothing escapes; an
    /// error goes to the application's handler, which shows it and ends the
    /// program. Does nothing once the application has terminated.
    template <class F>
    void Dispatch(F&& f) noexcept;

    void Mouse(QWidget& widget, TControlLink& link, const QMouseEvent& e, TMouseKind kind);
    /// Hands a mouse event outside `from` to the control under the pointer.
    void Redirect(QWidget& from, TMouseKind kind, TMouseButton button, TShiftState shift, int x, int y);
    void ButtonClicked(TControlLink& link);
    void CloseRequested(TControlLink& link, QCloseEvent& e);
    void Wake();
    [[nodiscard]] bool Waiting() const { return waiting_; }
    [[nodiscard]] TFramePacing FramePacing() const { return pacing_; }
    [[nodiscard]] std::chrono::nanoseconds PassInterval() const;
    /// An image widget has painted `at` (its coordinates) among the areas
    /// of this paint; the window is flushed after it.
    void ImagePainted(QWidget& widget, QPoint at);

private:
    using TClock = std::chrono::steady_clock;

    // --- the loop (QtLoop.cpp)
    void IdleTick();
    /// Waiting for an event (Done stayed true) or not; the wake filter is
    /// installed only while waiting.
    void SetWaiting(bool waiting);
    /// Inside an idle call, an event loop about to process events: starts
    /// the timer of the idle calls inside that loop.
    void ArmNested();
    void Fail(const std::exception* e) noexcept;
    void CheckTerminated();

    // --- pacing (QtPacing.cpp)
    /// With display pacing: starts the idle timer for the next pass.
    void PaceNextPass(TClock::time_point passStart);
    [[nodiscard]] bool AnyFormShown() const;

    // --- windows and widgets (QtWindows.cpp)
    void RealiseAll(TApplication& app);
    void RealiseForm(TForm& form);
    void RealiseChildren(TWinControl& parent, QWidget& parentWidget);
    QWidget* CreateWidget(TControl& control, QWidget& parentWidget);
    void Queue(TControl& control);
    void FlushPending();
    void ApplyBounds(TControl& control, QWidget& w);
    void ApplyParent(TControl& control, QWidget& w);
    void ApplyText(TControl& control, QWidget& w);
    void PlaceForm(TForm& form, QWidget& w);
    void GrowToFit(TControl& child);
    void ApplyTabOrder(TWinControl& parent);
    void Unlink(QWidget& w);

    // --- painting (QtPaint.cpp)
    void Repaint(QWidget& w, const TRect& area);
    /// X11, at the first repaint request of a continuous pass whose frame
    /// took long (kSyncAfter): waits for the X server to be done with the
    /// last image painted (ImagePainted).
    void SyncBackingStore();

    // Declared first: the toolkit outlives everything below.
    std::unique_ptr<QApplication> qapp_;
    std::string programName_ = "the program";  // in messages on standard error
    TSystemClock clock_;
    TSoundPlayer sound_;
    QObject anchor_;  // context of queued calls

    // The loop
    QTimer idleTimer_;
    QTimer nestedTimer_;  // idle calls inside a modal loop of an idle call
    TWakeFilter wakeFilter_{*this};
    TApplication* app_ = nullptr;
    QEventLoop* loop_ = nullptr;
    bool running_ = false;
    bool waiting_ = false;  // Done stayed true: no idle calls until an event
    int idleDepth_ = 0;     // idle calls in progress (2: one inside a modal loop)
    int suspended_ = 0;     // error boxes open
    int depth_ = 0;         // dispatches in progress

    // Pacing
    TFramePacing pacing_ = TFramePacing::Continuous;
    bool paced_ = false;             // the last pass was paced: nextPass_ holds
    TClock::time_point nextPass_{};  // when the next paced pass is due

    // Painting
    bool syncBackingStore_ = false;   // X11: SyncBackingStore is wanted
    bool syncAtRepaint_ = false;      // in a pass, before its first repaint request
    TClock::time_point passStart_{};  // when that pass began
    QPointer<QWidget> lastPainted_;   // the image widget painted last, and
    QPoint lastPaintedAt_;            // a point of the area it painted

    // Windows and widgets
    bool flushScheduled_ = false;
    std::vector<TControl*> pending_;  // controls waiting for their widgets
    std::vector<TForm*> forms_;       // forms with a window
};

template <class F>
void THostCore::Dispatch(F&& f) noexcept {
    if (app_ == nullptr || app_->Terminated()) return;
    ++depth_;
    try {
        f();
    } catch (const std::exception& e) {
        Fail(&e);
    } catch (...) {
        Fail(nullptr);
    }
    --depth_;
    CheckTerminated();
}

template <class Base>
void TLinkedWidget<Base>::Forward(const QMouseEvent& e, TMouseKind what) {
    core_.Mouse(*this, *this, e, what);
}

}  // namespace desk::qt
