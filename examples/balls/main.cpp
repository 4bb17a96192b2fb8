// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Balls: bouncing balls on a stage, in one window.
#include "Balls.h"
#include "desk/QtHost.h"

int main(int argc, char** argv) {
    desk::TQtHost host(argc, argv);
    desk::TApplication app(host);
    app.CreateForm(Balls::Form1);
    return app.Run();
}
