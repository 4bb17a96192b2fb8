// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The one-file examples compiled as form units (without their main), as
// their tests compile them.
#define ZYN_EXAMPLE_NO_MAIN
#include "CodeForm.cpp"
#include "PathDrag.cpp"
#include "TwoStages.cpp"

#include "ExampleForms.h"

namespace examples {

desk::TForm* StartCodeForm(desk::TApplication& app) {
    app.CreateForm(CodeForm::Form1);
    return CodeForm::Form1;
}

desk::TForm* StartTwoStages(desk::TApplication& app) {
    app.CreateForm(TwoStages::Form1);
    return TwoStages::Form1;
}

desk::TForm* StartPathDrag(desk::TApplication& app) {
    app.CreateForm(PathDrag::Form1);
    return PathDrag::Form1;
}

}  // namespace examples
