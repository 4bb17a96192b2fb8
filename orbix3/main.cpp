// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// ORBIX3: start-up. Creates the form from its stored data and runs the
// message loop until the window is closed.
#include "Untdemo3.h"
#include "desk/QtHost.h"

#include "desk/Forms.h"

int main(int argc, char** argv) {
    desk::TQtHost host(argc, argv);
    desk::TApplication app(host);
    app.CreateForm(Untdemo3::Form1);
    return app.Run();
}
