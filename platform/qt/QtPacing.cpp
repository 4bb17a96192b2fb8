// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Display pacing (ZYN_FRAME_PACING=display): while the application asks for
// more, idle passes start once per refresh of the main window's screen, or 10
// times a second while no form's window shows.
#include "QtHostCore.h"

#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace desk::qt {

namespace {

// Pacing while no window shows: 10 passes a second, so that collisions and
// sounds go on.
constexpr std::chrono::milliseconds kHiddenInterval{100};
// When the screen reports no usable refresh rate.
constexpr double kDefaultRefreshHz = 60.0;

}  // namespace

/// The pacing that ZYN_FRAME_PACING asks for; a value it does not know is
/// reported, and the loop stays continuous.
TFramePacing PacingFromEnvironment() {
    const QByteArray value = qgetenv("ZYN_FRAME_PACING");
    if (value.isEmpty()) return TFramePacing::Continuous;
    if (value == "display") return TFramePacing::Display;
    qWarning(
        "ZYN_FRAME_PACING=%s is not a known frame pacing; the one value is \"display\" (idle passes "
        "paced to the screen's refresh). Idle passes run continuously.",
        value.constData());
    return TFramePacing::Continuous;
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

}  // namespace desk::qt
