// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// ORBIX2 in a web page: creates the form from its stored data and hands the
// page its message loop. Host and application live as long as the page.
#include "Untdemo2.h"
#include "desk/WebHost.h"

#include "desk/Forms.h"

int main() {
    static desk::TWebHost host;
    static desk::TApplication app(host);
    app.CreateForm(Untdemo2::Form1);
    return app.Run();  // returns at once: the page runs the program from here on
}
