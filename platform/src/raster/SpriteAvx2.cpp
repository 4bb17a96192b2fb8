// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The 32-bit sprite walks with AVX2 (8 pixels a step). This file alone is
// compiled with -mavx2; SpriteBlt.cpp calls it only on a CPU that has AVX2.
// Everything it instantiates from the walks has internal linkage
// (SpriteWalks.h), so none of its code replaces the plain code elsewhere.
//
// Naming, as for the walks' parameters: `Expand*` expands a scaled source
// row through the column table, `Copy*` copies a run of opaque pixels,
// `Blend*` combines destination, mask and image over a span. The rest of a
// name says how: `ExpandWide` takes 8 columns a step; `CopyAlignedStores`
// aligns its stores to 32 bytes, `CopyUnaligned` leaves loads and stores as
// they come, `CopyUnder8` moves a run too short for either; `Load*`, `Store*`,
// `Put*` and `Move*` move the number of pixels they name. In the scaled walk,
// `*Rows` draws one source row into all the destination rows that sample it
// (`RunRows` the image's runs, `SpanRows` mask and image combined over a
// span) and `Group*` expands 8 positions.
#include "SpriteWalks.h"

#include <immintrin.h>

namespace desk::detail {

namespace {

using u32 = std::uint32_t;

ZYN_ALWAYS_INLINE __m256i Load8(const u32* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
ZYN_ALWAYS_INLINE void Store8(u32* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
ZYN_ALWAYS_INLINE __m128i Load4(const u32* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
ZYN_ALWAYS_INLINE void Store4(u32* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
// A store of 8 pixels to a 32-byte boundary.
ZYN_ALWAYS_INLINE void StoreAligned8(u32* p, __m256i v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), v); }
template <bool Aligned>
ZYN_ALWAYS_INLINE void Put8(u32* p, __m256i v) {
    if constexpr (Aligned)
        StoreAligned8(p, v);
    else
        Store8(p, v);
}
// 32 pixels, four moves of 8 (loads first); AlignedStore: d is on a 32-byte
// boundary.
template <bool AlignedStore>
ZYN_ALWAYS_INLINE void Move32(u32* ZYN_RESTRICT d, const u32* ZYN_RESTRICT s) {
    const __m256i a = Load8(s);
    const __m256i b = Load8(s + 8);
    const __m256i c = Load8(s + 16);
    const __m256i e = Load8(s + 24);
    Put8<AlignedStore>(d, a);
    Put8<AlignedStore>(d + 8, b);
    Put8<AlignedStore>(d + 16, c);
    Put8<AlignedStore>(d + 24, e);
}

// Runs of a sprite row are a few hundred bytes at most: 32-byte moves with
// aligned stores (a store across two cache lines costs twice), the ends done
// by overlapping moves, beat the library's memcpy, whose set-up dominates at
// that length. Runs under 8 pixels take two overlapping moves of 4, 2 or 1
// pixels: masked moves (vpmaskmov) cost more than that on some CPUs.
struct CopyAlignedStores {
    void operator()(std::uint32_t* ZYN_RESTRICT d, const std::uint32_t* ZYN_RESTRICT s, int n) const {
        if (n < 8) {
            CopyUnder8(d, s, n);
            return;
        }
        const __m256i first = Load8(s);
        const __m256i last = Load8(s + n - 8);
        Store8(d, first);
        int i = 8 - static_cast<int>((reinterpret_cast<std::uintptr_t>(d) >> 2) & 7);
        // Four moves a step while they fit: fewer instructions per pixel.
        // OpaquePointer: or the compiler turns the loops back into memmove.
        for (; i + 32 <= n; i += 32) Move32<true>(OpaquePointer(d + i), s + i);
        for (; i + 8 <= n; i += 8) StoreAligned8(OpaquePointer(d + i), Load8(s + i));
        Store8(d + n - 8, last);
    }
    ZYN_ALWAYS_INLINE static void CopyUnder8(std::uint32_t* ZYN_RESTRICT d, const std::uint32_t* ZYN_RESTRICT s,
                                             int n) {
        if (n >= 4) {
            const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
            const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 4));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), first);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 4), last);
        } else if (n >= 2) {
            const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
            const __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + n - 2));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(d), first);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(d + n - 2), last);
        } else if (n == 1) {
            d[0] = s[0];
        }
    }
};

// The unscaled walks' run copy: 32-byte moves at the run's own alignment,
// four a step, the last 8 pixels by a move that overlaps the one before.
// Aligning the stores (as CopyAlignedStores does) costs an extra move per run and
// leaves the loads misaligned instead; for the unscaled rows, whose source is
// the packed stream, that measured slower than leaving both as they come.
struct CopyUnaligned {
    void operator()(std::uint32_t* ZYN_RESTRICT d, const std::uint32_t* ZYN_RESTRICT s, int n) const {
        if (n < 8) {
            CopyAlignedStores::CopyUnder8(d, s, n);
            return;
        }
        const __m256i last = Load8(s + n - 8);
        int i = 0;
        for (; i + 32 < n; i += 32) Move32<false>(OpaquePointer(d + i), s + i);
        for (; i + 8 < n; i += 8) Store8(OpaquePointer(d + i), Load8(s + i));
        Store8(d + n - 8, last);
    }
};

// ---------------------------------------------------------------------------
// Combining a span of mask and image (rows of many runs), forwards or read
// backwards.

// The 8 pixels p[-7] .. p[0] in the order p[0], p[-1], .., p[-7].
ZYN_ALWAYS_INLINE __m256i Load8Reversed(const u32* p) {
    return _mm256_permutevar8x32_epi32(Load8(p - 7), _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
}
ZYN_ALWAYS_INLINE __m128i Load4Reversed(const u32* p) { return _mm_shuffle_epi32(Load4(p - 3), 0x1B); }

// d := (d AND m) OR s over n pixels; m and s are read forwards, or backwards
// from m[0] and s[0] when Reversed. The last 8 (or 4) pixels are done by one
// move that overlaps the one before, computed before anything is stored.
template <bool Reversed>
ZYN_ALWAYS_INLINE void BlendSpan(u32* ZYN_RESTRICT d, const u32* ZYN_RESTRICT m, const u32* ZYN_RESTRICT s, int n) {
    const auto at = [](const u32* p, int i) { return Reversed ? p - i : p + i; };
    const auto load8 = [](const u32* p) { return Reversed ? Load8Reversed(p) : Load8(p); };
    const auto load4 = [](const u32* p) { return Reversed ? Load4Reversed(p) : Load4(p); };
    const auto blend8 = [&](int i) {
        return _mm256_or_si256(_mm256_and_si256(Load8(d + i), load8(at(m, i))), load8(at(s, i)));
    };
    if (n >= 8) {
        const __m256i last = blend8(n - 8);
        for (int i = 0; i < n - 8; i += 8) Store8(d + i, blend8(i));
        Store8(d + n - 8, last);
    } else if (n >= 4) {
        const auto blend4 = [&](int i) {
            return _mm_or_si128(_mm_and_si128(Load4(d + i), load4(at(m, i))), load4(at(s, i)));
        };
        const __m128i last = blend4(n - 4);
        Store4(d, blend4(0));
        Store4(d + n - 4, last);
    } else {
        for (int i = 0; i < n; ++i) d[i] = (d[i] & *at(m, i)) | *at(s, i);
    }
}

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
    bool allOne = false;    // every group takes one load (any enlargement)
    bool enlarged = false;  // any 8 neighbouring positions sample 8 neighbouring columns or fewer
    int lastBase = 0;       // the last column an 8-pixel load may start at

    void Plan(const std::int32_t* c, int n, int srcWidth, bool enlarging) {
        cols = c;
        enlarged = enlarging && srcWidth >= 8;
        lastBase = srcWidth - 8;
        allOne = true;
        for (int g = 0; 8 * g + 8 <= n; ++g) {
            const std::int32_t* group = c + 8 * g;
            const auto [lo, hi] = std::minmax_element(group, group + 8);
            const int registers = *hi - *lo < 8 ? 1 : *hi - *lo < 16 ? 2 : 0;
            if (registers == 0 || srcWidth < 8 * registers) {
                span[static_cast<std::size_t>(g)] = 0;
                allOne = false;
                continue;
            }
            if (registers != 1) allOne = false;
            // The pixels loaded stay inside the row.
            const std::int32_t first = std::min(*lo, static_cast<std::int32_t>(srcWidth - 8 * registers));
            base[static_cast<std::size_t>(g)] = first;
            span[static_cast<std::size_t>(g)] = static_cast<std::uint8_t>(registers);
            for (int i = 0; i < 8; ++i) lane[static_cast<std::size_t>(8 * g + i)] = group[i] - first;
        }
    }
    void operator()(std::uint32_t* ZYN_RESTRICT out, const std::uint32_t* ZYN_RESTRICT row, int from, int to) const {
        int i = from;
        for (; i < to && i % 8 != 0; ++i) out[i] = row[cols[i]];
        if (allOne) {
            // The common case of an enlarged sprite, without the tests per group.
            for (; i + 8 <= to; i += 8) {
                const __m256i lanes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lane.data() + i));
                const std::uint32_t* at = row + base[static_cast<unsigned>(i) / 8];
                _mm256_storeu_si256(
                    reinterpret_cast<__m256i*>(out + i),
                    _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), lanes));
            }
        }
        for (; i + 8 <= to; i += 8) {
            const auto g = static_cast<std::size_t>(static_cast<unsigned>(i) / 8);
            const __m256i lanes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lane.data() + i));
            const std::uint32_t* at = row + base[g];
            __m256i pixels;
            if (span[g] == 1) {
                pixels = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), lanes);
            } else if (span[g] == 2) {
                // The permute reads the low 3 bits of each index; the blend picks the register.
                const __m256i low =
                    _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), lanes);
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
    // Positions from .. to-1 of `reps` destination rows `stride` apart, and no
    // others. Enlarged, each group of 8 is expanded once and stored to every
    // row; a run starts and ends with a group of its own at its first and last
    // 8 positions (overlapping the aligned groups between), so that no
    // position is expanded on its own. Otherwise the first row is expanded
    // and the others copy it.
    void RunRows(u32* d, std::ptrdiff_t stride, int reps, const u32* ZYN_RESTRICT row, int from, int to) const {
        if (!enlarged || to - from < 8) {
            (*this)(d, row, from, to);
            for (int r = 1; r < reps; ++r) CopyAlignedStores{}(d + r * stride + from, d + from, to - from);
            return;
        }
        // Two rows a source row (any enlargement up to 2) with the count known.
        if (reps == 2)
            RunRowsEnlarged<2>(d, stride, 2, row, from, to);
        else
            RunRowsEnlarged<0>(d, stride, reps, row, from, to);
    }
    // d := (d AND mask) OR image over positions from .. to-1 of `reps` rows,
    // in groups as RunRows (combining a pixel twice gives the same pixel);
    // otherwise through the row buffers.
    void SpanRows(u32* d, std::ptrdiff_t stride, int reps, const u32* ZYN_RESTRICT mask, const u32* ZYN_RESTRICT image,
                  int from, int to, u32* ZYN_RESTRICT bufMask, u32* ZYN_RESTRICT bufImage) const {
        if (!enlarged || to - from < 8) {
            (*this)(bufMask, mask, from, to);
            (*this)(bufImage, image, from, to);
            for (int r = 0; r < reps; ++r)
                BlendSpan<false>(d + r * stride + from, bufMask + from, bufImage + from, to - from);
            return;
        }
        if (reps == 2)
            SpanRowsEnlarged<2>(d, stride, 2, mask, image, from, to);
        else
            SpanRowsEnlarged<0>(d, stride, reps, mask, image, from, to);
    }

private:
    // RunRows and SpanRows enlarged, for Reps rows (0: for `reps`).
    template <int Reps>
    ZYN_ALWAYS_INLINE void RunRowsEnlarged(u32* d, std::ptrdiff_t stride, int reps, const u32* ZYN_RESTRICT row,
                                           int from, int to) const {
        const auto put = [&](int p, __m256i v) {
            u32* at = d + p;
            Store8(at, v);
            for (int r = 1; r < (Reps != 0 ? Reps : reps); ++r) Store8(at + r * stride, v);
        };
        put(from, GroupAt(row, from));
        for (int i = (from + 8) & ~7; i + 8 <= to; i += 8) put(i, GroupAligned(row, i));
        put(to - 8, GroupAt(row, to - 8));
    }
    template <int Reps>
    ZYN_ALWAYS_INLINE void SpanRowsEnlarged(u32* d, std::ptrdiff_t stride, int reps, const u32* ZYN_RESTRICT mask,
                                            const u32* ZYN_RESTRICT image, int from, int to) const {
        const auto put = [&](int p, __m256i m, __m256i s) {
            u32* at = d + p;
            for (int r = 0; r < (Reps != 0 ? Reps : reps); ++r, at += stride)
                Store8(at, _mm256_or_si256(_mm256_and_si256(Load8(at), m), s));
        };
        put(from, GroupAt(mask, from), GroupAt(image, from));
        for (int i = (from + 8) & ~7; i + 8 <= to; i += 8) put(i, GroupAligned(mask, i), GroupAligned(image, i));
        put(to - 8, GroupAt(mask, to - 8), GroupAt(image, to - 8));
    }
    // The aligned group of positions i .. i+7, every group one register.
    ZYN_ALWAYS_INLINE __m256i GroupAligned(const u32* row, int i) const {
        return _mm256_permutevar8x32_epi32(Load8(row + base[static_cast<unsigned>(i) / 8]),
                                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lane.data() + i)));
    }
    // The 8 pixels of positions p .. p+7 (enlarged: their columns lie within 8).
    ZYN_ALWAYS_INLINE __m256i GroupAt(const std::uint32_t* row, int p) const {
        const __m256i c8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cols + p));
        const std::int32_t first = std::min({cols[p], cols[p + 7], lastBase});
        return _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + first)),
                                           _mm256_sub_epi32(c8, _mm256_set1_epi32(first)));
    }
};

}  // namespace

void SpriteRowsAvx2(const SpriteBox<std::uint32_t>& b) {
    if (b.x.srcAbs == b.x.dstAbs) {
        if (!UnscaledWholeRows<CopyUnaligned>(b)) SpriteUnscaled(b, CopyUnaligned{});
        return;
    }
    ExpandWide expand;
    SpriteScaled(b, expand);
}

}  // namespace desk::detail
