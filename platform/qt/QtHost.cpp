// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The public host: each call goes to the core that holds the host's state
// (QtHostCore.h; the loop, windows, painting, input and pacing each in a file
// of their own).
#include "desk/QtHost.h"

#include "QtHostCore.h"

namespace desk {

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
