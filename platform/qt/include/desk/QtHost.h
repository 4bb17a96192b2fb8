// The Qt host: real windows, widgets, mouse input, idle time and system
// sounds for the desktop layer.
//
// What it supports:
// - every form the application owns becomes a top-level window when Run
//   starts (caption, position, client size grown to hold every child at its
//   place); forms and controls created later get their windows lazily;
// - TButton -> QPushButton (caption, geometry, tab order, Click), TLabel ->
//   QLabel, TImage -> a widget that paints the picture's pixels unconverted,
//   crisp at integer device-pixel ratios; other windowless controls get no
//   widget;
// - mouse presses, moves and releases (left, right, middle) in client
//   coordinates; the mouse-capture style keeps moves and the release coming
//   while a button is held outside the control;
// - the application's Idle() whenever the event queue is empty: continuously
//   while it asks for more, otherwise not again until the next input or
//   posted user event (the process sleeps meanwhile); also inside a modal
//   loop that an idle handler runs (a message box shown from a frame);
// - errors escaping a handler or an idle pass are shown in a message box and
//   end the program with exit code 1; closing the main window ends it with 0;
// - MB_ICONASTERISK and the default sound through the desktop's event sounds
//   (libcanberra), silent where there is no sound system.
// - without a display (DISPLAY and WAYLAND_DISPLAY unset, or the display
//   cannot be reached) the host prints one line saying so and how to get
//   one, and ends the program with exit code 1 before any window exists.
//
// This header includes no Qt header, so a program's start-up needs none:
//
//     int main(int argc, char** argv) {
//         desk::TQtHost host(argc, argv);
//         desk::TApplication app(host);
//         app.CreateForm(Form1);
//         return app.Run();
//     }
#pragma once

#include "desk/Forms.h"

#include <memory>
#include <string>

class QWidget;

namespace desk {

namespace qt {
class THostCore;
}

class TQtHost final : public THost {
public:
    /// Starts the toolkit with the program's arguments (Qt takes the options
    /// it knows). `argc` must outlive the host.
    TQtHost(int& argc, char** argv);
    ~TQtHost() override;
    TQtHost(const TQtHost&) = delete;
    TQtHost& operator=(const TQtHost&) = delete;

    /// The widget showing a control, or null when it has none (yet).
    [[nodiscard]] static QWidget* WidgetOf(const TControl& control);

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

}  // namespace desk
