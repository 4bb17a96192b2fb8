// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The application object, the clocks and the system sounds.
#include "desk/Forms.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

namespace desk {

// Holds the current application and serves time and beeps through its host. A TApplication becomes
// current when constructed and puts the previous one back when destroyed, so nested ones go last
// first. With no application, time comes from a local steady clock and beeps are dropped. Run
// hands control to the host, while Terminate only records a flag and an exit code.
TApplication* Application = nullptr;

// ---------------------------------------------------------------------------
// Clocks

namespace {

std::int64_t SteadyNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The local time of day now, in days (0 <= result < 1).
double LocalTimeOfDay() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t whole = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&whole, &local);
    double fraction = duration<double>(now - system_clock::from_time_t(whole)).count();
    // to_time_t may round rather than truncate, so a difference outside 0..1 is dropped.
    if (fraction < 0.0 || fraction >= 1.0) fraction = 0.0;
    // A leap second can give tm_sec 60; capped at 59, 23:59:60.5 counts as 86399.5 seconds and
    // stays within the day.
    const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + std::min(local.tm_sec, 59) + fraction;
    return std::min(seconds / kSecondsPerDay, std::nextafter(1.0, 0.0));
}

}  // namespace

TSystemClock::TSystemClock() : startDay_(LocalTimeOfDay()), startNs_(SteadyNanoseconds()) {}

double TSystemClock::Now() {
    // The wall clock is read once, at construction, so later changes to it cannot move this time.
    // The value runs on past midnight: a start at 0.75 plus 12 hours gives 1.25.
    return startDay_ + static_cast<double>(SteadyNanoseconds() - startNs_) / (kSecondsPerDay * 1e9);
}

double Time() {
    if (Application) return Application->Host().Clock().Now();
    static TSystemClock clock;
    return clock.Now();
}

void MessageBeep(unsigned type) {
    if (Application) Application->Host().Beep(type);
}

// ---------------------------------------------------------------------------
// TApplication

TApplication::TApplication(THost& host) : TComponent(nullptr), host_(&host), previous_(Application) {
    Application = this;
}

TApplication::~TApplication() {
    // The forms go while this is still the current application, so that their
    // controls can tell the host.
    DestroyComponents();
    mainForm_ = nullptr;
    if (Application == this) Application = previous_;
}

int TApplication::Run() { return host_->Run(*this); }

void TApplication::Terminate(int exitCode) {
    if (terminated_) return;
    terminated_ = true;
    exitCode_ = exitCode;
}

bool TApplication::Idle() {
    // Without a handler the idle work counts as done.
    bool done = true;
    if (OnIdle) OnIdle(this, done);
    return done;
}

void TApplication::HandleException(const std::exception& e) {
    host_->ShowError(e.what());
    Terminate(1);
    // Terminate ignores a second call, so the code is set again here: an error after Terminate(0)
    // still exits with 1.
    exitCode_ = 1;
}

void TApplication::HandleUnknownException() {
    host_->ShowError("Unknown error");
    Terminate(1);
    exitCode_ = 1;
}

void TApplication::MainFormClosed() { Terminate(0); }

void TApplication::Notification(TComponent* component, TOperation operation) {
    if (operation == TOperation::opRemove && component == mainForm_) mainForm_ = nullptr;
}

}  // namespace desk
