// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
#include "desk/QtHost.h"

#include "QtHostCore.h"

#include <QAbstractEventDispatcher>
#include <QBackingStore>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QMessageBox>
#include <QPalette>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace desk {

namespace qt {

namespace {

// The links of a control besides its widget's (TControlLink): one waiting
// for its widget, and one that never gets one (windowless controls that paint
// nothing, such as sprites).
struct TStateLink final : THostLink {};
TStateLink pendingLink;
TStateLink noWidgetLink;

QWidget* WidgetOf(const TControl& control) {
    auto* link = dynamic_cast<TControlLink*>(control.HostLink);
    return link != nullptr ? &link->Widget() : nullptr;
}

// The link of a control shown by w (a linked widget), or that it has none.
THostLink* LinkFor(QWidget* w) {
    if (w == nullptr) return &noWidgetLink;
    return dynamic_cast<TControlLink*>(w);
}

int NonNegative(int v) { return std::max(v, 0); }

int Clamp16(double v) {
    return static_cast<int>(std::clamp(std::floor(v), double{INT16_MIN}, double{INT16_MAX}));
}

std::optional<TMouseButton> MapButton(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return TMouseButton::mbLeft;
        case Qt::RightButton: return TMouseButton::mbRight;
        case Qt::MiddleButton: return TMouseButton::mbMiddle;
        default: return std::nullopt;
    }
}

TShiftState ShiftOf(const QMouseEvent& e) {
    TShiftState s = 0;
    const Qt::KeyboardModifiers m = e.modifiers();
    const Qt::MouseButtons b = e.buttons();
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::AltModifier) s |= ssAlt;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    if (b & Qt::LeftButton) s |= ssLeft;
    if (b & Qt::RightButton) s |= ssRight;
    if (b & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

/// The area (control coordinates) as a widget rectangle: normalised,
/// (0, 0, 0, 0) meaning all of it.
QRect RepaintRect(const TRect& a, const QWidget& w) {
    if (a == TRect{}) return w.rect();
    const TRect n = NormalisedRect(a);
    return QRect(n.left, n.top, n.right - n.left, n.bottom - n.top) & w.rect();
}

/// Puts a child widget at its control's place. A label is at least as large
/// as its text, as the desktop's self-sizing labels are.
void Place(const TControl& control, QWidget& w) {
    QRect r(control.Left(), control.Top(), NonNegative(control.Width()), NonNegative(control.Height()));
    if (qobject_cast<QLabel*>(&w) != nullptr) r.setSize(r.size().expandedTo(w.sizeHint()));
    w.setGeometry(r);
}

void ApplyFont(const TForm& form, QWidget& w) {
    QFont font = QApplication::font();
    if (!form.Font.Name.empty() && form.Font.Name != "System")
        font.setFamily(QString::fromStdString(form.Font.Name));
    if (form.Font.Height != 0) font.setPixelSize(std::abs(form.Font.Height));
    // Style bits in the desktop's order: bold, italic, underline, strike-out.
    font.setBold((form.Font.Style & 1) != 0);
    font.setItalic((form.Font.Style & 2) != 0);
    font.setUnderline((form.Font.Style & 4) != 0);
    font.setStrikeOut((form.Font.Style & 8) != 0);
    w.setFont(font);
    // A system colour (clWindowText, the default) keeps the desktop theme's
    // text colour, which matches the theme's background; an RGB one is used.
    if (form.Font.Color < 0) return;
    try {
        const TColor rgb = ColorToRGB(form.Font.Color);
        QPalette palette = w.palette();
        palette.setColor(QPalette::WindowText, QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF));
        w.setPalette(palette);
    } catch (const Exception&) {
        // out of the colour range: the theme's colour stays
    }
}

// ---------------------------------------------------------------------------
// The display. Without one Qt aborts the program with a message about
// platform plugins; the host ends it instead, with exit code 1 and one line
// that says how to get a display.

std::string programName = "the program";

[[noreturn]] void EndWithoutDisplay(const std::string& why) {
    std::fprintf(stderr,
                 "%s: %s; run it in a desktop session, set DISPLAY to a running X server, "
                 "or start it on a virtual one with xvfb-run -a\n",
                 programName.c_str(), why.c_str());
    std::fflush(stderr);
    // Qt is half started here: end without running its clean-up.
    std::_Exit(1);
}

const char* Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

/// Ends the program when it would start Qt's default window system (X11 or
/// Wayland) with neither DISPLAY nor WAYLAND_DISPLAY set. A platform chosen
/// through QT_QPA_PLATFORM or -platform (offscreen, say) is left to Qt.
void RequireDisplay(int argc, char** argv) {
    if (argc > 0 && argv[0] != nullptr && *argv[0] != '\0') {
        const char* slash = std::strrchr(argv[0], '/');
        programName = slash != nullptr ? slash + 1 : argv[0];
    }
#if defined(__unix__) && !defined(__APPLE__)
    if (Environment("QT_QPA_PLATFORM") != nullptr) return;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) return;
    if (Environment("DISPLAY") == nullptr && Environment("WAYLAND_DISPLAY") == nullptr)
        EndWithoutDisplay("no display to open a window on (DISPLAY is not set)");
#endif
}

// While the application starts, a fatal message (the display named in
// DISPLAY cannot be reached, no window-system plugin loads) ends the program
// as above; every other message goes where it would have gone.
QtMessageHandler startupPrevious = nullptr;

void StartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        const char* display = Environment("DISPLAY");
        EndWithoutDisplay(display != nullptr ? std::string("cannot open a window on the display ") + display
                                             : std::string("cannot open a window"));
    }
    if (startupPrevious != nullptr) startupPrevious(type, context, text);
}

std::unique_ptr<QApplication> StartApplication(int& argc, char** argv) {
    RequireDisplay(argc, argv);
    startupPrevious = qInstallMessageHandler(StartupMessage);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(startupPrevious);
    return app;
}

/// The pacing that ZYN_FRAME_PACING asks for; a value it does not know is
/// reported, and the loop stays continuous.
TFramePacing PacingFromEnvironment() {
    const QByteArray value = qgetenv("ZYN_FRAME_PACING");
    if (value.isEmpty()) return TFramePacing::Continuous;
    if (value == "display") return TFramePacing::Display;
    qWarning("ZYN_FRAME_PACING=%s is not a known frame pacing; the one value is \"display\" (idle passes "
             "paced to the screen's refresh). Idle passes run continuously.",
             value.constData());
    return TFramePacing::Continuous;
}

// Pacing while no window shows: 10 passes a second, so that collisions and
// sounds go on.
constexpr std::chrono::milliseconds kHiddenInterval{100};
// When the screen reports no usable refresh rate.
constexpr double kDefaultRefreshHz = 60.0;

}  // namespace

QString LabelText(const std::string& caption) {
    // "&x" marks an accelerator (shown without the ampersand), "&&" is "&".
    const QString s = QString::fromStdString(caption);
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'&') {
            if (i + 1 < s.size() && s[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += s[i];
    }
    return out;
}

// ---------------------------------------------------------------------------
// Start, loop, end

THostCore::THostCore(int& argc, char** argv) {
    if (QCoreApplication::instance() == nullptr) qapp_ = StartApplication(argc, argv);
    // The application decides when the program ends, not the last window.
    QApplication::setQuitOnLastWindowClosed(false);
    pacing_ = PacingFromEnvironment();
    syncBackingStore_ = QGuiApplication::platformName() == QLatin1String("xcb");
    idleTimer_.setTimerType(Qt::PreciseTimer);
    idleTimer_.setInterval(0);
    QObject::connect(&idleTimer_, &QTimer::timeout, &anchor_, [this] { IdleTick(); });
    nestedTimer_.setInterval(0);
    QObject::connect(&nestedTimer_, &QTimer::timeout, &anchor_, [this] { IdleTick(); });
}

THostCore::~THostCore() {
    idleTimer_.stop();
    nestedTimer_.stop();
    for (TForm* form : std::exchange(forms_, {})) {
        if (QWidget* w = WidgetOf(*form)) {
            Unlink(*w);
            delete w;
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int THostCore::Run(TApplication& app) {
    if (app.Terminated()) return app.ExitCode();  // an error before the loop
    if (running_) throw EInvalidOperation("The message loop is already running");
    app_ = &app;
    running_ = true;
    waiting_ = false;
    sound_.Start();

    QEventLoop loop;
    loop_ = &loop;
    // Termination requested outside a dispatch is noticed before the loop sleeps.
    // An event loop run from inside an idle call starts the second timer
    // when it processes events (see IdleTick).
    QAbstractEventDispatcher* const dispatcher = QAbstractEventDispatcher::instance();
    const QMetaObject::Connection blockHook =
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &anchor_, [this] {
            CheckTerminated();
            ArmNested();
        });
    const QMetaObject::Connection awakeHook =
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &anchor_, [this] { ArmNested(); });

    Dispatch([&] { RealiseAll(app); });
    if (!app.Terminated()) {
        paced_ = false;
        idleTimer_.start(0);
        loop.exec();
    }

    idleTimer_.stop();
    nestedTimer_.stop();
    SetWaiting(false);
    QObject::disconnect(blockHook);
    QObject::disconnect(awakeHook);
    loop_ = nullptr;
    running_ = false;
    for (TForm* form : forms_)
        if (QWidget* w = WidgetOf(*form)) w->hide();
    app_ = nullptr;
    return app.ExitCode();
}

void THostCore::CheckTerminated() {
    if (loop_ != nullptr && app_ != nullptr && app_->Terminated()) loop_->exit(app_->ExitCode());
}

void THostCore::Fail(const std::exception* e) noexcept {
    try {
        if (e != nullptr)
            app_->HandleException(*e);
        else
            app_->HandleUnknownException();
    } catch (...) {
        app_->Terminate(1);  // the error handler failed too: end anyway
    }
}

// ---------------------------------------------------------------------------
// Idle time

void THostCore::IdleTick() {
    // A modal loop that an idle handler runs (a dialog shown from a frame)
    // gets idle calls too, as any message loop does; an idle handler that
    // must not run inside itself guards itself (the kit's stage does). Qt
    // fires no timer again while its own handler runs, so the calls inside
    // that loop come from a second timer; a loop nested deeper gets none.
    // The second timer starts only once such a loop processes events
    // (ArmNested): starting and stopping it around every call would cost
    // the continuous loop a timer registration per pass.
    if (app_ == nullptr || idleDepth_ > 1) return;
    if (suspended_ > 0) {
        nestedTimer_.stop();  // an error box inside an idle call
        return;
    }
    const bool outer = idleDepth_ == 0;
    QTimer& timer = outer ? idleTimer_ : nestedTimer_;
    const bool paced = outer && pacing_ == TFramePacing::Display;
    const TClock::time_point start = paced ? TClock::now() : TClock::time_point{};
    syncAtRepaint_ = outer && !paced && syncBackingStore_;
    ++idleDepth_;
    bool done = true;
    Dispatch([&] { done = app_->Idle(); });
    syncAtRepaint_ = false;
    if (--idleDepth_ == 0) nestedTimer_.stop();
    if (!running_) return;
    if (done) {
        timer.stop();
        SetWaiting(true);
        if (outer) paced_ = false;
        return;
    }
    // A nested call that left Done true may have stopped the calls meanwhile.
    SetWaiting(false);
    if (paced)
        PaceNextPass(start);
    else if (!timer.isActive())
        timer.start(0);
}

void THostCore::ArmNested() {
    if (idleDepth_ == 1 && running_ && !waiting_ && suspended_ == 0 && !nestedTimer_.isActive())
        nestedTimer_.start();
}

void THostCore::ImagePainted(QWidget& widget, QPoint at) {
    lastPainted_ = &widget;
    lastPaintedAt_ = at;
}

void THostCore::SyncBackingStore() {
    // On X11 Qt's backing store lends its image to the X server by shared
    // memory, and before it paints over an area that it sent last it waits
    // for the server to be done with it: one round trip per frame, the
    // stage's areas overlapping from frame to frame. Waited for when the
    // paint after the frame begins, the round trip finds the server asleep
    // once the frame takes longer than the server's copy of the last one,
    // and the server is woken twice a pass. Waited for at the first repaint
    // request of a continuous pass instead (the stage's present, after it
    // has erased, tested and drawn its sprites), the server has copied
    // meanwhile and seldom sleeps yet, and the paint needs no wait. Only the
    // backing store's image must be left alone until then; the picture that
    // the repaint requests are about is the program's own. Beginning and
    // ending a paint on one pixel of the last painted area is what makes the
    // backing store wait; nothing is drawn or sent.
    QWidget* const painted = std::exchange(lastPainted_, nullptr).data();
    if (painted == nullptr || !painted->isVisible()) return;
    QWidget* const window = painted->window();
    QBackingStore* const store = window->backingStore();
    if (store == nullptr) return;
    const QPoint at = painted->mapTo(window, lastPaintedAt_);
    store->beginPaint(QRegion(at.x(), at.y(), 1, 1));
    store->endPaint();
}

bool THostCore::AnyFormShown() const {
    for (const TForm* form : forms_) {
        const QWidget* w = WidgetOf(*form);
        if (w == nullptr || !w->isVisible() || w->isMinimized()) continue;
        if (const QWindow* window = w->windowHandle(); window != nullptr && !window->isExposed()) continue;
        return true;
    }
    return false;
}

std::chrono::nanoseconds THostCore::PassInterval() const {
    if (pacing_ != TFramePacing::Display) return std::chrono::nanoseconds{0};
    if (!AnyFormShown()) return kHiddenInterval;
    const QScreen* screen = nullptr;
    if (app_ != nullptr && app_->MainForm() != nullptr)
        if (const QWidget* w = WidgetOf(*app_->MainForm())) screen = w->screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    double hz = screen != nullptr ? screen->refreshRate() : 0.0;
    if (!(hz >= 1.0 && hz <= 1000.0)) hz = kDefaultRefreshHz;
    return std::chrono::nanoseconds{static_cast<long long>(std::llround(1e9 / hz))};
}

void THostCore::PaceNextPass(TClock::time_point passStart) {
    // Passes are due at fixed steps from the first one, so that the rate is
    // the refresh rate although the timer counts whole milliseconds; a pass
    // that is late by more than a step starts the count afresh.
    if (!paced_) nextPass_ = passStart;
    paced_ = true;
    const TClock::time_point now = TClock::now();
    nextPass_ = std::max(nextPass_ + PassInterval(), now);
    const auto wait = std::chrono::round<std::chrono::milliseconds>(nextPass_ - now);
    idleTimer_.start(wait);
}

void THostCore::SetWaiting(bool waiting) {
    if (waiting == waiting_) return;
    waiting_ = waiting;
    // Only a loop that waits needs to see every event: while the calls run
    // continuously the filter stays out of the way of each event.
    if (waiting)
        QCoreApplication::instance()->installEventFilter(&wakeFilter_);
    else
        QCoreApplication::instance()->removeEventFilter(&wakeFilter_);
}

void THostCore::Wake() {
    if (!waiting_ || suspended_ > 0) return;
    SetWaiting(false);
    if (idleDepth_ > 0)
        nestedTimer_.start();
    else
        idleTimer_.start(0);
}

bool TWakeFilter::eventFilter(QObject*, QEvent* event) {
    if (core_.Waiting()) {
        const int type = event->type();
        if (event->spontaneous() || (type >= QEvent::User && type <= QEvent::MaxUser)) core_.Wake();
    }
    return false;
}

// ---------------------------------------------------------------------------
// Errors

void THostCore::ShowError(const std::string& text) {
    // Standard error too, so that a terminal or a log keeps what the box showed.
    std::fprintf(stderr, "%s: %s\n", programName.c_str(), text.c_str());
    std::fflush(stderr);
    ++suspended_;
    const bool idleWasRunning = idleTimer_.isActive();
    idleTimer_.stop();
    QWidget* parent = nullptr;
    QString title = QCoreApplication::applicationName();
    if (Application != nullptr && Application->MainForm() != nullptr) {
        const TForm& main = *Application->MainForm();
        if (!main.Caption().empty()) title = QString::fromStdString(main.Caption());
        if (QWidget* w = WidgetOf(main); w != nullptr && w->isVisible()) parent = w;
    }
    QMessageBox::critical(parent, title, QString::fromStdString(text));
    --suspended_;
    if (idleWasRunning && suspended_ == 0 && running_) {
        paced_ = false;
        idleTimer_.start(0);
    }
}

// ---------------------------------------------------------------------------
// Windows and widgets

void THostCore::RealiseAll(TApplication& app) {
    for (int i = 0; i < app.ComponentCount(); ++i)
        if (auto* form = dynamic_cast<TForm*>(app.Components(i)); form != nullptr && !WidgetOf(*form))
            RealiseForm(*form);
    if (TForm* main = app.MainForm(); main != nullptr && !main->Visible()) main->SetVisible(true);
}

void THostCore::RealiseForm(TForm& form) {
    auto* w = new TFormWidget(*this, form);  // top-level; deleted with its form or the host
    form.HostLink = w;
    forms_.push_back(&form);
    w->setWindowTitle(QString::fromStdString(form.Caption()));
    ApplyFont(form, *w);
    RealiseChildren(form, *w);
    PlaceForm(form, *w);
    w->setEnabled(form.Enabled());
    if (form.Visible()) w->show();
}

void THostCore::RealiseChildren(TWinControl& parent, QWidget& parentWidget) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl& child = *parent.Controls(i);
        if (WidgetOf(child)) continue;
        QWidget* w = CreateWidget(child, parentWidget);
        child.HostLink = LinkFor(w);
        if (auto* win = dynamic_cast<TWinControl*>(&child); w != nullptr && win != nullptr)
            RealiseChildren(*win, *w);
    }
    // Windowed controls stay above windowless ones, as on the desktop.
    for (int i = 0; i < parent.ControlCount(); ++i)
        if (QWidget* w = WidgetOf(*parent.Controls(i)); w != nullptr && parent.Controls(i)->Is<TWinControl>())
            w->raise();
    ApplyTabOrder(parent);
}

QWidget* THostCore::CreateWidget(TControl& control, QWidget& parentWidget) {
    QWidget* w = nullptr;  // owned by its parent widget
    if (auto* image = dynamic_cast<TImage*>(&control))
        w = new TImageWidget(*this, *image, &parentWidget);
    else if (auto* label = dynamic_cast<TLabel*>(&control))
        w = new TLabelWidget(*this, *label, &parentWidget);
    else if (auto* button = dynamic_cast<TButton*>(&control))
        w = new TButtonWidget(*this, *button, &parentWidget);
    else if (auto* win = dynamic_cast<TWinControl*>(&control); win != nullptr && !control.Is<TForm>())
        w = new TContainerWidget(*this, *win, &parentWidget);
    else
        return nullptr;
    Place(control, *w);
    w->setEnabled(control.Enabled());
    w->setVisible(control.Visible());
    return w;
}

void THostCore::ApplyTabOrder(TWinControl& parent) {
    std::vector<std::pair<int, QWidget*>> order;
    for (int i = 0; i < parent.ControlCount(); ++i)
        if (auto* button = dynamic_cast<TButton*>(parent.Controls(i)))
            if (QWidget* w = WidgetOf(*button)) order.emplace_back(button->TabOrder, w);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1].second, order[i].second);
}

/// The client size a form's window gets: its stored client size, grown so
/// that every visible child fits at its place with the smallest left and top
/// margins repeated on the right and at the bottom.
static QSize FitClient(const TForm& form) {
    int width = form.ClientWidth(), height = form.ClientHeight();
    int right = 0, bottom = 0, minLeft = INT_MAX, minTop = INT_MAX;
    bool any = false;
    for (int i = 0; i < form.ControlCount(); ++i) {
        const TControl& c = *form.Controls(i);
        if (!WidgetOf(c) || !c.Visible()) continue;
        any = true;
        right = std::max(right, c.Left() + c.Width());
        bottom = std::max(bottom, c.Top() + c.Height());
        minLeft = std::min<int>(minLeft, c.Left());
        minTop = std::min<int>(minTop, c.Top());
    }
    if (any) {
        width = std::max(width, right + NonNegative(minLeft));
        height = std::max(height, bottom + NonNegative(minTop));
    }
    return {std::max(width, 1), std::max(height, 1)};
}

void THostCore::PlaceForm(TForm& form, QWidget& w) {
    w.resize(FitClient(form));
    w.move(form.Left(), form.Top());  // the window manager may place it elsewhere
}

void THostCore::GrowToFit(TControl& child) {
    auto* form = dynamic_cast<TForm*>(child.Parent());
    QWidget* w = form != nullptr ? WidgetOf(*form) : nullptr;
    if (w == nullptr) return;
    const QSize need = FitClient(*form);
    if (w->width() < need.width() || w->height() < need.height()) w->resize(w->size().expandedTo(need));
}

void THostCore::Queue(TControl& control) {
    control.HostLink = &pendingLink;
    pending_.push_back(&control);
    if (flushScheduled_) return;
    flushScheduled_ = true;
    // Later, when the control's construction is complete.
    QMetaObject::invokeMethod(&anchor_, [this] { FlushPending(); }, Qt::QueuedConnection);
}

void THostCore::FlushPending() {
    flushScheduled_ = false;
    if (!running_) {
        for (TControl* c : std::exchange(pending_, {})) c->HostLink = nullptr;
        return;
    }
    const std::vector<TControl*> controls = std::exchange(pending_, {});
    for (TControl* c : controls)
        if (c->HostLink == &pendingLink && c->Is<TForm>()) {
            c->HostLink = nullptr;
            RealiseForm(static_cast<TForm&>(*c));
        }
    for (TControl* c : controls) {
        if (c->HostLink != &pendingLink) continue;  // realised with its form meanwhile
        c->HostLink = nullptr;
        QWidget* parent = c->Parent() != nullptr ? WidgetOf(*c->Parent()) : nullptr;
        if (parent == nullptr) {
            // No window to live in yet; asked again at the next change. Controls
            // that never get a widget are marked so once and for all.
            if (!c->Is<TImage>() && !c->Is<TLabel>() && !c->Is<TWinControl>()) c->HostLink = &noWidgetLink;
            continue;
        }
        QWidget* w = CreateWidget(*c, *parent);
        c->HostLink = LinkFor(w);
        if (w == nullptr) continue;
        if (auto* win = dynamic_cast<TWinControl*>(c)) {
            RealiseChildren(*win, *w);
            w->raise();
        } else {
            // Below the windowed siblings, above the windowless ones.
            for (QObject* sibling : parent->children())
                if (auto* link = dynamic_cast<TControlLink*>(sibling);
                    link != nullptr && link->control != nullptr && link->control->Is<TWinControl>()) {
                    w->stackUnder(static_cast<QWidget*>(sibling));
                    break;
                }
        }
        ApplyTabOrder(*c->Parent());
        GrowToFit(*c);
    }
}

void THostCore::ControlChanged(TControl& control, TControlChange what, const TRect& area) {
    if (control.HostLink == nullptr) {
        if (running_) Queue(control);
        return;
    }
    QWidget* w = WidgetOf(control);
    if (w == nullptr) return;
    switch (what) {
        case TControlChange::Repaint: Repaint(*w, area); return;
        case TControlChange::Bounds: ApplyBounds(control, *w); break;
        case TControlChange::Parent: ApplyParent(control, *w); break;
        case TControlChange::Visible:
            if (control.Is<TForm>() && !running_) break;  // windows show only while the loop runs
            w->setVisible(control.Visible());
            GrowToFit(control);
            break;
        case TControlChange::Text: ApplyText(control, *w); break;
        case TControlChange::Style:
            if (control.Is<TImage>())
                w->setAttribute(Qt::WA_OpaquePaintEvent, (control.ControlStyle() & csOpaque) != 0);
            break;
    }
    // The core does not report Enabled changes; pick them up with any other.
    w->setEnabled(control.Enabled());
}

void THostCore::Repaint(QWidget& w, const TRect& area) {
    const QRect r = RepaintRect(area, w);
    if (syncAtRepaint_) {
        syncAtRepaint_ = false;
        SyncBackingStore();
    }
    if (!r.isEmpty()) w.update(r);  // Qt merges these into the next paint
}

void THostCore::ApplyBounds(TControl& control, QWidget& w) {
    if (auto* form = dynamic_cast<TForm*>(&control)) {
        PlaceForm(*form, w);
        return;
    }
    Place(control, w);
    GrowToFit(control);
}

void THostCore::ApplyParent(TControl& control, QWidget& w) {
    if (control.Is<TForm>()) return;
    QWidget* parentWidget = control.Parent() != nullptr ? WidgetOf(*control.Parent()) : nullptr;
    if (parentWidget == nullptr) {
        w.hide();  // out of every window until it gets a parent with one
        return;
    }
    if (w.parentWidget() != parentWidget) {
        w.setParent(parentWidget);  // hides it
        if (control.Is<TWinControl>()) w.raise();
    }
    Place(control, w);
    w.setVisible(control.Visible());
    ApplyTabOrder(*control.Parent());
    GrowToFit(control);
}

void THostCore::ApplyText(TControl& control, QWidget& w) {
    if (auto* form = dynamic_cast<TForm*>(&control)) {
        w.setWindowTitle(QString::fromStdString(form->Caption()));
    } else if (auto* label = dynamic_cast<TLabel*>(&control)) {
        static_cast<QLabel&>(w).setText(LabelText(label->Caption()));
        Place(control, w);  // the text may need more room
    } else if (auto* button = dynamic_cast<TButton*>(&control)) {
        static_cast<QPushButton&>(w).setText(QString::fromStdString(button->Caption()));
    }
}

void THostCore::Unlink(QWidget& w) {
    const auto unlinkOne = [](QObject* o) {
        if (auto* link = dynamic_cast<TControlLink*>(o); link != nullptr && link->control != nullptr) {
            link->control->HostLink = nullptr;
            link->control = nullptr;
        }
    };
    unlinkOne(&w);
    for (QWidget* child : w.findChildren<QWidget*>()) unlinkOne(child);
}

void THostCore::ControlDestroyed(TControl& control) {
    QWidget* w = WidgetOf(control);
    if (std::exchange(control.HostLink, nullptr) == &pendingLink) std::erase(pending_, &control);
    if (w == nullptr) return;
    std::erase(forms_, &control);
    Unlink(*w);  // also the widgets of its children, which Qt deletes with it
    w->hide();
    // Inside a dispatch the widget's own handler may still be on the stack.
    if (depth_ > 0)
        w->deleteLater();
    else
        delete w;
}

// ---------------------------------------------------------------------------
// Input

void THostCore::Mouse(QWidget& widget, TControlLink& link, const QMouseEvent& e, TMouseKind kind) {
    TControl* const c = link.control;
    if (c == nullptr || !c->Enabled()) return;
    TMouseButton button = TMouseButton::mbLeft;
    if (kind != TMouseKind::Move) {
        const std::optional<TMouseButton> b = MapButton(e.button());
        if (!b) return;
        button = *b;
    }
    // Logical position, floored: at an integer device-pixel ratio every device
    // pixel of a control pixel maps to that pixel.
    const int x = Clamp16(e.position().x());
    const int y = Clamp16(e.position().y());
    const bool inside = x >= 0 && y >= 0 && x < widget.width() && y < widget.height();
    TShiftState shift = ShiftOf(e);
    if (kind == TMouseKind::DoublePress) shift |= ssDouble;
    // Qt keeps sending to the pressed widget while a button is held. Only
    // controls with the capture style (and buttons, which capture natively)
    // keep what happens outside them; otherwise it goes to whatever is under
    // the pointer, as without a capture.
    const bool native = link.kind == TWidgetKind::Button;
    const bool captures = native || (c->ControlStyle() & csCaptureMouse) != 0;
    if (!inside && !captures) {
        if (kind == TMouseKind::Release && button == TMouseButton::mbLeft) link.leftPressed = false;
        Redirect(widget, kind, button, shift, x, y);
        return;
    }
    switch (kind) {
        case TMouseKind::Press:
        case TMouseKind::DoublePress:
            if (button == TMouseButton::mbLeft) link.leftPressed = true;
            Dispatch([&] { c->DoMouseDown(button, shift, x, y); });
            break;
        case TMouseKind::Move: Dispatch([&] { c->DoMouseMove(shift, x, y); }); break;
        case TMouseKind::Release: {
            const bool click = button == TMouseButton::mbLeft && link.leftPressed && inside && !native;
            if (button == TMouseButton::mbLeft) link.leftPressed = false;
            if (click) {
                Dispatch([&] { c->Click(); });
                if (link.control != c) return;  // destroyed by its handler
            }
            Dispatch([&] { c->DoMouseUp(button, shift, x, y); });
            break;
        }
    }
}

void THostCore::Redirect(QWidget& from, TMouseKind kind, TMouseButton button, TShiftState shift, int x, int y) {
    QWidget* window = from.window();
    const QPoint at = from.mapTo(window, QPoint(x, y));
    if (!window->rect().contains(at)) return;  // outside the program's window
    QWidget* under = window->childAt(at);
    for (QWidget* w = under != nullptr ? under : window; w != nullptr; w = w->parentWidget()) {
        auto* link = dynamic_cast<TControlLink*>(w);
        if (link == nullptr || link->control == nullptr) continue;
        TControl* const c = link->control;
        if (!c->Enabled()) return;
        const QPoint p = w->mapFrom(window, at);
        Dispatch([&] {
            switch (kind) {
                case TMouseKind::Press:
                case TMouseKind::DoublePress: c->DoMouseDown(button, shift, p.x(), p.y()); break;
                case TMouseKind::Move: c->DoMouseMove(shift, p.x(), p.y()); break;
                case TMouseKind::Release: c->DoMouseUp(button, shift, p.x(), p.y()); break;
            }
        });
        return;
    }
}

void THostCore::ButtonClicked(TControlLink& link) {
    if (TControl* c = link.control) Dispatch([&] { c->Click(); });
}

void THostCore::CloseRequested(TControlLink& link, QCloseEvent& e) {
    auto* form = static_cast<TForm*>(link.control);
    if (form == nullptr || app_ == nullptr || app_->Terminated()) {
        e.accept();
        return;
    }
    // The form decides: it hides, or it ends the application (main form).
    e.ignore();
    Dispatch([&] { form->Close(); });
}

}  // namespace qt

// ---------------------------------------------------------------------------

TQtHost::TQtHost(int& argc, char** argv) : core_(std::make_unique<qt::THostCore>(argc, argv)) {}
TQtHost::~TQtHost() = default;

QWidget* TQtHost::WidgetOf(const TControl& control) { return qt::WidgetOf(control); }
TFramePacing TQtHost::FramePacing() const { return core_->FramePacing(); }
std::chrono::nanoseconds TQtHost::PassInterval() const { return core_->PassInterval(); }
int TQtHost::Run(TApplication& app) { return core_->Run(app); }
void TQtHost::ControlChanged(TControl& control, TControlChange what, const TRect& area) {
    core_->ControlChanged(control, what, area);
}
void TQtHost::ControlDestroyed(TControl& control) { core_->ControlDestroyed(control); }
void TQtHost::ShowError(const std::string& text) { core_->ShowError(text); }
void TQtHost::Beep(unsigned type) { core_->Beep(type); }
IClock& TQtHost::Clock() { return core_->Clock(); }

}  // namespace desk
