// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The one-file examples' forms for the snapshot tool: each creates the
// example's form in the application and returns it.
#pragma once

#include "desk/Forms.h"

namespace examples {
desk::TForm* StartCodeForm(desk::TApplication& app);
desk::TForm* StartTwoStages(desk::TApplication& app);
desk::TForm* StartPathDrag(desk::TApplication& app);
}  // namespace examples
