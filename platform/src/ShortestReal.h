// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Real numbers as text for the form files, without the floating-point
// std::to_chars and std::from_chars that not every C++ library has.
//
// Both directions are exact and use no C library formatting, so they do not
// depend on the C locale (a host that calls setlocale cannot turn the point
// into a comma) and give the same bytes on every platform.
#pragma once

#include <charconv>

namespace desk::detail {

/// Writes v as std::to_chars(first, last, v) does: the fewest digits that read
/// back to v (the closest such, ties to even), in plain or exponent notation,
/// whichever is shorter (plain on a tie), "e+05" style exponents, "-0" for
/// negative zero, "inf", "-inf", "nan", "-nan" for the rest. 24 characters
/// always suffice for a finite v. On a short buffer: {last, value_too_large}.
[[nodiscard]] std::to_chars_result RealToChars(char* first, char* last, double v);

/// Reads a real number as std::from_chars(first, last, value) does with the
/// general format: an optional '-', digits with an optional '.' and an
/// optional exponent ('e' or 'E', optional sign, digits), rounded correctly
/// (ties to even) from all its digits. No "inf" or "nan". A result that
/// rounds to infinity or, from non-zero digits, to zero is result_out_of_range
/// with ptr after the number; no digits is invalid_argument with ptr first.
/// value is written only on success.
[[nodiscard]] std::from_chars_result RealFromChars(const char* first, const char* last, double& value);

}  // namespace desk::detail
