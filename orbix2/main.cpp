// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// ORBIX2: the sun, the Earth and a comet on their orbits, in one window.
#include "Untdemo2.h"
#include "desk/QtHost.h"

int main(int argc, char** argv) {
    desk::TQtHost host(argc, argv);
    desk::TApplication app(host);
    app.CreateForm(Untdemo2::Form1);
    return app.Run();
}
