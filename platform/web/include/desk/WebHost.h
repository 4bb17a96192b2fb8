// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The web host: runs a program's forms in a web page built with emscripten.
//
// What it supports:
// - every form the application owns becomes a box in the page when Run
//   starts (its caption as the page's title and the box's title bar, its
//   client area grown to hold every child at its place, the form's font and
//   background colour); controls created later get their elements lazily;
// - TImage -> a canvas holding the picture's pixels at one canvas pixel per
//   picture pixel, shown at a whole number of device pixels per picture
//   pixel without smoothing; a repaint uploads only the changed rectangles;
// - TButton -> a <button> (caption, place, tab order, keyboard focus, Click),
//   TLabel -> a text element, both real DOM elements that screen readers
//   read; other windowless controls get no element;
// - pointer presses, moves and releases on images and forms, mapped back
//   through the element's displayed scale to client coordinates; the
//   mouse-capture style captures the pointer while a button is held;
// - the application's Idle() on requestAnimationFrame (one pass per display
//   refresh) while it asks for more, and not again until the next input
//   while it does not; with `?loop=continuous` in the page's address, one
//   pass after the other, each in a task of its own so that the page's
//   events and painting go on between them (the canvas is updated at the
//   display's refresh);
// - the clock from performance.now(), started at the local time of day and
//   counting on past midnight as the desktop clock does;
// - MB_ICONASTERISK and the default sound as short tones through Web Audio,
//   which the page's first press or key unlocks (browsers keep audio
//   silent until then);
// - an error escaping a handler or an idle pass is shown in a dialog with
//   its text and ends the program with exit code 1; the page exposes the
//   exit status (`Module.zynExitStatus`, and `data-exit-status` on the
//   page's body) for a test driver.
//
// The page owns the event loop: Run starts the program's passes and returns
// at once, before the program has ended. Host and application must outlive
// main, in static storage:
//
//     int main() {
//         static desk::TWebHost host;
//         static desk::TApplication app(host);
//         app.CreateForm(Form1);
//         return app.Run();  // the page runs the program from here on
//     }
#pragma once

#include "desk/Forms.h"

#include <memory>
#include <string>

namespace desk {

namespace web {
class THostCore;
}

/// The clock of the web host: days since the midnight before the page
/// started, from performance.now(); a test page can set it by hand.
class TWebClock final : public IClock {
public:
    TWebClock();
    [[nodiscard]] double Now() override;
    /// From now on the clock stands at `days` until set again (test pages).
    void Hold(double days);

private:
    double startDay_;
    double startMs_;
    bool held_ = false;
    double heldDays_ = 0.0;
};

class TWebHost final : public THost {
public:
    TWebHost();
    ~TWebHost() override;
    TWebHost(const TWebHost&) = delete;
    TWebHost& operator=(const TWebHost&) = delete;

    // --- THost
    /// Builds the page's elements and starts the passes; returns at once
    /// (0), or the exit code when the application has already ended.
    int Run(TApplication& app) override;
    void ControlChanged(TControl& control, TControlChange what, const TRect& area) override;
    void ControlDestroyed(TControl& control) override;
    void ShowError(const std::string& text) override;
    void Beep(unsigned type) override;
    [[nodiscard]] IClock& Clock() override;

private:
    std::unique_ptr<web::THostCore> core_;
};

}  // namespace desk
