// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The sprite blit's walks: destination := (destination AND mask) OR image in
// one pass, mask and image sampled alike. Four walks, by how source columns
// are read:
// - direct (same width, not mirrored): mask and image rows are read in place;
// - reversed (same width, mirrored): the rows are read backwards;
// - scaled: each source row is expanded once through the column table and
//   stored to every destination row that samples it: a row of few runs
//   writes only its runs' pixels, any other row is combined over its opaque
//   span;
// - strongly reduced (a quarter of the width or less): each destination
//   pixel reads its samples through the column table.
// With an opaque-run index (IndexSpriteRuns) the direct and reversed walks
// copy only the image's opaque runs (from the index's packed pixels, a
// reversed row from its reversed stream): where the mask is white the image is
// black, so those pixels keep the destination, and where it is black the
// result is the image. Every walk gives the reference's pixels.
//
// The walks are templates on the pixel type, the row expansion and the run
// copy. SpriteBlt.cpp instantiates them with plain loops, SpriteAvx2.cpp with
// AVX2 ones, SpriteAvx512.cpp with AVX-512 ones; all are reached through one table (SpriteWalkTable). The
// templates have internal linkage, so that each file's copies are its own and
// code compiled for AVX2 never stands in for the plain code at link time.
#pragma once

#include "Clip.h"
#include "Portability.h"
#include "SpriteRuns.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>

namespace desk::detail {

template <class P>
struct SpriteBox {
    P* dst;
    std::ptrdiff_t dstStride;  // in pixels
    const P* mask;
    const P* image;
    std::ptrdiff_t srcStride;
    int srcWidth;
    AxisMap x, y;
    const TSpriteRuns* runs;  // null: combine every pixel
};

/// The walks by pixel type; SpriteBlt.cpp holds one table per instruction
/// set and chooses one for the CPU.
struct SpriteWalkTable {
    void (*rows32)(const SpriteBox<std::uint32_t>&);
    void (*rows16)(const SpriteBox<std::uint16_t>&);
};

#if ZYN_RASTER_AVX2
/// The 32-bit walks with AVX2 row expansion and run copies (SpriteAvx2.cpp,
/// the one file compiled for AVX2; call it only when the CPU has it).
void SpriteRowsAvx2(const SpriteBox<std::uint32_t>& b);
#endif
#if ZYN_RASTER_AVX512
/// The 32-bit walks with AVX-512 masked moves for unscaled sprites
/// (SpriteAvx512.cpp, compiled for AVX-512; call it only when the CPU has it).
void SpriteRowsAvx512(const SpriteBox<std::uint32_t>& b);
/// The scaled 32-bit walk with AVX-512 for mild reductions
/// (SpriteAvx512Scaled.cpp): 16-pixel tiles expanded by permutes and written
/// by masked stores.
void SpriteScaledAvx512(const SpriteBox<std::uint32_t>& b);
#endif

namespace {

constexpr int kSpriteChunk = 512;

// A row with more runs than this is combined over the span from its first to
// its last opaque pixel instead: many short runs cost more one by one.
constexpr int kMaxRunsCopied = 2;

template <class P>
ZYN_ALWAYS_INLINE void BlendRow(P* ZYN_RESTRICT d, const P* ZYN_RESTRICT m, const P* ZYN_RESTRICT s, int n) {
    for (int i = 0; i < n; ++i) d[i] = static_cast<P>((d[i] & m[i]) | s[i]);
}

// m and s point at the source pixel of the row's first destination pixel and
// are read backwards.
template <class P>
ZYN_ALWAYS_INLINE void BlendRowReversed(P* ZYN_RESTRICT d, const P* ZYN_RESTRICT m, const P* ZYN_RESTRICT s, int n) {
    for (int i = 0; i < n; ++i) d[i] = static_cast<P>((d[i] & m[-i]) | s[-i]);
}

// The opaque runs of source row sy: Begin(r) .. End(r)-1 are the columns of
// its run r.
struct RowRuns {
    const TRunEntry* first;
    int count;
    [[nodiscard]] int Begin(int r) const { return first[r].begin; }
    [[nodiscard]] int End(int r) const { return first[r].begin + first[r].length; }
};

inline RowRuns RunsOf(const TSpriteRuns& r, int sy) {
    const std::uint32_t first = r.rowStart[static_cast<std::size_t>(sy)];
    return {r.entries.data() + first, static_cast<int>(r.rowStart[static_cast<std::size_t>(sy) + 1] - first)};
}

// Copies a run of n pixels; the wide walks bring their own.
struct CopyPlain {
    template <class P>
    ZYN_ALWAYS_INLINE void operator()(P* ZYN_RESTRICT d, const P* ZYN_RESTRICT s, int n) const {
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
ZYN_ALWAYS_INLINE void SpriteUnscaled(const SpriteBox<P>& b, const Copy& copyRun) {
    const int n = b.x.count;
    const bool mirror = b.x.mirror;
    const int srcX = SourceOf(b.x, 0);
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
    const int firstRow = SourceOf(b.y, 0);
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
            const int from = std::max<int>(runs.Begin(0), lo), to = std::min<int>(runs.End(runs.count - 1), hi);
            if (from < to) blend(d, m, s, from, to);
            continue;
        }
        // The run's pixels as packed in the index: column c of a run from
        // `begin` to `end` is at packed + (c - begin), or, in the reversed
        // stream a mirrored row reads, at packed + (end - 1 - c).
        const P* packed = reinterpret_cast<const P*>(mirror ? b.runs->reversedPixels.data() : b.runs->pixels.data()) +
                          b.runs->rowPixels[static_cast<std::size_t>(sy)];
        for (int r = 0; r < runs.count; ++r) {
            const int begin = runs.Begin(r), end = runs.End(r);
            const int from = std::max(begin, lo), to = std::min(end, hi);
            if (from < to) {
                if (mirror)
                    copyRun(d + at(to - 1), packed + (end - to), to - from);
                else
                    copyRun(d + at(from), packed + (from - begin), to - from);
            }
            packed += end - begin;
        }
    }
}

// Unscaled indexed sprites whose rows are not clipped left or right, as one
// list of runs: every run of the rows drawn, in the index's order, copied
// from the packed pixels (a row mirrored left to right from the reversed
// stream), with no work per row: a small sprite's rows hold only a few pixels
// each. Rows mirrored top to bottom are drawn from the bottom, so that the
// source is read in rising addresses.
template <bool MirrorX, class P, class Copy>
ZYN_ALWAYS_INLINE void UnscaledRunList(const SpriteBox<P>& b, const Copy& copyRun) {
    const TSpriteRuns& index = *b.runs;
    const int count = b.y.count;
    // The source rows top .. top + count - 1.
    const int top = b.y.mirror ? SourceOf(b.y, 0) - (count - 1) : SourceOf(b.y, 0);
    const TRunEntry* run = index.entries.data() + index.rowStart[static_cast<std::size_t>(top)];
    const TRunEntry* const end = index.entries.data() + index.rowStart[static_cast<std::size_t>(top + count)];
    const P* packed = reinterpret_cast<const P*>(MirrorX ? index.reversedPixels.data() : index.pixels.data()) +
                      index.rowPixels[static_cast<std::size_t>(top)];
    // Destination of source row 0's column 0 (of column w - 1 when mirrored),
    // as if it were drawn.
    const int kTop = b.y.mirror ? count - 1 : 0;
    const std::ptrdiff_t step = b.y.mirror ? -b.dstStride : b.dstStride;
    P* const d0 =
        b.dst + (b.y.dstFirst + kTop) * b.dstStride - top * step + b.x.dstFirst + (MirrorX ? b.srcWidth - 1 : 0);
    for (; run != end; ++run) {
        const TRunEntry r = *run;
        P* const d = d0 + static_cast<std::ptrdiff_t>(r.row) * step;
        copyRun(MirrorX ? d - (r.begin + r.length - 1) : d + r.begin, packed, r.length);
        packed += r.length;
    }
}

// The run list as a function of its own in each file that draws it (see
// ZYN_NOINLINE), with that file's run copy.
template <bool MirrorX, class P, class Copy>
ZYN_NOINLINE void UnscaledRunListApart(const SpriteBox<P>& b) {
    UnscaledRunList<MirrorX>(b, Copy{});
}

// Draws an unscaled sprite as one run list if it has an index and its rows
// are not clipped left or right, with Copy for the runs; false, and nothing
// drawn, for any other.
template <class Copy, class P>
ZYN_ALWAYS_INLINE bool UnscaledWholeRows(const SpriteBox<P>& b) {
    if (b.runs == nullptr || b.x.count != b.srcWidth || b.y.srcAbs != b.y.dstAbs) return false;
    if (b.x.mirror)
        UnscaledRunListApart<true, P, Copy>(b);
    else
        UnscaledRunListApart<false, P, Copy>(b);
    return true;
}

// The chunk positions whose sampled column lies in a range of source
// columns, found without a division per row: `offsets` holds each position's
// sample offset (0 .. S-1 from the sampled end, rising with the position),
// and each bound is found by stepping from where it was for the last row,
// since the runs of neighbouring sampled rows begin and end at nearby
// columns. Each run of a row of few runs, and the opaque span of any other,
// has a slot of its own.
class ChunkFinder {
public:
    /// The slot of a row's opaque span; those below are its runs'.
    static constexpr int kSpanSlot = kMaxRunsCopied;

    /// For the n positions of the chunk starting at destination index c0.
    ChunkFinder(const AxisMap& x, int c0, const std::int32_t* offsets, int n)
        : x_(x), base_(x.indexFirst + c0), offsets_(offsets), n_(n) {
        hint_.fill(-1);  // no bound found yet
    }
    /// The sample offsets of the n sampled columns cols.
    static void Offsets(const AxisMap& x, const std::int32_t* cols, std::int32_t* offsets, int n) {
        const auto last = static_cast<std::int32_t>(x.srcLow + x.srcAbs - 1), low = static_cast<std::int32_t>(x.srcLow);
        for (int i = 0; i < n; ++i) offsets[i] = x.mirror ? last - cols[i] : cols[i] - low;
    }
    /// Positions from .. to-1 (of the chunk) in slot r for source columns
    /// from .. to-1.
    std::pair<int, int> Range(int r, int from, int to) {
        const long long j0 = x_.mirror ? x_.srcLow + x_.srcAbs - to : from - x_.srcLow;
        const long long j1 = x_.mirror ? x_.srcLow + x_.srcAbs - from : to - x_.srcLow;
        return {Bound(hint_[static_cast<std::size_t>(2 * r)], j0),
                Bound(hint_[static_cast<std::size_t>(2 * r + 1)], j1)};
    }

private:
    // The first position whose offset is j or more. A slot's first bound is
    // found by the inverse of the sampling rule (one division), so that no
    // walk starts across the whole chunk.
    int Bound(int& at, long long j) const {
        if (at < 0) {
            at = static_cast<int>(
                std::clamp(FirstIndexReaching(j, x_.srcAbs, x_.dstAbs) - base_, 0LL, static_cast<long long>(n_)));
            return at;
        }
        int i = at;
        while (i > 0 && offsets_[i - 1] >= j) --i;
        while (i < n_ && offsets_[i] < j) ++i;
        at = i;
        return i;
    }
    const AxisMap& x_;
    long long base_;  // destination index of the chunk's first position
    const std::int32_t* offsets_;
    int n_;
    std::array<int, 2 * (kMaxRunsCopied + 1)> hint_;
};

// One chunk of columns of the scaled walk: its column table and the row
// buffers of the expansions that need them.
template <class P>
struct SpriteChunk {
    int c0 = 0;                  // first destination index of the chunk
    int n = 0;                   // its columns
    int spanLo = 0, spanHi = 0;  // source columns it samples: spanLo .. spanHi-1
    bool prefetch = false;       // whether source rows are fetched ahead (see kPrefetchBytes)
    std::array<std::int32_t, kSpriteChunk> cols;
    std::array<P, kSpriteChunk> rowMask, rowImage;
    std::array<std::int32_t, kSpriteChunk> offsets;  // see ChunkFinder
};

// Mask and image of this many bytes or fewer are not fetched ahead: they stay
// in the caches from row to row and from blit to blit, and the look ahead
// costs more than it saves (about a tenth of the comet's blit at 2).
constexpr std::size_t kPrefetchBytes = 1024 * 1024;

// Fetches the next source row that differs from sy (destination row k is the
// last to sample sy; `rows` stands at row k + 1) while this one is worked on:
// the image's opaque span for a row that copies its runs, mask and image over
// the chunk for one that combines them. An enlarged row is reused by the next
// destination rows, so the row looked for is the first that differs, up to 8
// rows ahead.
template <class P>
ZYN_ALWAYS_INLINE void PrefetchNextRow(const SpriteBox<P>& b, const SpriteChunk<P>& c, AxisWalk peek, int k, int sy) {
    int nextRow = sy;
    for (int ahead = k + 1; ahead < b.y.count && ahead <= k + 8 && nextRow == sy; ++ahead) nextRow = peek.Next();
    if (nextRow == sy) return;
    const std::ptrdiff_t next = nextRow * b.srcStride;
    int from = c.spanLo, to = c.spanHi;
    bool withMask = true;
    if (b.runs) {
        const RowRuns ahead = RunsOf(*b.runs, nextRow);
        if (ahead.count <= kMaxRunsCopied) {
            withMask = false;
            from = ahead.count > 0 ? std::max<int>(from, ahead.Begin(0)) : to;
            if (ahead.count > 0) to = std::min<int>(to, ahead.End(ahead.count - 1));
        }
    }
    for (int col = from; col < to; col += 64 / static_cast<int>(sizeof(P))) {
        PrefetchRead(b.image + next + col);
        if (withMask) PrefetchRead(b.mask + next + col);
    }
}

// Draws source row sy into the `reps` destination rows from `d` on, all the
// rows that sample it (the next differing row is prefetched first for a large
// sprite). A row of few runs expands only the image's runs, each group of
// pixels once for all the rows; any other row combines mask and image over
// its opaque span with an index, else over the whole chunk.
template <class P, class Expand>
ZYN_ALWAYS_INLINE void DrawSourceRow(const SpriteBox<P>& b, SpriteChunk<P>& c, ChunkFinder& find, Expand& expand,
                                     const AxisWalk& rows, int k, int reps, int sy, P* d) {
    if (c.prefetch) PrefetchNextRow(b, c, rows, k + reps - 1, sy);
    const P* m = b.mask + sy * b.srcStride;
    const P* s = b.image + sy * b.srcStride;
    int from = 0, to = c.n;
    if (b.runs) {
        const RowRuns runs = RunsOf(*b.runs, sy);
        if (runs.count <= kMaxRunsCopied) {
            for (int r = 0; r < runs.count; ++r) {
                const auto range = find.Range(r, runs.Begin(r), runs.End(r));
                if (range.first < range.second) expand.RunRows(d, b.dstStride, reps, s, range.first, range.second);
            }
            return;
        }
        std::tie(from, to) = find.Range(ChunkFinder::kSpanSlot, runs.Begin(0), runs.End(runs.count - 1));
    }
    if (from < to) expand.SpanRows(d, b.dstStride, reps, m, s, from, to, c.rowMask.data(), c.rowImage.data());
}

// The sampled source columns of n destination indices, from the walk's
// current index on.
ZYN_ALWAYS_INLINE void FillColumns(AxisWalk& walk, std::int32_t* cols, int n) {
    for (int i = 0; i < n; ++i) cols[i] = walk.Next();
}

// A destination this much narrower than its source, or more, is a strong
// reduction: its columns sample source pixels so far apart that expanding
// a source row saves nothing, and each row of the box is worth less than the
// per-row set-up of the scaled walk.
constexpr long long kStrongReduction = 4;

[[nodiscard]] inline bool StrongReduction(const AxisMap& x) { return x.dstAbs * kStrongReduction <= x.srcAbs; }

// Strong reductions: each destination pixel reads its sampled pixels through
// the column table, with no row buffer and no prefetch. With an index, a row
// of few runs copies only the image's pixels of the columns that sample a
// run; any other row combines mask and image over the whole box.
template <class P>
ZYN_ALWAYS_INLINE void SpriteReduced(const SpriteBox<P>& b) {
    std::array<std::int32_t, kSpriteChunk> cols, offsets;
    AxisWalk colWalk(b.x);
    for (int c0 = 0; c0 < b.x.count; c0 += kSpriteChunk) {
        const int n = std::min(kSpriteChunk, b.x.count - c0);
        FillColumns(colWalk, cols.data(), n);
        ChunkFinder::Offsets(b.x, cols.data(), offsets.data(), n);
        ChunkFinder find(b.x, c0, offsets.data(), n);
        const std::int32_t* ZYN_RESTRICT col = cols.data();
        AxisWalk rows(b.y);
        P* d = b.dst + b.y.dstFirst * b.dstStride + b.x.dstFirst + c0;
        for (int k = 0; k < b.y.count; ++k, d += b.dstStride) {
            const int sy = rows.Next();
            const P* ZYN_RESTRICT s = b.image + sy * b.srcStride;
            P* ZYN_RESTRICT out = d;
            if (b.runs) {
                const RowRuns runs = RunsOf(*b.runs, sy);
                if (runs.count <= kMaxRunsCopied) {
                    for (int r = 0; r < runs.count; ++r) {
                        const auto [from, to] = find.Range(r, runs.Begin(r), runs.End(r));
                        for (int i = from; i < to; ++i) out[i] = s[col[i]];
                    }
                    continue;
                }
            }
            const P* ZYN_RESTRICT m = b.mask + sy * b.srcStride;
            for (int i = 0; i < n; ++i) out[i] = static_cast<P>((out[i] & m[col[i]]) | s[col[i]]);
        }
    }
}

// Scaled, in chunks of columns: expand.Plan(cols, n, srcWidth, enlarged) sees
// each chunk's column table once; then, for `reps` destination rows `stride`
// apart that sample one source row, expand.RunRows(d, stride, reps, row,
// from, to) writes the image's pixels of positions from .. to-1 and
// expand.SpanRows(d, stride, reps, mask, image, from, to, bufMask, bufImage)
// combines destination, mask and image there (the buffers hold a row of the
// chunk for an expansion that needs them). A source row is expanded once for
// all the destination rows that sample it.
template <class P, class Expand>
ZYN_ALWAYS_INLINE void SpriteScaled(const SpriteBox<P>& b, Expand& expand) {
    if (StrongReduction(b.x)) {
        SpriteReduced(b);
        return;
    }
    SpriteChunk<P> c;
    c.prefetch =
        2 * sizeof(P) * static_cast<std::size_t>(b.srcStride) * static_cast<std::size_t>(b.y.srcAbs) > kPrefetchBytes;
    AxisWalk colWalk(b.x);
    for (c.c0 = 0; c.c0 < b.x.count; c.c0 += kSpriteChunk) {
        c.n = std::min(kSpriteChunk, b.x.count - c.c0);
        FillColumns(colWalk, c.cols.data(), c.n);
        expand.Plan(c.cols.data(), c.n, b.srcWidth, b.x.dstAbs >= b.x.srcAbs);
        ChunkFinder::Offsets(b.x, c.cols.data(), c.offsets.data(), c.n);
        ChunkFinder find(b.x, c.c0, c.offsets.data(), c.n);
        c.spanLo = std::min(c.cols[0], c.cols[static_cast<std::size_t>(c.n - 1)]);
        c.spanHi = std::max(c.cols[0], c.cols[static_cast<std::size_t>(c.n - 1)]) + 1;
        AxisWalk rows(b.y);
        P* d = b.dst + b.y.dstFirst * b.dstStride + b.x.dstFirst + c.c0;
        for (int k = 0; k < b.y.count;) {
            const int sy = rows.Next();
            // The rows that sample sy: this one and those after it that do too.
            int reps = 1;
            for (AxisWalk peek = rows; k + reps < b.y.count && peek.Next() == sy; ++reps) rows = peek;
            DrawSourceRow(b, c, find, expand, rows, k, reps, sy, d);
            k += reps;
            d += reps * b.dstStride;
        }
    }
}

}  // namespace

}  // namespace desk::detail
