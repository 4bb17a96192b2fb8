// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Clipping of a copy to both surfaces.
#include "Clip.h"

#include "Portability.h"

#include <algorithm>

namespace desk::detail {

namespace {

// Inlined into Clip, so that each axis's map is built in place rather than
// stored field by field and read back whole (a stalled store forwarding).
ZYN_ALWAYS_INLINE std::optional<AxisMap> ClipAxis(long long d, long long dw, int dstSize, long long s, long long sw,
                                                  int srcSize) {
    if (dw == 0 || sw == 0) return std::nullopt;
    AxisMap m;
    m.dstAbs = dw < 0 ? -dw : dw;
    m.srcAbs = sw < 0 ? -sw : sw;
    m.mirror = (dw < 0) != (sw < 0);
    const long long dLow = dw < 0 ? d + dw : d;
    m.srcLow = sw < 0 ? s + sw : s;

    // Destination indices inside the destination surface.
    long long lo = std::max(0LL, -dLow);
    long long hi = std::min(m.dstAbs, dstSize - dLow);
    // Source offsets (0 .. S-1 from the sampled end) inside the source surface.
    long long jLo = m.mirror ? m.srcLow + m.srcAbs - srcSize : -m.srcLow;
    long long jHi = m.mirror ? m.srcLow + m.srcAbs : srcSize - m.srcLow;
    jLo = std::max(jLo, 0LL);
    jHi = std::min(jHi, m.srcAbs);
    if (jLo >= jHi) return std::nullopt;
    // Samples grow with the index, so the valid offsets are one index range;
    // at the same size index and offset are one (no division). Offset 0 is
    // first reached at index 0 and offset S at index D, so a source read to
    // its ends needs no division either.
    const bool same = m.srcAbs == m.dstAbs;
    if (jLo > 0) lo = std::max(lo, same ? jLo : FirstIndexReaching(jLo, m.srcAbs, m.dstAbs));
    if (jHi < m.srcAbs) hi = std::min(hi, same ? jHi : FirstIndexReaching(jHi, m.srcAbs, m.dstAbs));
    if (lo >= hi) return std::nullopt;
    m.indexFirst = lo;
    m.dstFirst = static_cast<int>(dLow + lo);
    m.count = static_cast<int>(hi - lo);
    return m;
}

}  // namespace

void CheckCoordinate(long long v) {
    if (v < -kMaxCoordinate || v > kMaxCoordinate) throw ERangeError();
}

std::optional<Clipped> Clip(const TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& src, int sx, int sy,
                            int sw, int sh) {
    for (long long v : {dx, dy, dw, dh, sx, sy, sw, sh}) CheckCoordinate(v);
    auto x = ClipAxis(dx, dw, dst.Width(), sx, sw, src.Width());
    if (!x) return std::nullopt;
    auto y = ClipAxis(dy, dh, dst.Height(), sy, sh, src.Height());
    if (!y) return std::nullopt;
    return Clipped{*x, *y};
}

}  // namespace desk::detail
