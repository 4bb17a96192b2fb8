// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
/// \file
/// \ingroup desk_core
/// Basic value types of the desktop layer: errors, checked 16-bit arithmetic,
/// points and rectangles.
///
/// Coordinates are signed 16-bit, as on the desktop the kit was written for.
/// Every conversion and every sum that can leave that range goes through the
/// checked helpers below, so overflow is reported in one place and with one
/// text: "Integer overflow" for sums and differences, "Range check error" for
/// values that are rounded, truncated or indexed into a range.
#pragma once

#include "desk/Cxx20.h"
#if ZYNSPRITE_CXX20

#include <cstdint>
#include <stdexcept>
#include <string>
#include "desk/Export.h"

namespace desk {

/// \addtogroup desk_core
/// @{

// ---------------------------------------------------------------------------
// Errors

/// Base of every error the desktop layer and the kit raise. `what()` is the
/// message shown to the user.
class ZYN_DESK_API Exception : public std::runtime_error {
public:
    /// The error with `message` as its text.
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    /// The message, as `what()` gives it.
    [[nodiscard]] std::string Message() const { return what(); }
};

/// A 16-bit sum or difference left -32768..32767.
class ZYN_DESK_API EIntOverflow : public Exception {
public:
    EIntOverflow() : Exception("Integer overflow") {}
};

/// A converted or indexed value did not fit its range. The message is always
/// "Range check error"; where the range is known, Low() and High() give it,
/// so that a caller with more context (the form file reader) can name it.
class ZYN_DESK_API ERangeError : public Exception {
public:
    ERangeError() : Exception("Range check error") {}
    /// The same for a value that had to lie in low..high.
    ERangeError(long long low, long long high) : Exception("Range check error"), low_(low), high_(high), known_(true) {}
    /// Whether Low() and High() give the range.
    [[nodiscard]] bool RangeKnown() const { return known_; }
    /// The least value the range held.
    [[nodiscard]] long long Low() const { return low_; }
    /// The greatest value the range held.
    [[nodiscard]] long long High() const { return high_; }

private:
    long long low_ = 0;
    long long high_ = 0;
    bool known_ = false;
};

/// An operation that is not valid for the object in its current state.
class ZYN_DESK_API EInvalidOperation : public Exception {
public:
    using Exception::Exception;  ///< the error with a message of its own
};

/// A picture file could not be decoded; the message names the problem.
class ZYN_DESK_API EInvalidGraphic : public Exception {
public:
    using Exception::Exception;  ///< the error with a message of its own
};

// ---------------------------------------------------------------------------
// Checked 16-bit arithmetic

using Integer = std::int16_t;  ///< signed 16-bit coordinate
using Word = std::uint16_t;    ///< unsigned 16-bit count or index

/// The value as a 16-bit integer; "Integer overflow" if it does not fit.
[[nodiscard]] ZYN_DESK_API Integer Check16(long long value);
/// a + b in 16 bits; "Integer overflow" if the sum leaves the range.
[[nodiscard]] ZYN_DESK_API Integer Add16(long long a, long long b);
/// a - b in 16 bits; "Integer overflow" if the difference leaves the range.
[[nodiscard]] ZYN_DESK_API Integer Sub16(long long a, long long b);
/// The value as a 16-bit integer; "Range check error" if it does not fit.
[[nodiscard]] ZYN_DESK_API Integer Range16(long long value);
/// Nearest integer, halves to the even neighbour; "Range check error" if the
/// result does not fit 16 bits or the value is NaN or infinite.
[[nodiscard]] ZYN_DESK_API Integer Round16(double value);
/// Toward zero; "Range check error" as for Round16.
[[nodiscard]] ZYN_DESK_API Integer Trunc16(double value);
/// Nearest integer, halves to even, into 32 bits ("Range check error" when it
/// does not fit).
[[nodiscard]] ZYN_DESK_API std::int32_t Round32(double value);

// ---------------------------------------------------------------------------
// Points and rectangles

/// A point in pixels.
struct TPoint {
    Integer x = 0;  ///< column, left to right
    Integer y = 0;  ///< row, top to bottom
    friend bool operator==(TPoint, TPoint) = default;
};

/// A rectangle: columns left .. right-1 and rows top .. bottom-1 when used
/// for a copy. A reversed rectangle (right < left or bottom < top) covers the
/// same pixels as its normalised form. (0, 0, 0, 0) stands for no rectangle.
struct TRect {
    Integer left = 0;    ///< first column
    Integer top = 0;     ///< first row
    Integer right = 0;   ///< column after the last
    Integer bottom = 0;  ///< row after the last
    friend bool operator==(const TRect&, const TRect&) = default;
};

/// A sprite's two refresh rectangles: where it was and where it is.
struct TSprRectPair {
    TRect OldRect;  ///< where the sprite was drawn before
    TRect NewRect;  ///< where it is drawn now
    friend bool operator==(const TSprRectPair&, const TSprRectPair&) = default;
};

/// Point from two values; "Range check error" if one does not fit 16 bits.
[[nodiscard]] ZYN_DESK_API TPoint Point(long long x, long long y);
/// Rectangle from four values; "Range check error" if one does not fit.
[[nodiscard]] ZYN_DESK_API TRect Rect(long long left, long long top, long long right, long long bottom);

/// The same pixels with left <= right and top <= bottom (a reversed rectangle,
/// as a mirrored drawing rectangle is, covers the pixels between its edges).
[[nodiscard]] ZYN_DESK_API TRect NormalisedRect(const TRect& r);

/// True for a rectangle with no area: right <= left or bottom <= top
/// (reversed rectangles count as empty here).
[[nodiscard]] ZYN_DESK_API bool IsRectEmpty(const TRect& r);

/// Intersection of a and b. Returns true and stores it in dst when it has a
/// positive width and height; otherwise stores (0, 0, 0, 0) and returns false.
/// An empty or reversed rectangle intersects nothing.
ZYN_DESK_API bool IntersectRect(TRect& dst, const TRect& a, const TRect& b);

/// Smallest rectangle containing a and b. An empty or reversed operand is left
/// out; when both are, dst is (0, 0, 0, 0) and the result false.
ZYN_DESK_API bool UnionRect(TRect& dst, const TRect& a, const TRect& b);

/// @}

}  // namespace desk

#endif  // ZYNSPRITE_CXX20
