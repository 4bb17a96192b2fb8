// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The reference: every destination pixel of the whole normalised rectangle
// visited in turn, its sample computed and bounds-checked on its own. It shares
// nothing with the kernels but the raster-operation formula.
#include "Clip.h"
#include "Rop.h"

#include "desk/Testing.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace desk {

using detail::CheckCoordinate;
using detail::Rop3;
using detail::RopIndex;

namespace {

std::uint32_t ReferenceOp(TCopyMode rop, std::uint32_t d, std::uint32_t s, std::uint32_t pattern, std::uint32_t mask) {
    switch (rop) {
        case SRCCOPY: return s;
        case SRCINVERT: return d ^ s;
        case SRCAND: return d & s;
        case SRCPAINT: return d | s;
        default: return Rop3(RopIndex(rop), pattern, s, d, mask);
    }
}

// Source coordinate sampled by destination index i of an extent.
long long ReferenceSample(long long i, long long dw, long long s, long long sw) {
    const long long dAbs = dw < 0 ? -dw : dw, sAbs = sw < 0 ? -sw : sw;
    const long long sLow = sw < 0 ? s + sw : s;
    const long long j = ((2 * i + 1) * sAbs) / (2 * dAbs);
    return ((dw < 0) != (sw < 0)) ? sLow + sAbs - 1 - j : sLow + j;
}

}  // namespace

TRect StretchBltReference(TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& src, int sx, int sy, int sw,
                          int sh, TCopyMode rop) {
    for (long long v : {dx, dy, dw, dh, sx, sy, sw, sh}) CheckCoordinate(v);
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return TRect{};
    if (&dst == &src) {
        const TBitmap snapshot(src);
        return StretchBltReference(dst, dx, dy, dw, dh, snapshot, sx, sy, sw, sh, rop);
    }
    const TPixelFormat df = dst.PixelFormat(), sf = src.PixelFormat();
    const std::uint32_t pattern = NearestPixel(df, ColorToRGB(dst.Canvas().Brush.Color));
    const long long dLowX = dw < 0 ? dx + dw : dx, dLowY = dh < 0 ? dy + dh : dy;
    int left = std::numeric_limits<int>::max(), top = left, right = std::numeric_limits<int>::min(), bottom = right;
    // Only indices whose destination pixel lies on the surface are visited, so
    // that extents at the coordinate limits stay cheap; each is still checked.
    const auto onSurface = [](long long low, long long extent, int size) {
        return std::pair{std::max(0LL, -low), std::min(extent < 0 ? -extent : extent, size - low)};
    };
    const auto [iyFirst, iyEnd] = onSurface(dLowY, dh, dst.Height());
    const auto [ixFirst, ixEnd] = onSurface(dLowX, dw, dst.Width());
    for (long long iy = iyFirst; iy < iyEnd; ++iy) {
        const long long ty = dLowY + iy, syy = ReferenceSample(iy, dh, sy, sh);
        if (ty < 0 || ty >= dst.Height() || syy < 0 || syy >= src.Height()) continue;
        for (long long ix = ixFirst; ix < ixEnd; ++ix) {
            const long long tx = dLowX + ix, sxx = ReferenceSample(ix, dw, sx, sw);
            if (tx < 0 || tx >= dst.Width() || sxx < 0 || sxx >= src.Width()) continue;
            std::uint32_t s = src.RawPixelUnchecked(static_cast<int>(sxx), static_cast<int>(syy));
            if (sf != df) s = NearestPixel(df, PixelToRGB(sf, s));
            const int px = static_cast<int>(tx), py = static_cast<int>(ty);
            dst.SetRawPixelUnchecked(px, py, ReferenceOp(rop, dst.RawPixelUnchecked(px, py), s, pattern, AllBits(df)));
            left = std::min(left, px);
            top = std::min(top, py);
            right = std::max(right, px + 1);
            bottom = std::max(bottom, py + 1);
        }
    }
    if (right < left) return TRect{};
    return TRect{static_cast<Integer>(left), static_cast<Integer>(top), static_cast<Integer>(right),
                 static_cast<Integer>(bottom)};
}

}  // namespace desk
