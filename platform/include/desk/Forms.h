// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
/// \file
/// \ingroup desk_core
/// The application object, the host interface, the clock and the two system
/// sounds.
///
/// A host runs the message loop: it shows the forms, delivers input to the
/// controls, calls the application's idle handler whenever its queue is empty
/// and repaints what the controls report. Two hosts exist: a headless one that
/// runs everything deterministically (tests, snapshots, benchmarks) and a Qt
/// one with real windows and sounds.
#pragma once

#include "desk/Cxx20.h"
#if ZYNSPRITE_CXX20

#include "desk/Controls.h"
#include "desk/Export.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace desk {

/// \addtogroup desk_core
/// @{

class TApplication;

/// Idle handler: Done comes in true; leave it true to wait for the next event,
/// set it false to be called again as soon as the queue is empty.
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;

/// The clock counts in days; these convert a span of it (the same arithmetic
/// everywhere, so that results agree to the last bit).
inline constexpr double kSecondsPerDay = 24.0 * 60.0 * 60.0;
/// A span of the clock in days as seconds.
template <class T>
[[nodiscard]] constexpr T DaysToSeconds(T days) {
    return days * 24 * 60 * 60;
}
/// A span in seconds as days of the clock.
template <class T>
[[nodiscard]] constexpr T SecondsToDays(T seconds) {
    return seconds / 60 / 60 / 24;
}

/// Source of the clock `Time`.
class ZYN_DESK_API IClock {
public:
    virtual ~IClock() = default;
    /// Days since the midnight before the program started: the time of day
    /// until the first midnight, counting on past 1.0 after it, so that the
    /// difference of two readings is always the true elapsed time.
    [[nodiscard]] virtual double Now() = 0;
};

/// The system clock: the time of day read once at construction, then counted
/// on from a monotonic clock (adjustments and daylight-saving changes do not
/// make it jump), at a resolution well below a hundredth of a second.
class ZYN_DESK_API TSystemClock final : public IClock {
public:
    TSystemClock();
    [[nodiscard]] double Now() override;

private:
    double startDay_;
    std::int64_t startNs_;
};

/// A clock that stands still until set (tests and the headless host).
class ZYN_DESK_API TManualClock final : public IClock {
public:
    /// The clock reads `days` (noon of the first day unless given).
    explicit TManualClock(double days = 0.5) : now_(days) {}
    [[nodiscard]] double Now() override { return now_; }
    /// The clock reads `days` from now on.
    void Set(double days) { now_ = days; }
    /// Moves the clock on by `s` seconds.
    void AdvanceSeconds(double s) { now_ += SecondsToDays(s); }

private:
    double now_;
};

inline constexpr unsigned MB_OK = 0x00;            ///< MessageBeep: the default sound
inline constexpr unsigned MB_ICONASTERISK = 0x40;  ///< MessageBeep: the information (asterisk) sound

/// What the application needs from the windowing system.
class ZYN_DESK_API THost {
public:
    virtual ~THost() = default;
    /// Runs the message loop until the application terminates; returns the
    /// exit code. A host whose environment owns the loop (a web page) starts
    /// it and returns at once (0, or the exit code when the application has
    /// already ended); host and application must then outlive the caller.
    virtual int Run(TApplication& app) = 0;
    /// A control changed in a way the host shows.
    virtual void ControlChanged(TControl& control, TControlChange what, const TRect& area) = 0;
    /// A control is being destroyed; the host drops what it keeps for it.
    virtual void ControlDestroyed(TControl& control) = 0;
    /// Shows an error's text in a message box (modal where there is a screen).
    virtual void ShowError(const std::string& text) = 0;
    /// Plays a system sound: MB_ICONASTERISK or 0 (the default sound).
    virtual void Beep(unsigned type) = 0;
    /// The clock the application reads.
    [[nodiscard]] virtual IClock& Clock() = 0;
};

/// The application. Exactly one is current at a time: constructing one makes
/// it the global `Application`, destroying it puts the previous one back.
class ZYN_DESK_API TApplication : public TComponent {
public:
    /// Makes this the current application, shown and run by `host`.
    explicit TApplication(THost& host);
    ~TApplication() override;

    /// Creates a form of class F owned by the application, stores it in `ref`
    /// (the first form created is the main form), then fires its OnCreate. An
    /// error in F's constructor (form data that cannot be read) or in OnCreate
    /// goes to HandleException, as one in any handler does: the host shows its
    /// text and Run returns 1. Nothing reaches the caller. A form whose
    /// constructor failed is freed and `ref` stays as it was.
    template <class F>
    void CreateForm(F*& ref) {
        // An error while the form is read (damaged form data) or in OnCreate is
        // the application's to show, as for any handler: its text goes to the
        // message box and the application ends with exit code 1. A form that
        // could not be read is freed and `ref` stays as it was.
        try {
            auto* form = new F(this);  // owned by the application from here on
            ref = form;
            if (!mainForm_) mainForm_ = form;
            form->DoCreate();
        } catch (const std::exception& e) {
            HandleException(e);
        } catch (...) {
            HandleUnknownException();
        }
    }

    /// Runs the host's message loop until the main form closes or Terminate;
    /// returns the exit code (0 normally, 1 after an unhandled error).
    int Run();
    /// Ends the message loop; the first exit code given stays.
    void Terminate(int exitCode = 0);
    /// Terminate was called: the loop ends.
    [[nodiscard]] bool Terminated() const { return terminated_; }
    /// The exit code Run returns.
    [[nodiscard]] int ExitCode() const { return exitCode_; }

    /// The first form created, or null.
    [[nodiscard]] TForm* MainForm() const { return mainForm_; }
    /// The host the application runs on.
    [[nodiscard]] THost& Host() const { return *host_; }

    /// Called in every idle pass; the kit's stages chain themselves in here.
    TIdleEvent OnIdle;

    /// The host calls this whenever its queue is empty: Done preset true,
    /// OnIdle called; returns Done. Errors propagate to the host.
    bool Idle();
    /// The host calls this with an error that escaped a handler, a frame or
    /// OnCreate: its text is shown in a message box and the application ends
    /// with exit code 1 (also when it had already been told to end).
    void HandleException(const std::exception& e);
    /// HandleException for an error that is not a std::exception.
    void HandleUnknownException();

    /// The main form was closed (called by TForm::Close).
    void MainFormClosed();

protected:
    /// Forgets the main form when it is destroyed.
    void Notification(TComponent* component, TOperation operation) override;

private:
    THost* host_;
    TApplication* previous_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    int exitCode_ = 0;
};

/// The current application, or null.
extern ZYN_DESK_API TApplication* Application;

/// The clock: days since the midnight before the program started, read from
/// the current application's host (the system clock when there is none).
[[nodiscard]] ZYN_DESK_API double Time();

/// Plays a system sound through the current application's host.
ZYN_DESK_API void MessageBeep(unsigned type);

/// @}

}  // namespace desk

#endif  // ZYNSPRITE_CXX20
