// The 32-bit sprite walks with AVX2 (8 pixels a step). This file alone is
// compiled with -mavx2; SpriteBlt.cpp calls it only on a CPU that has AVX2.
// Everything it instantiates from the walks has internal linkage
// (SpriteWalks.h), so none of its code replaces the plain code elsewhere.
#include "SpriteWalks.h"

#include <immintrin.h>

namespace desk::detail {

namespace {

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
    void operator()(std::uint32_t* ZYN_RESTRICT out, const std::uint32_t* ZYN_RESTRICT row,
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
// by overlapping moves, beat the library's memcpy, whose set-up dominates at
// that length. Runs under 8 pixels take two overlapping moves of 4, 2 or 1
// pixels: masked moves (vpmaskmov) cost more than that on some CPUs.
struct CopyWide {
    void operator()(std::uint32_t* ZYN_RESTRICT d, const std::uint32_t* ZYN_RESTRICT s,
                                            int n) const {
        if (n < 8) {
            CopyShort(d, s, n);
            return;
        }
        const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i last = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + n - 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), first);
        for (int i = 8 - static_cast<int>((reinterpret_cast<std::uintptr_t>(d) >> 2) & 7); i + 8 <= n; i += 8) {
            std::uint32_t* to = OpaquePointer(d + i);  // or the compiler turns the loop back into memmove
            _mm256_store_si256(reinterpret_cast<__m256i*>(to), _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)));
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 8), last);
    }
    ZYN_ALWAYS_INLINE static void CopyShort(std::uint32_t* ZYN_RESTRICT d, const std::uint32_t* ZYN_RESTRICT s, int n) {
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

}  // namespace

void SpriteRowsAvx2(const SpriteBox<std::uint32_t>& b) {
    if (b.x.srcAbs == b.x.dstAbs) {
        SpriteUnscaled(b, CopyWide{});
        return;
    }
    ExpandWide expand;
    SpriteScaled(b, expand, CopyWide{});
}

}  // namespace desk::detail
