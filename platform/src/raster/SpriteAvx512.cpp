// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The 32-bit sprite walks with AVX-512 (16 pixels a step). This file alone is
// compiled with -mavx512f; SpriteBlt.cpp calls it only on a CPU that has it.
// Everything it instantiates from the walks has internal linkage
// (SpriteWalks.h), so none of its code replaces the plain code elsewhere.
//
// What AVX-512 adds for a sprite is the masked store: up to 16 lanes chosen
// by a bit mask, so a run shorter than a register is one store. It pays off
// for sprites of long runs (the Earth: one run of about 140 pixels a row);
// for short runs it costs more than the AVX2 walk's overlapping moves, and so
// does a row written in 16-pixel tiles through the masks of their opaque
// lanes (see bench/NOTES.md), so unscaled sprites of short runs take the
// AVX2 walk. Mild reductions take SpriteAvx512Scaled.cpp's walk, other
// scaled sprites the AVX2 one.
#include "SpriteWalks.h"

#include <immintrin.h>

namespace desk::detail {

namespace {

using u32 = std::uint32_t;

// The lowest n of 16 lanes (n from 0 to 16).
ZYN_ALWAYS_INLINE __mmask16 Lanes(int n) { return static_cast<__mmask16>((1u << n) - 1); }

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

// Whether the index's runs are shorter than n pixels on the mean.
bool MeanRunUnder(const TSpriteRuns& r, std::size_t n) {
    const std::size_t pixels = r.pixels.size() / sizeof(u32) - 2 * TSpriteRuns::kStreamPadding;
    return pixels < n * r.entries.size();
}

// Sprites whose runs are this long on the mean take the masked copies.
constexpr std::size_t kLongRun = 16;

}  // namespace

void SpriteRowsAvx512(const SpriteBox<std::uint32_t>& b) {
    // Mild reductions take the 16-pixel tiles (the ORBIX3 orbit about 4 %
    // faster); enlargements and strong reductions measured faster with the
    // AVX2 walk (see bench/NOTES.md).
    if (b.x.srcAbs != b.x.dstAbs) {
        if (b.x.dstAbs < b.x.srcAbs && !StrongReduction(b.x))
            SpriteScaledAvx512(b);
        else
            SpriteRowsAvx2(b);
        return;
    }
    if (b.runs != nullptr && MeanRunUnder(*b.runs, kLongRun)) {
        SpriteRowsAvx2(b);
        return;
    }
    if (!UnscaledWholeRows<CopyMasked>(b)) SpriteUnscaled(b, CopyMasked{});
}

}  // namespace desk::detail
