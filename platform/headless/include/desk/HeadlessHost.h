// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
/// \file
/// \ingroup desk_hosts
/// The headless host: runs a program's forms with no screen, deterministically.
///
/// The clock stands still until the test sets or advances it; idle passes run
/// when asked; input is injected in control coordinates; everything the
/// program shows or plays is recorded. Errors that escape a handler or an idle
/// pass are handled as the real host handles them (message box text recorded,
/// application terminated with exit code 1); the host goes on working after
/// that so that a test can look at the state.
///
/// Usage:
/// \code
/// desk::THeadlessHost host;
/// desk::TApplication app(host);
/// app.CreateForm(Form1);
/// host.SetTime(0.5);              // noon
/// host.Idle();                    // one idle pass (one frame)
/// host.RunFor(2.0, 0.02);         // two seconds at 50 passes a second
/// host.MouseDown(*Form1->ZynSpriteBgr1, desk::TMouseButton::mbLeft, 100, 120);
/// host.Click(*Form1->Button1);
/// host.SaveImagePng(*Form1->ZynSpriteBgr1, "frame.png");
/// \endcode
#pragma once

#include "desk/Cxx20.h"
#if ZYNSPRITE_CXX20

#include "desk/Export.h"
#include "desk/Forms.h"

#include <string>
#include <vector>

namespace desk {

/// \addtogroup desk_hosts
/// @{

/// The headless host: no screen, a clock that stands still until moved, idle
/// passes on request, injected input and a record of what the program showed
/// and played (see the file's description for a use).
class ZYN_HEADLESS_API THeadlessHost final : public THost {
public:
    /// The clock starts at `startDays` (noon unless given).
    explicit THeadlessHost(double startDays = 0.5);

    // --- clock
    /// The clock reads `days` (days since the midnight before the start).
    void SetTime(double days) { clock_.Set(days); }
    /// Moves the clock on by `seconds`.
    void AdvanceSeconds(double seconds) { clock_.AdvanceSeconds(seconds); }
    /// What the clock reads.
    [[nodiscard]] double Now() { return clock_.Now(); }

    // --- idle passes
    /// One idle pass: the application's OnIdle with Done preset true. Returns
    /// Done; after an escaping error (handled as above) returns true.
    bool Idle();
    /// n idle passes, advancing the clock by `stepSeconds` before each.
    void Idle(int n, double stepSeconds = 0.0);
    /// Idle passes with the clock advanced by `stepSeconds` before each, until
    /// `seconds` of clock time have passed.
    void RunFor(double seconds, double stepSeconds);
    // Idle(n, ...) and RunFor stop early once the application has terminated;
    // a single Idle() runs whatever the state.

    /// Run(): seconds the clock advances before each idle pass (0: it stands
    /// still), and the most passes it runs (0: no limit) before it returns the
    /// exit code of a program that would otherwise loop for ever.
    double RunStepSeconds = 0.0;
    long long RunPassLimit = 0;  ///< see RunStepSeconds

    // --- input, in client coordinates of `control`
    /// A press; with the mouse-capture style, the control then receives the
    /// moves and the release while the button is held.
    void MouseDown(TControl& control, TMouseButton button, int x, int y, TShiftState shift = 0);
    /// A move; goes to the capturing control if a button is held on one.
    void MouseMove(TControl& control, int x, int y, TShiftState shift = 0);
    /// A release; goes to the capturing control, which then lets go.
    void MouseUp(TControl& control, TMouseButton button, int x, int y, TShiftState shift = 0);
    /// A click on a button (its OnClick).
    void Click(TControl& control);
    /// The control holding the mouse capture, or null.
    [[nodiscard]] TControl* Capture() const { return capture_; }

    // --- what the program showed and played
    /// The visible picture of an image control (null when it has no bitmap).
    [[nodiscard]] const TBitmap* VisiblePicture(TImage& image) const;
    /// Writes the visible picture of `image` to `path` as a PNG file.
    void SaveImagePng(TImage& image, const std::string& path) const;
    /// The whole client area of a form as the headless host draws it: the
    /// form's background colour, image controls' pictures at their places,
    /// buttons and labels as plain boxes.
    [[nodiscard]] TBitmap RenderForm(TForm& form) const;

    /// A repaint the program asked for.
    struct TRepaint {
        TControl* Control;  ///< the control to repaint
        TRect Area;         ///< its area, in client coordinates; (0, 0, 0, 0) for all
    };
    /// The sounds played (MessageBeep's types), in order.
    [[nodiscard]] const std::vector<unsigned>& Beeps() const { return beeps_; }
    /// The texts of the errors shown, in order.
    [[nodiscard]] const std::vector<std::string>& Errors() const { return errors_; }
    /// The repaints asked for, while RecordRepaints is set.
    [[nodiscard]] const std::vector<TRepaint>& Repaints() const { return repaints_; }
    /// Forgets the sounds, errors and repaints recorded so far.
    void ClearRecords();
    /// Whether recording repaint areas (off saves memory in long runs).
    bool RecordRepaints = true;

    // --- THost
    int Run(TApplication& app) override;
    void ControlChanged(TControl& control, TControlChange what, const TRect& area) override;
    void ControlDestroyed(TControl& control) override;
    void ShowError(const std::string& text) override;
    void Beep(unsigned type) override;
    [[nodiscard]] IClock& Clock() override { return clock_; }

private:
    template <class F>
    void Dispatch(F&& f);
    /// Where input given to `control` goes: the capture, if one holds, with
    /// (x, y) translated into its client coordinates.
    TControl& CaptureTarget(TControl& control, int& x, int& y) const;
    TManualClock clock_;
    TControl* capture_ = nullptr;
    TMouseButton captureButton_ = TMouseButton::mbLeft;
    std::vector<unsigned> beeps_;
    std::vector<std::string> errors_;
    std::vector<TRepaint> repaints_;
};

/// @}

}  // namespace desk

#endif  // ZYNSPRITE_CXX20
