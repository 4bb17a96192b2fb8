// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The scaled 32-bit sprite walk with AVX-512, compiled with the flags of
// SpriteAvx512.cpp and called from its walks for every scaled sprite.
//
// A destination row is written in 16-pixel tiles on the destination's 64-byte
// lines. Each tile's 16 positions are expanded from the source row at once:
// one load and one 16-lane permute (vpermd) where they sample 16 neighbouring
// columns or fewer, two loads and a two-register permute (vpermt2d) where
// they sample 32 or fewer (down to about one half), a gather below. The tile is then written by one masked store whose lanes are the
// positions to write: a run's, or, for a row combined over its opaque span
// with an index, the lanes whose sampled mask pixel is black (the index holds
// only black and white masks, with black image under white), so no row reads
// the destination and a run's ends need no store of their own.
//
// SpriteRowsAvx512 sends only mild reductions here (narrower than the
// source, wider than a quarter of it): enlargements and strong reductions
// measured faster with the AVX2 walk (see bench/NOTES.md).
#include "SpriteWalks.h"

#include <immintrin.h>

namespace desk::detail {

namespace {

using u32 = std::uint32_t;

// Lanes lo .. hi-1 of 16 (0 <= lo <= hi <= 16).
ZYN_ALWAYS_INLINE __mmask16 LaneRange(int lo, int hi) { return static_cast<__mmask16>(((1u << (hi - lo)) - 1) << lo); }

// d := (d AND m) OR s.
ZYN_ALWAYS_INLINE __m512i CombineLanes(__m512i d, __m512i m, __m512i s) {
    return _mm512_ternarylogic_epi32(d, m, s, 0xEA);
}

// How one tile reads a source row: the sampled columns less `base`, and
// whether they lie within 16 columns of it, within 32, or further apart.
struct TileRead {
    enum Kind { kOne, kTwo, kGather };
    __m512i lanes;
    std::int32_t base;
    Kind kind;
    __mmask16 active;
    __m512i cols;  // the sampled columns themselves (for the gather)

    // The tile's pixels of row `row`; inactive lanes are undefined.
    [[nodiscard]] ZYN_ALWAYS_INLINE __m512i From(const u32* row) const {
        switch (kind) {
            case kOne: return _mm512_maskz_permutexvar_epi32(active, lanes, _mm512_loadu_si512(row + base));
            case kTwo:
                return _mm512_permutex2var_epi32(_mm512_loadu_si512(row + base), lanes,
                                                 _mm512_loadu_si512(row + base + 16));
            default: return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), active, cols, row, 4);
        }
    }
};

// The row expansion of the scaled walk (see SpriteScaled) in 16-pixel tiles.
// The tiles are planned on the fly from the column table: the columns are
// monotonic, so a tile's lowest column is that of its first or its last
// active position.
class ExpandTiles {
public:
    explicit ExpandTiles(bool indexed) : indexed_(indexed) {}

    void Plan(const std::int32_t* c, int /*n*/, int srcWidth, bool /*enlarged*/) {
        cols_ = c;
        lastOne_ = srcWidth >= 16 ? srcWidth - 16 : -1;
        lastTwo_ = srcWidth >= 32 ? srcWidth - 32 : -1;
    }
    // Positions from .. to-1 of `reps` rows `stride` apart get the image's
    // sampled pixels.
    void RunRows(u32* d, std::ptrdiff_t stride, int reps, const u32* ZYN_RESTRICT row, int from, int to) const {
        if (reps == 2)
            RunRowsFor<2>(d, stride, 2, row, from, to);
        else
            RunRowsFor<0>(d, stride, reps, row, from, to);
    }
    // d := (d AND mask) OR image over positions from .. to-1 of `reps` rows:
    // with an index, the image stored through the lanes of black mask pixels.
    void SpanRows(u32* d, std::ptrdiff_t stride, int reps, const u32* ZYN_RESTRICT mask, const u32* ZYN_RESTRICT image,
                  int from, int to, u32* /*bufMask*/, u32* /*bufImage*/) const {
        if (reps == 2)
            SpanRowsFor<2>(d, stride, 2, mask, image, from, to);
        else
            SpanRowsFor<0>(d, stride, reps, mask, image, from, to);
    }

private:
    // RunRows and SpanRows for Reps rows (0: for `reps`).
    template <int Reps>
    ZYN_ALWAYS_INLINE void RunRowsFor(u32* d, std::ptrdiff_t stride, int reps, const u32* ZYN_RESTRICT row, int from,
                                      int to) const {
        const int n = Reps != 0 ? Reps : reps;
        ForTiles(
            d, from, to,
            [&](int p, const TileRead& t) {
                const __m512i v = t.From(row);
                u32* at = d + p;
                for (int r = 0; r < n; ++r, at += stride) _mm512_mask_storeu_epi32(at, t.active, v);
            },
            [&](int p, const TileRead& t) {
                const __m512i v = t.From(row);
                u32* at = d + p;
                for (int r = 0; r < n; ++r, at += stride) _mm512_storeu_si512(at, v);
            });
    }
    template <int Reps>
    ZYN_ALWAYS_INLINE void SpanRowsFor(u32* d, std::ptrdiff_t stride, int reps, const u32* ZYN_RESTRICT mask,
                                       const u32* ZYN_RESTRICT image, int from, int to) const {
        const int n = Reps != 0 ? Reps : reps;
        const auto tile = [&](int p, const TileRead& t) {
            const __m512i m = t.From(mask), s = t.From(image);
            u32* at = d + p;
            if (indexed_) {
                const __mmask16 opaque = _mm512_mask_cmpeq_epi32_mask(t.active, m, _mm512_setzero_si512());
                for (int r = 0; r < n; ++r, at += stride) _mm512_mask_storeu_epi32(at, opaque, s);
                return;
            }
            for (int r = 0; r < n; ++r, at += stride)
                _mm512_mask_storeu_epi32(at, t.active, CombineLanes(_mm512_maskz_loadu_epi32(t.active, at), m, s));
        };
        ForTiles(d, from, to, tile, tile);
    }
    // Calls edge(p, tile) for the first and last tiles that cover positions
    // from .. to-1 and whole(p, tile) for those between (all 16 lanes active),
    // the tile at position p covering p .. p+15, aligned to 64 bytes at d.
    template <class Edge, class Whole>
    ZYN_ALWAYS_INLINE void ForTiles(const u32* d, int from, int to, const Edge& edge, const Whole& whole) const {
        const auto misalign = static_cast<int>((reinterpret_cast<std::uintptr_t>(d + from) >> 2) & 15);
        int p = from - misalign;
        edge(p, Read(p, from, std::min(p + 16, to)));
        p += 16;
        for (; p + 16 <= to; p += 16) whole(p, Read(p, p, p + 16));
        if (p < to) edge(p, Read(p, p, to));
    }
    [[nodiscard]] ZYN_ALWAYS_INLINE TileRead Read(int p, int lo, int hi) const {
        TileRead t;
        t.active = LaneRange(lo - p, hi - p);
        // Columns of inactive lanes are not read (before the chunk's first or
        // past its last position); their lanes are never stored.
        t.cols = _mm512_maskz_loadu_epi32(t.active, cols_ + p);
        const std::int32_t a = cols_[lo], z = cols_[hi - 1];
        const std::int32_t first = std::min(a, z), last = std::max(a, z);
        if (last - first < 16 && lastOne_ >= 0) {
            t.kind = TileRead::kOne;
            t.base = std::min(first, lastOne_);
        } else if (last - first < 32 && lastTwo_ >= 0) {
            t.kind = TileRead::kTwo;
            t.base = std::min(first, lastTwo_);
        } else {
            t.kind = TileRead::kGather;
            t.base = 0;
        }
        t.lanes = _mm512_sub_epi32(t.cols, _mm512_set1_epi32(t.base));
        return t;
    }

    bool indexed_;
    const std::int32_t* cols_ = nullptr;
    std::int32_t lastOne_ = -1;  // the last column a 16-pixel load may start at; -1: none fits
    std::int32_t lastTwo_ = -1;  // the same for a 32-pixel load
};

}  // namespace

void SpriteScaledAvx512(const SpriteBox<std::uint32_t>& b) {
    ExpandTiles expand(b.runs != nullptr);
    SpriteScaled(b, expand);
}

}  // namespace desk::detail
