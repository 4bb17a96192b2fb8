// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
/// \file
/// \ingroup desk_hosts
/// The Qt host: real windows, widgets, mouse input, idle time and system
/// sounds for the desktop layer.
///
/// What it supports:
/// - every form the application owns becomes a top-level window when Run
///   starts (caption, position, client size grown to hold every child at its
///   place); forms and controls created later get their windows lazily;
/// - TButton -> QPushButton (caption, geometry, tab order, Click), TLabel ->
///   QLabel, TImage -> a widget that paints the picture's pixels unconverted,
///   crisp at integer device-pixel ratios; other windowless controls get no
///   widget;
/// - mouse presses, moves and releases (left, right, middle) in client
///   coordinates; the mouse-capture style keeps moves and the release coming
///   while a button is held outside the control;
/// - the application's Idle() whenever the event queue is empty: continuously
///   while it asks for more, otherwise not again until the next input or
///   posted user event (the process sleeps meanwhile); also inside a modal
///   loop that an idle handler runs (a message box shown from a frame);
/// - opt-in frame pacing, ZYN_FRAME_PACING=display: while the application asks
///   for more, idle passes start once per refresh of the main window's screen
///   (QScreen::refreshRate), or 10 times a second while no form's window is
///   shown (all hidden or minimised); unset or empty, the loop is continuous;
///   any other value is reported on standard error and the loop is continuous;
/// - errors escaping a handler or an idle pass are shown in a message box and
///   end the program with exit code 1; closing the main window ends it with 0;
/// - MB_ICONASTERISK and the default sound through the desktop's event sounds
///   (libcanberra), silent where there is no sound system.
/// - without a display (DISPLAY and WAYLAND_DISPLAY unset, or the display
///   cannot be reached) the host prints one line saying so and how to get
///   one, and ends the program with exit code 1 before any window exists.
///
/// This header includes no Qt header, so a program's start-up needs none:
///
/// \code
/// int main(int argc, char** argv) {
///     desk::TQtHost host(argc, argv);
///     desk::TApplication app(host);
///     app.CreateForm(Form1);
///     return app.Run();
/// }
/// \endcode
#pragma once

#include "desk/Cxx20.h"
#if ZYNSPRITE_CXX20

#include "desk/Export.h"
#include "desk/Forms.h"

#include <chrono>
#include <memory>
#include <string>

class QWidget;

namespace desk {

/// \addtogroup desk_hosts
/// @{

namespace qt {
class THostCore;
}

/// How the host schedules idle passes while the application asks for more
/// (ZYN_FRAME_PACING, read when the host starts).
enum class TFramePacing {
    Continuous,  ///< one pass after the other, as soon as the event queue is empty
    Display      ///< one pass per refresh of the screen; slow while no window shows
};

/// The Qt 6 host: a window per form, a widget per control, mouse input, idle
/// passes whenever the event queue is empty, the desktop's event sounds.
class ZYN_QT_API TQtHost final : public THost {
public:
    /// Starts the toolkit with the program's arguments (Qt takes the options
    /// it knows). `argc` must outlive the host.
    TQtHost(int& argc, char** argv);
    ~TQtHost() override;
    TQtHost(const TQtHost&) = delete;
    TQtHost& operator=(const TQtHost&) = delete;

    /// The widget showing a control, or null when it has none (yet).
    [[nodiscard]] static QWidget* WidgetOf(const TControl& control);

    /// The pacing chosen with ZYN_FRAME_PACING.
    [[nodiscard]] TFramePacing FramePacing() const;
    /// With display pacing, the time from the start of one idle pass to the
    /// start of the next while the application asks for more, as the windows
    /// are now: one refresh of the main window's screen, or 100 ms while no
    /// form's window is shown. Zero with continuous passes.
    [[nodiscard]] std::chrono::nanoseconds PassInterval() const;

    // --- THost
    int Run(TApplication& app) override;
    void ControlChanged(TControl& control, TControlChange what, const TRect& area) override;
    void ControlDestroyed(TControl& control) override;
    void ShowError(const std::string& text) override;
    void Beep(unsigned type) override;
    [[nodiscard]] IClock& Clock() override;

private:
    std::unique_ptr<qt::THostCore> core_;
};

/// @}

}  // namespace desk

#endif  // ZYNSPRITE_CXX20
