// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Comparing two forms by what form data stores of them, free of any test
// framework: the form tests and the form writer's fuzz target use it.
#pragma once

#include "desk/Classes.h"
#include "desk/Controls.h"

#include <functional>
#include <string>
#include <string_view>

namespace zyncheck {

/// The first difference between `a` and `b` in the values their property
/// tables store (stored defaults included), read with `cls` for the forms
/// themselves; pictures are compared pixel for pixel. A value of `a` equal
/// to its stored default, which form data leaves out, may be in `b` what the
/// class's constructor gives it. Empty when there is no difference.
/// `skip`, when given, names values not to compare.
[[nodiscard]] std::string FormDifference(
    const desk::TForm& a, const desk::TForm& b, const desk::TClassInfo& cls,
    const std::function<bool(const desk::TComponent&, std::string_view prop)>& skip = {});

}  // namespace zyncheck
