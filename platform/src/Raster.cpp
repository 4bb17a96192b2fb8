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
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZYN_RASTER_X86 1
#endif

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

// The samples of an axis in index order, without a division per step:
// floor((2i + 1) S / 2D) kept as quotient and remainder.
class AxisWalk {
public:
    explicit AxisWalk(const AxisMap& m)
        : den_(2 * m.dstAbs), step_(2 * m.srcAbs / den_), rest_(2 * m.srcAbs % den_), low_(m.srcLow),
          last_(m.srcLow + m.srcAbs - 1), mirror_(m.mirror) {
        const long long num = (2 * m.indexFirst + 1) * m.srcAbs;
        q_ = num / den_;
        r_ = num % den_;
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
    long long den_, step_, rest_, low_, last_;
    bool mirror_;
    long long q_ = 0, r_ = 0;
};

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

template <class P>
inline void RowDirect(P* __restrict d, const P* __restrict s, int n, const OpSrcCopy<P>&) {
    std::memcpy(d, s, static_cast<std::size_t>(n) * sizeof(P));
}

template <class P, class Op>
inline void RowScaled(P* __restrict d, const P* __restrict s, const std::int32_t* __restrict cols, int n,
                      const Op& op) {
    for (int i = 0; i < n; ++i) d[i] = op(d[i], s[cols[i]]);
}

template <class P, class Op>
void RunDirect(const Box<P>& b, const Op op) {
    const int srcX = b.x.Src(0);
    AxisWalk rows(b.y);
    for (int k = 0; k < b.y.count; ++k)
        RowDirect(b.dst + (b.y.dstFirst + k) * b.dstStride + b.x.dstFirst, b.src + rows.Next() * b.srcStride + srcX,
                  b.x.count, op);
}

template <class P, class Op>
void RunScaled(const Box<P>& b, const Op op) {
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

// ---------------------------------------------------------------------------
// The sprite blit: destination := (destination AND mask) OR image in one
// pass, mask and image sampled alike. Three walks, by how source columns are
// read:
// - direct (same width, not mirrored): mask and image rows are read in place;
// - reversed (same width, mirrored): the rows are read backwards;
// - scaled: each source row is expanded once through the column table into
//   two row buffers, reused by every destination row that samples it.
// With an opaque-run index (IndexSpriteRuns) the direct and reversed walks
// copy only the image's opaque runs: where the mask is white the image is
// black, so those pixels keep the destination, and where it is black the
// result is the image. Every walk gives the reference's pixels.

}  // namespace

namespace detail {

struct TSpriteRuns {
    const TBitmap* mask = nullptr;        // the mask it was built from
    std::vector<std::uint32_t> rowStart;  // per row, its first run; Height + 1 entries
    std::vector<std::uint16_t> runs;      // begin and end column of each opaque run
    // The image's opaque pixels, run after run, so that unscaled rows read
    // one dense stream; rowPixels: where each row's pixels begin there.
    std::vector<std::byte> pixels;
    std::vector<std::uint32_t> rowPixels;
};

}  // namespace detail

namespace {

template <class P>
struct SpriteBox {
    P* dst;
    std::ptrdiff_t dstStride;  // in pixels
    const P* mask;
    const P* image;
    std::ptrdiff_t srcStride;
    int srcWidth;
    AxisMap x, y;
    const detail::TSpriteRuns* runs;  // null: combine every pixel
};

template <class P>
[[gnu::always_inline]] inline void BlendRow(P* __restrict d, const P* __restrict m, const P* __restrict s, int n) {
    for (int i = 0; i < n; ++i) d[i] = static_cast<P>((d[i] & m[i]) | s[i]);
}

// m and s point at the source pixel of the row's first destination pixel and
// are read backwards.
template <class P>
[[gnu::always_inline]] inline void BlendRowReversed(P* __restrict d, const P* __restrict m, const P* __restrict s,
                                                    int n) {
    for (int i = 0; i < n; ++i) d[i] = static_cast<P>((d[i] & m[-i]) | s[-i]);
}

template <class P>
[[gnu::always_inline]] inline void CopyReversed(P* __restrict d, const P* __restrict s, int n) {
    for (int i = 0; i < n; ++i) d[i] = s[-i];
}

// The opaque runs of source row sy.
struct RowRuns {
    const std::uint16_t* begin;
    int count;
};

inline RowRuns RunsOf(const detail::TSpriteRuns& r, int sy) {
    const std::uint32_t first = r.rowStart[static_cast<std::size_t>(sy)];
    return {r.runs.data() + 2 * std::size_t{first},
            static_cast<int>(r.rowStart[static_cast<std::size_t>(sy) + 1] - first)};
}

// A row with more runs than this is combined over the span from its first to
// its last opaque pixel instead: many short runs cost more one by one.
constexpr int kMaxRunsCopied = 2;

// Copies a run of n pixels; the wide walks bring their own.
struct CopyPlain {
    template <class P>
    [[gnu::always_inline]] void operator()(P* __restrict d, const P* __restrict s, int n) const {
        if (n >= 16) {
            std::memcpy(d, s, static_cast<std::size_t>(n) * sizeof(P));
            return;
        }
        for (int i = 0; i < n; ++i) d[i] = s[i];
    }
};

// Same width: srcX is the source column of the first destination column (the
// rightmost one read when mirrored).
template <class P, class Copy>
[[gnu::always_inline]] inline void SpriteUnscaled(const SpriteBox<P>& b, const Copy& copyRun) {
    const int n = b.x.count;
    const bool mirror = b.x.mirror;
    const int srcX = b.x.Src(0);
    const int lo = mirror ? srcX - n + 1 : srcX;  // source columns lo .. hi-1 are read
    const int hi = lo + n;
    // Destination offset of source column c.
    const auto at = [&](int c) { return mirror ? srcX - c : c - srcX; };
    // Combines source columns from .. to-1.
    const auto blend = [&](P* d, const P* m, const P* s, int from, int to) {
        if (mirror)
            BlendRowReversed(d + at(to - 1), m + to - 1, s + to - 1, to - from);
        else
            BlendRow(d + at(from), m + from, s + from, to - from);
    };
    // Rows mirrored at the same height are walked from the bottom, so that
    // the source is read in rising addresses, as the hardware prefetches best.
    const bool upward = b.y.mirror && b.y.srcAbs == b.y.dstAbs;
    const int firstRow = b.y.Src(0);
    AxisWalk rows(b.y);
    for (int j = 0; j < b.y.count; ++j) {
        const int k = upward ? b.y.count - 1 - j : j;
        const int sy = upward ? firstRow - k : rows.Next();
        P* d = b.dst + (b.y.dstFirst + k) * b.dstStride + b.x.dstFirst;
        const P* m = b.mask + sy * b.srcStride;
        const P* s = b.image + sy * b.srcStride;
        if (!b.runs) {
            blend(d, m, s, lo, hi);
            continue;
        }
        const RowRuns runs = RunsOf(*b.runs, sy);
        if (runs.count == 0) continue;
        if (runs.count > kMaxRunsCopied) {
            const int from = std::max<int>(runs.begin[0], lo), to = std::min<int>(runs.begin[2 * runs.count - 1], hi);
            if (from < to) blend(d, m, s, from, to);
            continue;
        }
        // The run's pixels as packed in the index: column c of a run that
        // begins at column `begin` is at packed + (c - begin).
        const P* packed = reinterpret_cast<const P*>(b.runs->pixels.data()) +
                          b.runs->rowPixels[static_cast<std::size_t>(sy)];
        for (int r = 0; r < runs.count; ++r) {
            const int begin = runs.begin[2 * r], end = runs.begin[2 * r + 1];
            const int from = std::max(begin, lo), to = std::min(end, hi);
            if (from < to) {
                if (mirror)
                    CopyReversed(d + at(to - 1), packed + (to - 1 - begin), to - from);
                else
                    copyRun(d + at(from), packed + (from - begin), to - from);
            }
            packed += end - begin;
        }
    }
}

constexpr int kSpriteChunk = 512;

// The chunk positions (0 .. n-1 of the chunk starting at destination index
// c0) whose sampled column lies in from .. to-1, by the inverse of the
// sampling rule rather than a search.
inline std::pair<int, int> ChunkRange(const AxisMap& x, int c0, int n, int from, int to) {
    // Sample offsets (0 .. S-1, counted from the sampled end) of the columns.
    const long long j0 = x.mirror ? x.srcLow + x.srcAbs - to : from - x.srcLow;
    const long long j1 = x.mirror ? x.srcLow + x.srcAbs - from : to - x.srcLow;
    const long long base = x.indexFirst + c0;
    const auto at = [&](long long j) {
        return static_cast<int>(std::clamp(FirstIndexReaching(j, x.srcAbs, x.dstAbs) - base, 0LL,
                                           static_cast<long long>(n)));
    };
    return {at(j0), at(j1)};
}

// Scaled, in chunks of columns: expand.Plan(cols, n, srcWidth) sees each
// chunk's column table once; expand(out, row, from, to) fills positions
// from .. to-1 of a row buffer from one source row. A source row is expanded
// once for all the destination rows that sample it. With the run index a row
// of few runs expands and copies only the image's runs; other rows expand
// mask and image and combine the whole chunk.
template <class P, class Expand, class Copy>
[[gnu::always_inline]] inline void SpriteScaled(const SpriteBox<P>& b, Expand& expand, const Copy& copyRun) {
    std::array<std::int32_t, kSpriteChunk> cols;
    std::array<P, kSpriteChunk> rowMask, rowImage;
    std::array<std::pair<int, int>, kMaxRunsCopied> ranges;
    AxisWalk colWalk(b.x);
    for (int c0 = 0; c0 < b.x.count; c0 += kSpriteChunk) {
        const int n = std::min(kSpriteChunk, b.x.count - c0);
        for (int i = 0; i < n; ++i) cols[static_cast<std::size_t>(i)] = colWalk.Next();
        expand.Plan(cols.data(), n, b.srcWidth);
        const int spanLo = std::min(cols[0], cols[static_cast<std::size_t>(n - 1)]);
        const int spanHi = std::max(cols[0], cols[static_cast<std::size_t>(n - 1)]) + 1;
        AxisWalk rows(b.y);
        int expanded = -1;
        int copies = -1;  // ranges to copy for the expanded row; -1: combine the chunk
        for (int k = 0; k < b.y.count; ++k) {
            const int sy = rows.Next();
            const P* m = b.mask + sy * b.srcStride;
            const P* s = b.image + sy * b.srcStride;
            if (sy != expanded) {
                expanded = sy;
                // The next source row is fetched while this one is worked on:
                // the image's opaque span for a row that copies its runs,
                // mask and image over the chunk for one that combines them.
                // (An enlarged row is reused by the next destination rows:
                // the next source row is the first that differs.)
                AxisWalk peek = rows;
                int nextRow = sy;
                for (int ahead = k + 1; ahead < b.y.count && ahead <= k + 8 && nextRow == sy; ++ahead)
                    nextRow = peek.Next();
                if (nextRow != sy) {
                    const std::ptrdiff_t next = nextRow * b.srcStride;
                    int from = spanLo, to = spanHi;
                    bool withMask = true;
                    if (b.runs) {
                        const RowRuns ahead = RunsOf(*b.runs, nextRow);
                        if (ahead.count <= kMaxRunsCopied) {
                            withMask = false;
                            from = ahead.count > 0 ? std::max<int>(from, ahead.begin[0]) : to;
                            if (ahead.count > 0) to = std::min<int>(to, ahead.begin[2 * ahead.count - 1]);
                        }
                    }
                    for (int c = from; c < to; c += 64 / static_cast<int>(sizeof(P))) {
                        __builtin_prefetch(b.image + next + c);
                        if (withMask) __builtin_prefetch(b.mask + next + c);
                    }
                }
                copies = -1;
                if (b.runs) {
                    const RowRuns runs = RunsOf(*b.runs, sy);
                    if (runs.count <= kMaxRunsCopied) {
                        copies = 0;
                        for (int r = 0; r < runs.count; ++r) {
                            const auto range = ChunkRange(b.x, c0, n, runs.begin[2 * r], runs.begin[2 * r + 1]);
                            if (range.first >= range.second) continue;
                            expand(rowImage.data(), s, range.first, range.second);
                            ranges[static_cast<std::size_t>(copies++)] = range;
                        }
                    }
                }
                if (copies < 0) {
                    expand(rowMask.data(), m, 0, n);
                    expand(rowImage.data(), s, 0, n);
                }
            }
            P* d = b.dst + (b.y.dstFirst + k) * b.dstStride + b.x.dstFirst + c0;
            if (copies < 0) {
                BlendRow(d, rowMask.data(), rowImage.data(), n);
                continue;
            }
            for (int r = 0; r < copies; ++r) {
                const auto [from, to] = ranges[static_cast<std::size_t>(r)];
                copyRun(d + from, rowImage.data() + from, to - from);
            }
        }
    }
}

template <class P>
struct ExpandEach {
    const std::int32_t* cols = nullptr;
    void Plan(const std::int32_t* c, int, int) { cols = c; }
    [[gnu::always_inline]] void operator()(P* __restrict out, const P* __restrict row, int from, int to) const {
        for (int i = from; i < to; ++i) out[i] = row[cols[i]];
    }
};

template <class P>
void SpriteRows(const SpriteBox<P>& b) {
    if (b.x.srcAbs == b.x.dstAbs) {
        SpriteUnscaled(b, CopyPlain{});
        return;
    }
    ExpandEach<P> expand;
    SpriteScaled(b, expand, CopyPlain{});
}

#if ZYN_RASTER_X86
// Wide expansion of a scaled row: every 8 destination columns that sample
// fewer than 8 neighbouring source columns (any enlargement, mild
// reductions) take one load and one permute instead of 8 separate loads
// (gathers are slow on common CPUs); those that sample fewer than 16 (down to
// about half the size) take two loads, two permutes and a blend. `base` is the
// first source column loaded for each group of 8, `span` how many registers
// it needs (0: the group samples too far apart and is read one by one), `lane`
// the permute indices.
struct ExpandWide {
    const std::int32_t* cols = nullptr;
    std::array<std::int32_t, kSpriteChunk / 8> base;
    std::array<std::uint8_t, kSpriteChunk / 8> span;
    std::array<std::int32_t, kSpriteChunk> lane;

    void Plan(const std::int32_t* c, int n, int srcWidth) {
        cols = c;
        for (int g = 0; 8 * g + 8 <= n; ++g) {
            const std::int32_t* group = c + 8 * g;
            const auto [lo, hi] = std::minmax_element(group, group + 8);
            const int registers = *hi - *lo < 8 ? 1 : *hi - *lo < 16 ? 2 : 0;
            if (registers == 0 || srcWidth < 8 * registers) {
                span[static_cast<std::size_t>(g)] = 0;
                continue;
            }
            // The pixels loaded stay inside the row.
            const std::int32_t first = std::min(*lo, static_cast<std::int32_t>(srcWidth - 8 * registers));
            base[static_cast<std::size_t>(g)] = first;
            span[static_cast<std::size_t>(g)] = static_cast<std::uint8_t>(registers);
            for (int i = 0; i < 8; ++i) lane[static_cast<std::size_t>(8 * g + i)] = group[i] - first;
        }
    }
    [[gnu::target("avx2")]] void operator()(std::uint32_t* __restrict out, const std::uint32_t* __restrict row,
                                            int from, int to) const {
        int i = from;
        for (; i < to && i % 8 != 0; ++i) out[i] = row[cols[i]];
        for (; i + 8 <= to; i += 8) {
            const auto g = static_cast<std::size_t>(i / 8);
            const __m256i lanes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lane.data() + i));
            const std::uint32_t* at = row + base[g];
            __m256i pixels;
            if (span[g] == 1) {
                pixels = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), lanes);
            } else if (span[g] == 2) {
                // The permute reads the low 3 bits of each index; the blend picks the register.
                const __m256i low = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), lanes);
                const __m256i high =
                    _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 8)), lanes);
                pixels = _mm256_blendv_epi8(low, high, _mm256_cmpgt_epi32(lanes, _mm256_set1_epi32(7)));
            } else {
                for (int j = i; j < i + 8; ++j) out[j] = row[cols[j]];
                continue;
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), pixels);
        }
        for (; i < to; ++i) out[i] = row[cols[i]];
    }
};

// Runs of a sprite row are a few hundred bytes at most: 32-byte moves with
// aligned stores (a store across two cache lines costs twice), the ends done
// by overlapping moves or masked ones, beat the library's memcpy, whose
// set-up dominates at that length.
struct CopyWide {
    [[gnu::target("avx2")]] void operator()(std::uint32_t* __restrict d, const std::uint32_t* __restrict s,
                                            int n) const {
        if (n < 8) {
            const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
            _mm256_maskstore_epi32(reinterpret_cast<int*>(d), mask,
                                   _mm256_maskload_epi32(reinterpret_cast<const int*>(s), mask));
            return;
        }
        const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + n - 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), first);
        for (int i = 8 - static_cast<int>((reinterpret_cast<std::uintptr_t>(d) >> 2) & 7); i + 8 <= n; i += 8) {
            std::uint32_t* to = d + i;
            __asm__("" : "+r"(to));  // keeps the compiler from turning the loop back into memmove
            _mm256_store_si256(reinterpret_cast<__m256i*>(to), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 8), last);
    }
};

// The 32-bit walks compiled for AVX2 (8 pixels a step), chosen at run time.
[[gnu::target("avx2")]] void SpriteRowsAvx2(const SpriteBox<std::uint32_t>& b) {
    if (b.x.srcAbs == b.x.dstAbs) {
        SpriteUnscaled(b, CopyWide{});
        return;
    }
    ExpandWide expand;
    SpriteScaled(b, expand, CopyWide{});
}

bool HasAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
#endif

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
// The sprite blit

TRect SpriteBlt(TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& mask, const TBitmap& image) {
    const TPixelFormat f = dst.PixelFormat();
    const bool onePass = mask.Width() == image.Width() && mask.Height() == image.Height() && mask.PixelFormat() == f &&
                         image.PixelFormat() == f && &mask != &dst && &image != &dst;
    if (!onePass) {
        const TRect a = StretchBlt(dst, dx, dy, dw, dh, mask, 0, 0, mask.Width(), mask.Height(), SRCAND);
        const TRect b = StretchBlt(dst, dx, dy, dw, dh, image, 0, 0, image.Width(), image.Height(), SRCPAINT);
        TRect both;
        UnionRect(both, a, b);
        return both;
    }
    const auto c = Clip(dst, dx, dy, dw, dh, mask, 0, 0, mask.Width(), mask.Height());
    if (!c) return TRect{};
    const detail::TSpriteRuns* runs =
        mask.runs_ && mask.runs_ == image.runs_ && mask.runs_->mask == &mask ? mask.runs_.get() : nullptr;
    if (f == TPixelFormat::pf32bit) {
        const SpriteBox<std::uint32_t> box{reinterpret_cast<std::uint32_t*>(dst.Bits()), dst.Width(),
                                           reinterpret_cast<const std::uint32_t*>(mask.Bits()),
                                           reinterpret_cast<const std::uint32_t*>(image.Bits()), mask.Width(),
                                           mask.Width(), c->x, c->y, runs};
#if ZYN_RASTER_X86
        if (HasAvx2()) {
            SpriteRowsAvx2(box);
            return c->Area();
        }
#endif
        SpriteRows(box);
    } else {
        SpriteRows(SpriteBox<std::uint16_t>{reinterpret_cast<std::uint16_t*>(dst.Bits()), dst.Width(),
                                            reinterpret_cast<const std::uint16_t*>(mask.Bits()),
                                            reinterpret_cast<const std::uint16_t*>(image.Bits()), mask.Width(),
                                            mask.Width(), c->x, c->y, runs});
    }
    return c->Area();
}

bool IndexSpriteRuns(TBitmap& mask, TBitmap& image) {
    mask.runs_.reset();
    image.runs_.reset();
    if (&mask == &image || mask.Empty() || mask.Width() != image.Width() || mask.Height() != image.Height() ||
        mask.PixelFormat() != image.PixelFormat())
        return false;
    const std::uint32_t white = AllBits(mask.PixelFormat());
    const int w = mask.Width(), h = mask.Height();
    auto index = std::make_shared<detail::TSpriteRuns>();
    index->mask = &mask;
    index->rowStart.reserve(static_cast<std::size_t>(h) + 1);
    index->rowStart.push_back(0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w;) {
            if (mask.RawPixel(x, y) == 0) {
                const int begin = x;
                while (x < w && mask.RawPixel(x, y) == 0) ++x;
                index->runs.push_back(static_cast<std::uint16_t>(begin));
                index->runs.push_back(static_cast<std::uint16_t>(x));
                continue;
            }
            // Only white beside black, and nothing of the image under white.
            if (mask.RawPixel(x, y) != white || image.RawPixel(x, y) != 0) return false;
            ++x;
        }
        index->rowStart.push_back(static_cast<std::uint32_t>(index->runs.size() / 2));
    }
    const auto bytes = static_cast<std::size_t>(BytesPerPixel(image.PixelFormat()));
    const std::byte* bits = static_cast<const TBitmap&>(image).Bits();
    index->rowPixels.reserve(static_cast<std::size_t>(h));
    std::size_t packed = 0;
    for (int y = 0; y < h; ++y) {
        index->rowPixels.push_back(static_cast<std::uint32_t>(packed));
        for (std::uint32_t r = index->rowStart[static_cast<std::size_t>(y)]; r < index->rowStart[static_cast<std::size_t>(y) + 1]; ++r) {
            const std::size_t begin = index->runs[2 * r], end = index->runs[2 * r + 1];
            const std::byte* from = bits + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + begin) * bytes;
            index->pixels.insert(index->pixels.end(), from, from + (end - begin) * bytes);
            packed += end - begin;
        }
    }
    mask.runs_ = index;
    image.runs_ = std::move(index);
    return true;
}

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
