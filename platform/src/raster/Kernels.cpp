// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The copy kernels of StretchBlt and BrushBlt and their table.
//
// Naming: a name says what it covers, then how it reads source columns.
// - `Op*`: the operation on one pixel (`OpSrcCopy`, `OpSrcAnd`, ...);
// - `Row*`: one destination row, `Box*`: every row of a clipped box;
// - `...Direct` reads source columns one to one (same width, not mirrored),
//   `...Scaled` through a column table (stretching, shrinking or mirroring),
//   `BoxDirectOrScaled` takes whichever the box needs; rows are mapped one
//   at a time in all of them; `BoxCopyDirect`, the source copy with rows and
//   columns one to one, steps its row pointers instead;
// - `DirectKernel`/`ScaledKernel`: a box walk with one operation for one
//   pixel type, the entries of the kernel table (`kKernels`);
// - `Blit*`: one clipped copy, `BlitSameFormat` through the table,
//   `BlitConverting` through RGB between different pixel formats.
// Clip() runs first (Clip.h).
#include "Clip.h"
#include "Portability.h"
#include "Raster.h"
#include "Rop.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace desk {

using detail::Clip;
using detail::Clipped;
using detail::Rop3;
using detail::RopIndex;

namespace {

using detail::AxisMap;
using detail::AxisWalk;
using detail::Direct;
using detail::SourceOf;

// ---------------------------------------------------------------------------
// Per-pixel operations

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
Box<P> MakeBox(const TBitmap::TPixelWrite& dst, const TBitmap& dstBitmap, const TBitmap& src, const Clipped& c) {
    return Box<P>{reinterpret_cast<P*>(dst.Bits()),
                  dstBitmap.Width(),
                  reinterpret_cast<const P*>(src.Bits()),
                  src.Width(),
                  c.x,
                  c.y};
}

// One row of each walk. Source and destination never overlap here (a copy
// onto itself reads a snapshot), which the restrict-qualified parameters tell
// the compiler so that it can vectorise the loops.
template <class P, class Op>
inline void RowDirect(P* ZYN_RESTRICT d, const P* ZYN_RESTRICT s, int n, const Op& op) {
    for (int i = 0; i < n; ++i) d[i] = op(d[i], s[i]);
}

// A source copy of `bytes` contiguous bytes: one row, or a box of whole rows.
inline void CopyBytes(void* ZYN_RESTRICT d, const void* ZYN_RESTRICT s, std::size_t bytes) {
#ifdef __EMSCRIPTEN__
    // Emscripten's memcpy hands every copy of 512 bytes or more (a stage
    // row) to JavaScript, a call out of the module each time; blocks of 64
    // bytes copied inline stay in it.
    auto* db = static_cast<unsigned char*>(d);
    const auto* sb = static_cast<const unsigned char*>(s);
    for (; bytes >= 64; bytes -= 64, db += 64, sb += 64) __builtin_memcpy_inline(db, sb, 64);
    std::memcpy(db, sb, bytes);
#else
    std::memcpy(d, s, bytes);
#endif
}

template <class P>
inline void RowDirect(P* ZYN_RESTRICT d, const P* ZYN_RESTRICT s, int n, const OpSrcCopy<P>&) {
    CopyBytes(d, s, static_cast<std::size_t>(n) * sizeof(P));
}

template <class P, class Op>
inline void RowScaled(P* ZYN_RESTRICT d, const P* ZYN_RESTRICT s, const std::int32_t* ZYN_RESTRICT cols, int n,
                      const Op& op) {
    for (int i = 0; i < n; ++i) d[i] = op(d[i], s[cols[i]]);
}

template <class P, class Op>
void BoxDirect(const Box<P>& b, const Op op) {
    const int srcX = SourceOf(b.x, 0);
    AxisWalk rows(b.y);
    for (int k = 0; k < b.y.count; ++k)
        RowDirect(b.dst + (b.y.dstFirst + k) * b.dstStride + b.x.dstFirst, b.src + rows.Next() * b.srcStride + srcX,
                  b.x.count, op);
}

template <class P, class Op>
void BoxScaled(const Box<P>& b, const Op op) {
    constexpr int kChunk = 512;
    std::array<std::int32_t, kChunk> columns;
    AxisWalk cols(b.x);
    for (int c0 = 0; c0 < b.x.count; c0 += kChunk) {
        const int n = std::min(kChunk, b.x.count - c0);
        for (int i = 0; i < n; ++i) columns[static_cast<std::size_t>(i)] = cols.Next();
        AxisWalk rows(b.y);
        for (int k = 0; k < b.y.count; ++k)
            RowScaled(b.dst + (b.y.dstFirst + k) * b.dstStride + b.x.dstFirst + c0, b.src + rows.Next() * b.srcStride,
                      columns.data(), n, op);
    }
}

template <class P, class Op>
void BoxDirectOrScaled(const Box<P>& b, const Op& op) {
    if (Direct(b.x))
        BoxDirect(b, op);
    else
        BoxScaled(b, op);
}

// A source copy with rows as well as columns one to one (the stage's erase
// and present): the row pointers step by the strides, without a row map or
// the box read again after each row's copy, and a box of whole rows, back to
// back in both bitmaps, is one copy.
template <class P>
void BoxCopyDirect(const Box<P>& b) {
    const std::ptrdiff_t dstStride = b.dstStride, srcStride = b.srcStride;
    P* d = b.dst + b.y.dstFirst * dstStride + b.x.dstFirst;
    const P* s = b.src + SourceOf(b.y, 0) * srcStride + SourceOf(b.x, 0);
    const std::size_t bytes = static_cast<std::size_t>(b.x.count) * sizeof(P);
    int rows = b.y.count;
    if (b.x.count == dstStride && b.x.count == srcStride) {
        CopyBytes(d, s, bytes * static_cast<std::size_t>(rows));
        return;
    }
    for (; rows > 0; --rows, d += dstStride, s += srcStride) CopyBytes(d, s, bytes);
}

template <class P, template <class> class Op>
void DirectKernel(const Box<P>& b, const RopParams& p) {
    if constexpr (std::is_same_v<Op<P>, OpSrcCopy<P>>) {
        if (Direct(b.y)) return BoxCopyDirect(b);
    }
    BoxDirect(b, Op<P>(p));
}
template <class P, template <class> class Op>
void ScaledKernel(const Box<P>& b, const RopParams& p) {
    BoxScaled(b, Op<P>(p));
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
void BlitSameFormat(TBitmap& dst, const TBitmap& src, const Clipped& c, TCopyMode rop, const RopParams& params) {
    const TBitmap::TPixelWrite write = dst.WritePixels();
    const Box<P> box = MakeBox<P>(write, dst, src, c);
    for (const KernelRow<P>& row : kKernels<P>) {
        if (row.rop == rop || row.rop == 0) {
            (Direct(box.x) ? row.direct : row.scaled)(box, params);
            return;
        }
    }
}

// Different pixel formats: every source pixel goes through RGB to the
// destination's nearest value. Slow, and only for mixed formats.
template <class Op>
void BlitConverting(TBitmap& dst, const TBitmap& src, const Clipped& c, Op op) {
    const TPixelFormat df = dst.PixelFormat(), sf = src.PixelFormat();
    for (int k = 0; k < c.y.count; ++k) {
        const int ty = c.y.dstFirst + k, syy = SourceOf(c.y, k);
        for (int i = 0; i < c.x.count; ++i) {
            const int tx = c.x.dstFirst + i;
            const std::uint32_t s = src.RawPixelUnchecked(SourceOf(c.x, i), syy);
            dst.SetRawPixelUnchecked(tx, ty, op(dst.RawPixelUnchecked(tx, ty), s, NearestPixel(df, PixelToRGB(sf, s))));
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

TRect StretchBlt(TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& src, int sx, int sy, int sw, int sh,
                 TCopyMode rop) {
    const auto clipped = Clip(dst, dx, dy, dw, dh, src, sx, sy, sw, sh);
    if (!clipped) return TRect{};
    const RopParams params = ParamsFor(dst, rop);
    return WithDistinctSource(dst, src, [&](const TBitmap& source) {
        if (source.PixelFormat() != dst.PixelFormat()) {
            BlitConverting(dst, source, *clipped, [&](std::uint32_t d, std::uint32_t, std::uint32_t s) {
                return Rop3(params.code, params.pattern, s, d, params.mask);
            });
        } else if (dst.PixelFormat() == TPixelFormat::pf32bit) {
            BlitSameFormat<std::uint32_t>(dst, source, *clipped, rop, params);
        } else {
            BlitSameFormat<std::uint16_t>(dst, source, *clipped, rop, params);
        }
        return clipped->Area();
    });
}

namespace detail {

TRect BrushBlt(TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& src, int sx, int sy, int sw, int sh,
               std::uint32_t srcKey, std::uint32_t dstBrush) {
    const auto clipped = Clip(dst, dx, dy, dw, dh, src, sx, sy, sw, sh);
    if (!clipped) return TRect{};
    return WithDistinctSource(dst, src, [&](const TBitmap& source) {
        if (source.PixelFormat() != dst.PixelFormat()) {
            BlitConverting(dst, source, *clipped, [&](std::uint32_t, std::uint32_t raw, std::uint32_t s) {
                return raw == srcKey ? dstBrush : s;
            });
        } else if (const TBitmap::TPixelWrite write = dst.WritePixels(); dst.PixelFormat() == TPixelFormat::pf32bit) {
            BoxDirectOrScaled(MakeBox<std::uint32_t>(write, dst, source, *clipped),
                              OpBrushKey<std::uint32_t>{srcKey, dstBrush});
        } else {
            BoxDirectOrScaled(
                MakeBox<std::uint16_t>(write, dst, source, *clipped),
                OpBrushKey<std::uint16_t>{static_cast<std::uint16_t>(srcKey), static_cast<std::uint16_t>(dstBrush)});
        }
        return clipped->Area();
    });
}

}  // namespace detail

}  // namespace desk
