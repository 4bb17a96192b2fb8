// The raster core: clipping, the per-pixel operations and the copy kernels.
//
// Naming: a kernel is named after how it walks the source. `DirectKernel`
// reads source columns one to one (same width, not mirrored); `ScaledKernel`
// reads them through a column table (stretching, shrinking or mirroring).
// Rows are mapped one at a time in both. Each kernel is instantiated with an
// operation `Op*` for one pixel type. Clip() runs first and alone decides
// which pixels are touched: the kernels only ever see boxes that lie inside
// both surfaces.
#include "Raster.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

namespace desk {

namespace {

// Coordinates and extents beyond this are refused; it keeps every product in
// the sampling arithmetic far inside 64 bits.
constexpr long long kMaxCoordinate = 1LL << 24;

void CheckCoordinate(long long v) {
    if (v < -kMaxCoordinate || v > kMaxCoordinate) throw ERangeError();
}

long long FloorDiv(long long a, long long b) {  // b > 0
    long long q = a / b;
    if (a % b != 0 && a < 0) --q;
    return q;
}

long long CeilDiv(long long a, long long b) { return -FloorDiv(-a, b); }

// The mapping of one axis after clipping: the k-th written destination pixel
// (k = 0 .. count-1) is dstFirst + k and samples source coordinate Src(k).
struct AxisMap {
    int dstFirst = 0;
    int count = 0;
    long long srcLow = 0;  // left (top) of the normalised source extent
    long long srcAbs = 1;
    long long dstAbs = 1;
    long long indexFirst = 0;  // index of dstFirst within the normalised destination
    bool mirror = false;

    [[nodiscard]] bool Direct() const { return srcAbs == dstAbs && !mirror; }
    [[nodiscard]] int Src(int k) const {
        const long long i = indexFirst + k;
        const long long j = ((2 * i + 1) * srcAbs) / (2 * dstAbs);
        return static_cast<int>(mirror ? srcLow + srcAbs - 1 - j : srcLow + j);
    }
};

// Smallest destination index i whose sample floor((2i+1)S / 2D) is >= k.
long long FirstIndexReaching(long long k, long long s, long long d) {
    return CeilDiv(2 * d * k - s, 2 * s);
}

std::optional<AxisMap> ClipAxis(long long d, long long dw, int dstSize, long long s, long long sw,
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
    // Samples grow with the index, so the valid offsets are one index range.
    lo = std::max(lo, FirstIndexReaching(jLo, m.srcAbs, m.dstAbs));
    hi = std::min(hi, FirstIndexReaching(jHi, m.srcAbs, m.dstAbs));
    if (lo >= hi) return std::nullopt;
    m.indexFirst = lo;
    m.dstFirst = static_cast<int>(dLow + lo);
    m.count = static_cast<int>(hi - lo);
    return m;
}

struct Clipped {
    AxisMap x, y;
    [[nodiscard]] TRect Area() const {
        return TRect{static_cast<Integer>(x.dstFirst), static_cast<Integer>(y.dstFirst),
                     static_cast<Integer>(x.dstFirst + x.count), static_cast<Integer>(y.dstFirst + y.count)};
    }
};

// The one clipping routine: which destination pixels a copy writes and where
// each samples. Nothing outside either surface is ever part of the result.
std::optional<Clipped> Clip(const TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& src,
                            int sx, int sy, int sw, int sh) {
    for (long long v : {dx, dy, dw, dh, sx, sy, sw, sh}) CheckCoordinate(v);
    auto x = ClipAxis(dx, dw, dst.Width(), sx, sw, src.Width());
    if (!x) return std::nullopt;
    auto y = ClipAxis(dy, dh, dst.Height(), sy, sh, src.Height());
    if (!y) return std::nullopt;
    return Clipped{*x, *y};
}

// ---------------------------------------------------------------------------
// Per-pixel operations

/// Any ternary raster operation by its index byte: bit m of `code` is the
/// result for pattern bit m&4, source bit m&2, destination bit m&1.
constexpr std::uint32_t Rop3(std::uint8_t code, std::uint32_t p, std::uint32_t s, std::uint32_t d,
                             std::uint32_t mask) {
    std::uint32_t r = 0;
    for (int m = 0; m < 8; ++m) {
        if ((code >> m) & 1)
            r |= ((m & 4) ? p : ~p) & ((m & 2) ? s : ~s) & ((m & 1) ? d : ~d);
    }
    return r & mask;
}

std::uint8_t RopIndex(TCopyMode rop) { return static_cast<std::uint8_t>((rop >> 16) & 0xFFu); }

struct RopParams {
    std::uint8_t code;
    std::uint32_t pattern;  // the destination canvas's brush, stored value
    std::uint32_t mask;     // all bits of the pixel format
};

template <class P>
struct OpSrcCopy {
    explicit OpSrcCopy(const RopParams&) {}
    P operator()(P, P s) const { return s; }
};
template <class P>
struct OpSrcInvert {
    explicit OpSrcInvert(const RopParams&) {}
    P operator()(P d, P s) const { return static_cast<P>(d ^ s); }
};
template <class P>
struct OpSrcAnd {
    explicit OpSrcAnd(const RopParams&) {}
    P operator()(P d, P s) const { return static_cast<P>(d & s); }
};
template <class P>
struct OpSrcPaint {
    explicit OpSrcPaint(const RopParams&) {}
    P operator()(P d, P s) const { return static_cast<P>(d | s); }
};
template <class P>
struct OpGeneral {
    explicit OpGeneral(const RopParams& p) : params(p) {}
    P operator()(P d, P s) const { return static_cast<P>(Rop3(params.code, params.pattern, s, d, params.mask)); }
    RopParams params;
};
template <class P>
struct OpBrushKey {
    P key, brush;
    P operator()(P, P s) const { return s == key ? brush : s; }
};

// ---------------------------------------------------------------------------
// Kernels

template <class P>
struct Box {
    P* dst;
    std::ptrdiff_t dstStride;  // in pixels
    const P* src;
    std::ptrdiff_t srcStride;
    AxisMap x, y;
};

template <class P>
Box<P> MakeBox(TBitmap& dst, const TBitmap& src, const Clipped& c) {
    return Box<P>{reinterpret_cast<P*>(dst.Bits()), dst.Width(), reinterpret_cast<const P*>(src.Bits()),
                  src.Width(), c.x, c.y};
}

// One row of each walk. Source and destination never overlap here (a copy
// onto itself reads a snapshot), which the restrict-qualified parameters tell
// the compiler so that it can vectorise the loops.
template <class P, class Op>
inline void RowDirect(P* __restrict d, const P* __restrict s, int n, const Op& op) {
    for (int i = 0; i < n; ++i) d[i] = op(d[i], s[i]);
}

template <class P, class Op>
inline void RowScaled(P* __restrict d, const P* __restrict s, const std::int32_t* __restrict cols, int n,
                      const Op& op) {
    for (int i = 0; i < n; ++i) d[i] = op(d[i], s[cols[i]]);
}

template <class P, class Op>
void RunDirect(const Box<P>& b, const Op op) {
    const int srcX = b.x.Src(0);
    for (int k = 0; k < b.y.count; ++k)
        RowDirect(b.dst + (b.y.dstFirst + k) * b.dstStride + b.x.dstFirst, b.src + b.y.Src(k) * b.srcStride + srcX,
                  b.x.count, op);
}

template <class P, class Op>
void RunScaled(const Box<P>& b, const Op op) {
    constexpr int kChunk = 512;
    std::array<std::int32_t, kChunk> columns;
    for (int c0 = 0; c0 < b.x.count; c0 += kChunk) {
        const int n = std::min(kChunk, b.x.count - c0);
        for (int i = 0; i < n; ++i) columns[static_cast<std::size_t>(i)] = b.x.Src(c0 + i);
        for (int k = 0; k < b.y.count; ++k)
            RowScaled(b.dst + (b.y.dstFirst + k) * b.dstStride + b.x.dstFirst + c0, b.src + b.y.Src(k) * b.srcStride,
                      columns.data(), n, op);
    }
}

template <class P, class Op>
void Run(const Box<P>& b, const Op& op) {
    if (b.x.Direct())
        RunDirect(b, op);
    else
        RunScaled(b, op);
}

template <class P, template <class> class Op>
void DirectKernel(const Box<P>& b, const RopParams& p) {
    RunDirect(b, Op<P>(p));
}
template <class P, template <class> class Op>
void ScaledKernel(const Box<P>& b, const RopParams& p) {
    RunScaled(b, Op<P>(p));
}

template <class P>
struct KernelRow {
    TCopyMode rop;  // 0: the catch-all last row
    void (*direct)(const Box<P>&, const RopParams&);
    void (*scaled)(const Box<P>&, const RopParams&);
};

template <class P>
constexpr KernelRow<P> kKernels[] = {
    {SRCCOPY, DirectKernel<P, OpSrcCopy>, ScaledKernel<P, OpSrcCopy>},
    {SRCINVERT, DirectKernel<P, OpSrcInvert>, ScaledKernel<P, OpSrcInvert>},
    {SRCAND, DirectKernel<P, OpSrcAnd>, ScaledKernel<P, OpSrcAnd>},
    {SRCPAINT, DirectKernel<P, OpSrcPaint>, ScaledKernel<P, OpSrcPaint>},
    {0, DirectKernel<P, OpGeneral>, ScaledKernel<P, OpGeneral>},
};

template <class P>
void RunRop(TBitmap& dst, const TBitmap& src, const Clipped& c, TCopyMode rop, const RopParams& params) {
    const Box<P> box = MakeBox<P>(dst, src, c);
    for (const KernelRow<P>& row : kKernels<P>) {
        if (row.rop == rop || row.rop == 0) {
            (box.x.Direct() ? row.direct : row.scaled)(box, params);
            return;
        }
    }
}

// Different pixel formats: every source pixel goes through RGB to the
// destination's nearest value. Slow, and only for mixed formats.
template <class Op>
void RunConverting(TBitmap& dst, const TBitmap& src, const Clipped& c, Op op) {
    const TPixelFormat df = dst.PixelFormat(), sf = src.PixelFormat();
    for (int k = 0; k < c.y.count; ++k) {
        const int ty = c.y.dstFirst + k, syy = c.y.Src(k);
        for (int i = 0; i < c.x.count; ++i) {
            const int tx = c.x.dstFirst + i;
            const std::uint32_t s = src.RawPixel(c.x.Src(i), syy);
            dst.SetRawPixel(tx, ty, op(dst.RawPixel(tx, ty), s, NearestPixel(df, PixelToRGB(sf, s))));
        }
    }
}

RopParams ParamsFor(const TBitmap& dst, TCopyMode rop) {
    const TPixelFormat f = dst.PixelFormat();
    return RopParams{RopIndex(rop), NearestPixel(f, ColorToRGB(dst.Canvas().Brush.Color)), AllBits(f)};
}

// A copy of a bitmap onto itself reads a snapshot of the source, so that every
// source pixel is read before any is written.
template <class Fn>
TRect WithDistinctSource(TBitmap& dst, const TBitmap& src, Fn&& fn) {
    if (&dst != &src) return fn(src);
    const TBitmap snapshot(src);
    return fn(snapshot);
}

}  // namespace

TRect StretchBlt(TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& src, int sx, int sy, int sw,
                 int sh, TCopyMode rop) {
    const auto clipped = Clip(dst, dx, dy, dw, dh, src, sx, sy, sw, sh);
    if (!clipped) return TRect{};
    const RopParams params = ParamsFor(dst, rop);
    return WithDistinctSource(dst, src, [&](const TBitmap& source) {
        if (source.PixelFormat() != dst.PixelFormat()) {
            RunConverting(dst, source, *clipped, [&](std::uint32_t d, std::uint32_t, std::uint32_t s) {
                return Rop3(params.code, params.pattern, s, d, params.mask);
            });
        } else if (dst.PixelFormat() == TPixelFormat::pf32bit) {
            RunRop<std::uint32_t>(dst, source, *clipped, rop, params);
        } else {
            RunRop<std::uint16_t>(dst, source, *clipped, rop, params);
        }
        return clipped->Area();
    });
}

namespace detail {

TRect BrushBlt(TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& src, int sx, int sy, int sw,
               int sh, std::uint32_t srcKey, std::uint32_t dstBrush) {
    const auto clipped = Clip(dst, dx, dy, dw, dh, src, sx, sy, sw, sh);
    if (!clipped) return TRect{};
    return WithDistinctSource(dst, src, [&](const TBitmap& source) {
        if (source.PixelFormat() != dst.PixelFormat()) {
            RunConverting(dst, source, *clipped, [&](std::uint32_t, std::uint32_t raw, std::uint32_t s) {
                return raw == srcKey ? dstBrush : s;
            });
        } else if (dst.PixelFormat() == TPixelFormat::pf32bit) {
            Run(MakeBox<std::uint32_t>(dst, source, *clipped), OpBrushKey<std::uint32_t>{srcKey, dstBrush});
        } else {
            Run(MakeBox<std::uint16_t>(dst, source, *clipped),
                OpBrushKey<std::uint16_t>{static_cast<std::uint16_t>(srcKey), static_cast<std::uint16_t>(dstBrush)});
        }
        return clipped->Area();
    });
}

}  // namespace detail

// ---------------------------------------------------------------------------
// The reference: every destination pixel of the whole normalised rectangle
// visited in turn, its sample computed and bounds-checked on its own.

namespace {

std::uint32_t ReferenceOp(TCopyMode rop, std::uint32_t d, std::uint32_t s, std::uint32_t pattern,
                          std::uint32_t mask) {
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

TRect StretchBltReference(TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& src, int sx, int sy,
                          int sw, int sh, TCopyMode rop) {
    for (long long v : {dx, dy, dw, dh, sx, sy, sw, sh}) CheckCoordinate(v);
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0) return TRect{};
    if (&dst == &src) {
        const TBitmap snapshot(src);
        return StretchBltReference(dst, dx, dy, dw, dh, snapshot, sx, sy, sw, sh, rop);
    }
    const TPixelFormat df = dst.PixelFormat(), sf = src.PixelFormat();
    const std::uint32_t pattern = NearestPixel(df, ColorToRGB(dst.Canvas().Brush.Color));
    const long long dLowX = dw < 0 ? dx + dw : dx, dLowY = dh < 0 ? dy + dh : dy;
    int left = std::numeric_limits<int>::max(), top = left, right = std::numeric_limits<int>::min(),
        bottom = right;
    for (long long iy = 0; iy < (dh < 0 ? -dh : dh); ++iy) {
        const long long ty = dLowY + iy, syy = ReferenceSample(iy, dh, sy, sh);
        if (ty < 0 || ty >= dst.Height() || syy < 0 || syy >= src.Height()) continue;
        for (long long ix = 0; ix < (dw < 0 ? -dw : dw); ++ix) {
            const long long tx = dLowX + ix, sxx = ReferenceSample(ix, dw, sx, sw);
            if (tx < 0 || tx >= dst.Width() || sxx < 0 || sxx >= src.Width()) continue;
            std::uint32_t s = src.RawPixel(static_cast<int>(sxx), static_cast<int>(syy));
            if (sf != df) s = NearestPixel(df, PixelToRGB(sf, s));
            const int px = static_cast<int>(tx), py = static_cast<int>(ty);
            dst.SetRawPixel(px, py, ReferenceOp(rop, dst.RawPixel(px, py), s, pattern, AllBits(df)));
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
