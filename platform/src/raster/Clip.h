// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Clipping: which destination pixels a copy writes and which source pixel each
// samples. Clip() runs before any kernel and alone decides which pixels are
// touched: the kernels only ever see boxes that lie inside both surfaces.
#pragma once

#include "desk/Graphics.h"

#include <optional>

namespace desk::detail {

// Coordinates and extents beyond this are refused; it keeps every product in
// the sampling arithmetic far inside 64 bits.
inline constexpr long long kMaxCoordinate = 1LL << 24;

/// "Range check error" for a coordinate or extent beyond +-kMaxCoordinate.
void CheckCoordinate(long long v);

// The mapping of one axis after clipping: the k-th written destination pixel
// (k = 0 .. count-1) is dstFirst + k and samples source coordinate
// SourceOf(map, k). Data only: the code that reads it is below, with internal
// linkage, so that the AVX2 walks (compiled with other instructions) get
// copies of their own.
struct AxisMap {
    int dstFirst = 0;
    int count = 0;
    long long srcLow = 0;  // left (top) of the normalised source extent
    long long srcAbs = 1;
    long long dstAbs = 1;
    long long indexFirst = 0;  // index of dstFirst within the normalised destination
    bool mirror = false;
};

struct Clipped {
    AxisMap x, y;
    [[nodiscard]] TRect Area() const {
        return TRect{static_cast<Integer>(x.dstFirst), static_cast<Integer>(y.dstFirst),
                     static_cast<Integer>(x.dstFirst + x.count), static_cast<Integer>(y.dstFirst + y.count)};
    }
};

// The one clipping routine. Nothing outside either surface is ever part of the
// result; none when nothing is written.
std::optional<Clipped> Clip(const TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& src, int sx, int sy,
                            int sw, int sh);

namespace {

inline long long FloorDiv(long long a, long long b) {  // b > 0
    long long q = a / b;
    if (a % b != 0 && a < 0) --q;
    return q;
}

inline long long CeilDiv(long long a, long long b) { return -FloorDiv(-a, b); }

// Smallest destination index i whose sample floor((2i+1)S / 2D) is >= k.
inline long long FirstIndexReaching(long long k, long long s, long long d) { return CeilDiv(2 * d * k - s, 2 * s); }

// Same width and not mirrored: source columns are read one to one.
[[nodiscard]] inline bool Direct(const AxisMap& m) { return m.srcAbs == m.dstAbs && !m.mirror; }

[[nodiscard]] inline int SourceOf(const AxisMap& m, int k) {
    const long long i = m.indexFirst + k;
    const long long j = ((2 * i + 1) * m.srcAbs) / (2 * m.dstAbs);
    return static_cast<int>(m.mirror ? m.srcLow + m.srcAbs - 1 - j : m.srcLow + j);
}

// The samples of an axis in index order, without a division per step:
// floor((2i + 1) S / 2D) kept as quotient and remainder.
class AxisWalk {
public:
    explicit AxisWalk(const AxisMap& m)
        : den_(2 * m.dstAbs), low_(m.srcLow), last_(m.srcLow + m.srcAbs - 1), mirror_(m.mirror) {
        // S / 2D is the sample of index 0 and gives the step 2S / 2D too:
        // twice its quotient, plus one when twice its remainder reaches 2D.
        const long long q = m.srcAbs / den_, r = m.srcAbs % den_;
        const bool carry = 2 * r >= den_;
        step_ = 2 * q + (carry ? 1 : 0);
        rest_ = 2 * r - (carry ? den_ : 0);
        q_ = q;
        r_ = r;
        if (m.indexFirst != 0) {
            const long long num = (2 * m.indexFirst + 1) * m.srcAbs;
            q_ = num / den_;
            r_ = num % den_;
        }
    }
    /// The current sample; then on to the next index.
    int Next() {
        const long long j = q_;
        q_ += step_;
        r_ += rest_;
        if (r_ >= den_) {
            r_ -= den_;
            ++q_;
        }
        return static_cast<int>(mirror_ ? last_ - j : low_ + j);
    }

private:
    long long den_, step_ = 0, rest_ = 0, low_, last_;
    bool mirror_;
    long long q_ = 0, r_ = 0;
};

}  // namespace

}  // namespace desk::detail
