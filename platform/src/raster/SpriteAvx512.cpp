// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The 32-bit sprite walks with AVX-512 (16 pixels a step). This file alone is
// compiled with -mavx512f; SpriteBlt.cpp calls it only on a CPU that has it.
// Everything it instantiates from the walks has internal linkage
// (SpriteWalks.h), so none of its code replaces the plain code elsewhere.
//
// What AVX-512 adds for a sprite is the masked move: a load or store of up to
// 16 lanes chosen by a bit mask, which faults on no lane it leaves out and
// costs about what a plain move costs. A run's end is then one masked move,
// with no overlapping move and no scalar tail, and a row of many short runs
// is written over its span in 16-pixel tiles, each through the mask of its
// opaque lanes, with no read of the destination. Scaled sprites take the
// AVX2 walks.
#include "SpriteWalks.h"

#include <immintrin.h>

namespace desk::detail {

namespace {

using u32 = std::uint32_t;

// The lowest n of 16 lanes (n from 0 to 16).
ZYN_ALWAYS_INLINE __mmask16 Lanes(int n) { return static_cast<__mmask16>((1u << n) - 1); }
// Lanes a .. b-1 (0 <= a <= b <= 16).
ZYN_ALWAYS_INLINE __mmask16 Lanes(int a, int b) { return static_cast<__mmask16>(Lanes(b) & ~Lanes(a)); }

// Destination pixels d[0] .. d[n-1] in tiles of 16 that each fill one
// 64-byte line: a masked store that spans two lines costs about twice one
// that fills one, and a short run at an arbitrary place spans two far more
// often than not. tile(i, a, b) writes d[i + a] .. d[i + b - 1], lanes a .. b-1
// of the tile at d + i (i from -15 on: the first tile starts at its line).
template <class Tile>
ZYN_ALWAYS_INLINE void LineTiles(u32* d, int n, const Tile& tile) {
    int i = -static_cast<int>((reinterpret_cast<std::uintptr_t>(d) / sizeof(u32)) % 16);
    int a = -i;
    for (; i < n; i += 16, a = 0) tile(i, a, std::min(16, n - i));
}

// The 16 lanes p[0], p[-1], .., p[-15] of which lanes a .. b-1 are read and
// the others are 0; nothing outside p[1 - b] .. p[-a] is read.
ZYN_ALWAYS_INLINE __m512i Load16Reversed(const u32* p, int a, int b) {
    const __m512i reverse = _mm512_setr_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    // Lane i of the result is lane 15 - i of the load. (The zero-masking
    // permute also spares GCC 12 a false warning about the plain one.)
    return _mm512_maskz_permutexvar_epi32(Lanes(a, b), reverse,
                                          _mm512_maskz_loadu_epi32(Lanes(16 - b, 16 - a), p - 15));
}

// A run copied from the packed stream: a run of 16 pixels or more in moves
// of 16, the last 16 by a move that overlaps the one before, a shorter one by
// one masked store. The loads are plain (a masked load costs several times as
// much): a short run's load reads up to 15 pixels past its end, inside the
// stream's padding.
struct CopyMasked {
    ZYN_ALWAYS_INLINE void operator()(u32* ZYN_RESTRICT d, const u32* ZYN_RESTRICT s, int n) const {
        if (n < 16) {
            _mm512_mask_storeu_epi32(d, Lanes(n), _mm512_loadu_si512(s));
            return;
        }
        const __m512i last = _mm512_loadu_si512(s + n - 16);
        // OpaquePointer: or the compiler turns the loop back into memmove.
        for (int i = 0; i + 16 < n; i += 16) _mm512_storeu_si512(OpaquePointer(d + i), _mm512_loadu_si512(s + i));
        _mm512_storeu_si512(d + n - 16, last);
    }
};

// A row's opaque span in line tiles: each tile's opaque lanes (mask 0) found
// by one compare, and the image's pixels of those lanes stored through that
// mask, with no read of the destination; m and s are read backwards from m[0]
// and s[0] when Reversed.
struct MaskedSpans {
    template <bool Reversed>
    ZYN_ALWAYS_INLINE static void Write(u32* ZYN_RESTRICT d, const u32* ZYN_RESTRICT m, const u32* ZYN_RESTRICT s,
                                        int n) {
        const __m512i zero = _mm512_setzero_si512();
        LineTiles(d, n, [&](int i, int a, int b) {
            const __mmask16 lanes = Lanes(a, b);
            if constexpr (Reversed) {
                const __mmask16 k = _mm512_mask_cmpeq_epi32_mask(lanes, Load16Reversed(m - i, a, b), zero);
                _mm512_mask_storeu_epi32(d + i, k, Load16Reversed(s - i, a, b));
            } else {
                const __mmask16 k = _mm512_mask_cmpeq_epi32_mask(lanes, _mm512_maskz_loadu_epi32(lanes, m + i), zero);
                _mm512_mask_storeu_epi32(d + i, k, _mm512_maskz_loadu_epi32(k, s + i));
            }
        });
    }
};

// Whether the index's runs are shorter than n pixels on the mean.
bool MeanRunUnder(const TSpriteRuns& r, std::size_t n) {
    const std::size_t pixels = r.pixels.size() / sizeof(u32) - 2 * TSpriteRuns::kStreamPadding;
    return pixels < n * (r.runs.size() / 2);
}

// Sprites whose runs are this long on the mean take the masked copies.
constexpr std::size_t kLongRun = 16;

// A row of more runs than this is written over its span in tiles.
constexpr int kMaxRunsCopiedMasked = 2;

}  // namespace

void SpriteRowsAvx512(const SpriteBox<std::uint32_t>& b) {
    if (b.x.srcAbs != b.x.dstAbs) {
        SpriteRowsAvx2(b);
        return;
    }
    // Masked stores pay off for long runs; a sprite of short runs is faster
    // with the AVX2 walk's overlapping moves and combined spans.
    if (b.runs != nullptr && MeanRunUnder(*b.runs, kLongRun)) {
        SpriteRowsAvx2(b);
        return;
    }
    if (b.runs != nullptr && b.x.count == b.srcWidth && b.y.srcAbs == b.y.dstAbs) {
        if (b.x.mirror)
            UnscaledWholeRows<true, kMaxRunsCopiedMasked>(b, CopyMasked{}, MaskedSpans{});
        else
            UnscaledWholeRows<false, kMaxRunsCopiedMasked>(b, CopyMasked{}, MaskedSpans{});
        return;
    }
    SpriteUnscaled(b, CopyMasked{});
}

}  // namespace desk::detail
