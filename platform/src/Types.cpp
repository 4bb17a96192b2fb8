// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Checked 16-bit arithmetic and rectangle helpers.
#include "desk/Types.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace desk {

namespace {

constexpr long long kMin16 = std::numeric_limits<Integer>::min();
constexpr long long kMax16 = std::numeric_limits<Integer>::max();

bool Fits16(long long v) { return v >= kMin16 && v <= kMax16; }

// Nearest integer with halves to even. The result is only used after a range
// check, so a value far outside any integer type is reported, not converted.
double RoundHalfEven(double v) {
    // Flooring leaves diff in [0, 1) for negative values too: -2.5 gives r = -3 and diff 0.5, and
    // as -3 is odd it steps up to -2; 2.5 stays at 2.
    double r = std::floor(v);
    const double diff = v - r;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
    return r;
}

Integer ToRange16(double v) {
    // The bounds are tested while v is still a double, because converting an out-of-range double
    // to an integer type is undefined behaviour.
    if (!std::isfinite(v) || v < static_cast<double>(kMin16) || v > static_cast<double>(kMax16))
        throw ERangeError(kMin16, kMax16);
    return static_cast<Integer>(v);
}

}  // namespace

// Same bounds as Range16, but a failure is reported as EIntOverflow, for arithmetic results,
// instead of ERangeError.
Integer Check16(long long value) {
    if (!Fits16(value)) throw EIntOverflow();
    return static_cast<Integer>(value);
}

// The operands are widened to long long, so the sum of two 16-bit values is exact before Check16
// sees it.
Integer Add16(long long a, long long b) { return Check16(a + b); }
Integer Sub16(long long a, long long b) { return Check16(a - b); }

Integer Range16(long long value) {
    if (!Fits16(value)) throw ERangeError(kMin16, kMax16);
    return static_cast<Integer>(value);
}

Integer Round16(double value) {
    if (!std::isfinite(value)) throw ERangeError(kMin16, kMax16);
    // Rounding comes before the range check, so the limits apply to the rounded value: 32767.5
    // becomes 32768 and throws, while -32768.5 becomes -32768 and passes.
    return ToRange16(RoundHalfEven(value));
}

Integer Trunc16(double value) {
    if (!std::isfinite(value)) throw ERangeError(kMin16, kMax16);
    return ToRange16(std::trunc(value));
}

std::int32_t Round32(double value) {
    constexpr auto kMin32 = std::numeric_limits<std::int32_t>::min();
    constexpr auto kMax32 = std::numeric_limits<std::int32_t>::max();
    if (!std::isfinite(value)) throw ERangeError(kMin32, kMax32);
    const double r = RoundHalfEven(value);
    if (r < static_cast<double>(kMin32) || r > static_cast<double>(kMax32)) throw ERangeError(kMin32, kMax32);
    return static_cast<std::int32_t>(r);
}

TPoint Point(long long x, long long y) { return TPoint{Range16(x), Range16(y)}; }

TRect Rect(long long left, long long top, long long right, long long bottom) {
    return TRect{Range16(left), Range16(top), Range16(right), Range16(bottom)};
}

bool IsRectEmpty(const TRect& r) { return r.right <= r.left || r.bottom <= r.top; }

TRect NormalisedRect(const TRect& r) {
    return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

bool IntersectRect(TRect& dst, const TRect& a, const TRect& b) {
    // Built in a local so that dst may be the same object as a or b. Rectangles that only share an
    // edge give left == right here, which counts as empty.
    TRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (IsRectEmpty(a) || IsRectEmpty(b) || IsRectEmpty(r)) {
        dst = TRect{};
        return false;
    }
    dst = r;
    return true;
}

bool UnionRect(TRect& dst, const TRect& a, const TRect& b) {
    const bool aEmpty = IsRectEmpty(a);
    const bool bEmpty = IsRectEmpty(b);
    if (aEmpty && bEmpty) {
        dst = TRect{};
        return false;
    }
    // An empty operand is left out entirely, so its coordinates cannot stretch the result:
    // (0,0,0,0) with (5,5,9,9) gives (5,5,9,9).
    if (aEmpty) {
        dst = b;
    } else if (bEmpty) {
        dst = a;
    } else {
        // The bounding box of both, including any gap between them.
        dst = TRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom)};
    }
    return true;
}

}  // namespace desk
