// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The application loop: start, idle calls (also inside a modal loop of an
// idle call), waiting for the next event, errors, end.
#include "QtHostCore.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMessageBox>

#include <cstdio>
#include <utility>

namespace desk::qt {

THostCore::THostCore(int& argc, char** argv) {
    if (QCoreApplication::instance() == nullptr) qapp_ = StartApplication(argc, argv, programName_);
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
    syncAtRepaint_ = outer && !paced && syncBackingStore_;
    const TClock::time_point start = paced || syncAtRepaint_ ? TClock::now() : TClock::time_point{};
    passStart_ = start;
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
    if (idleDepth_ == 1 && running_ && !waiting_ && suspended_ == 0 && !nestedTimer_.isActive()) nestedTimer_.start();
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
    std::fprintf(stderr, "%s: %s\n", programName_.c_str(), text.c_str());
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

}  // namespace desk::qt
