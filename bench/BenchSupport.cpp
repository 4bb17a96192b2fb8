// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
#include "BenchSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <stdexcept>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zynbench {

// Sets up repeatable conditions for the benchmarks and supplies the floors they are compared with.
// A form is run on a simulated clock, and its buffers, like copied bitmaps and raw floor memory,
// are put at fixed offsets from a page boundary. For a sprite, the mask is sampled into a list of
// runs, and that list is then replayed by memcpy, AVX2 or AVX-512 moves. The vector routines do
// not test the processor themselves: the packed floors ask first, while callers of the run copies
// must ask beforehand.
TOrbix3::TOrbix3() {
    host.RecordRepaints = false;
    start_ = host.Now();
    {
        // The stage's buffers (400 by 400) at the surfaces' alignment, as the
        // frame floors' buffers are.
        const TPlacedAllocations placed(std::size_t{400} * 400 * 4);
        // Creation and the first idle pass both stay in this scope, since only allocations of
        // exactly 640,000 bytes made while it lives are placed.
        app.CreateForm(Untdemo3::Form1);
        host.Idle();
    }
    CheckPlaced(*Stage().BgrWorkBitmap, "the stage's work buffer");
    CheckPlaced(*Stage().BgrBackBitmap, "the stage's background");
}

// This body runs before the members are destroyed: app goes first, then the host it was built on.
TOrbix3::~TOrbix3() {
    // The application frees the form; the program's globals start afresh.
    Untdemo3::Form1 = nullptr;
    Untdemo3::Touching = false;
    Untdemo3::Exploded = false;
}

void TOrbix3::RunUntil(double seconds, double step) {
    // Only whole steps are taken: 1.0 seconds in steps of 0.3 stops at 0.9. The small tolerance
    // keeps rounding in the summed clock from losing the last step. The step must be positive.
    while (Elapsed() + step <= seconds + 1e-9) {
        host.AdvanceSeconds(step);
        host.Idle();
    }
}

std::unique_ptr<desk::TBitmap> PlacedCopy(const desk::TBitmap& bitmap) {
    std::unique_ptr<desk::TBitmap> copy;
    {
        // The size must match the copy's pixel allocation to the byte, or the placement passes it
        // by and the check below throws.
        const TPlacedAllocations placed(static_cast<std::size_t>(bitmap.Stride()) *
                                        static_cast<std::size_t>(bitmap.Height()));
        copy = std::make_unique<desk::TBitmap>(bitmap);
    }
    CheckPlaced(*copy, "a surface");
    return copy;
}

void CheckPlaced(const desk::TBitmap& bitmap, const char* what) {
    if (reinterpret_cast<std::uintptr_t>(bitmap.Bits()) % kPageBytes != kSurfaceOffset)
        throw std::runtime_error(std::string(what) + ": pixels not at the surfaces' alignment");
}

TFloorBuffer::TFloorBuffer(std::size_t bytes, TRole role) : bytes_(bytes) {
    constexpr std::size_t page = kPageBytes;
    const std::size_t offset = role == TRole::Target ? kSurfaceOffset : 0;
    // Rounds up to whole pages, as aligned_alloc wants a multiple of the alignment, and adds one
    // spare page. A target of 786,432 bytes needs 193 pages with its offset, so 194 are taken;
    // even zero bytes give a non-empty block.
    const std::size_t total = (bytes + offset + page - 1) / page * page + page;
    block_.reset(static_cast<std::byte*>(std::aligned_alloc(page, total)));
    if (!block_) throw std::bad_alloc();
    // Writing the block here also touches its pages before any timed loop does.
    std::memset(block_.get(), 0, total);
    data_ = block_.get() + offset;
}

// Memory from aligned_alloc must go back through free, not delete. It is the start of the block
// that is freed, not the offset data pointer.
void TFloorBuffer::TFree::operator()(std::byte* p) const { std::free(p); }

namespace {

#if defined(__x86_64__)
__attribute__((target("avx2"))) void StoreAvx2(std::byte* dst, std::uint32_t pixel, std::size_t bytes) {
    const __m256i v = _mm256_set1_epi32(static_cast<int>(pixel));
    std::size_t i = 0;
    // For 200 bytes this loop runs once, the next one twice and the last one twice, for 128, 64
    // and 8 bytes. A count that is not a multiple of 4 would write past the end.
    for (; i + 128 <= bytes; i += 128) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 32), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 64), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 96), v);
    }
    for (; i + 32 <= bytes; i += 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), v);
    for (; i < bytes; i += 4) std::memcpy(dst + i, &pixel, 4);
}

// One run: 32-byte moves with an overlapping last move; below 8 pixels two
// overlapping moves of 16, 8 or 4 bytes.
__attribute__((target("avx2"), always_inline)) inline void CopyRunAvx2(std::uint32_t* d, const std::uint32_t* s,
                                                                       std::size_t n) {
    if (n >= 8) {
        std::size_t i = 0;
        for (; i + 32 <= n; i += 32) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 8));
            const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 16));
            const __m256i e = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 24));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), a);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 8), b);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 16), c);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 24), e);
        }
        for (; i + 8 <= n; i += 8)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)));
        // With n = 13 the first move covers pixels 0 to 7 and this one 5 to 12. Pixels 5 to 7 are
        // written twice with the same values, and nothing outside the run is touched.
        if (i < n)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 8),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + n - 8)));
    } else if (n >= 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 4), b);
    } else if (n >= 2) {
        // For n = 3 the two moves cover pixels 0 to 1 and 1 to 2; for n = 2 they coincide.
        std::uint64_t a, b;
        std::memcpy(&a, s, 8);
        std::memcpy(&b, s + n - 2, 8);
        std::memcpy(d, &a, 8);
        std::memcpy(d + n - 2, &b, 8);
    } else if (n == 1) {
        *d = *s;
    }
}

__attribute__((target("avx2"))) void CopyRunsAvx2(std::uint32_t* dst, const std::uint32_t* src,
                                                  std::span<const TRun> runs) {
    for (const TRun& r : runs) CopyRunAvx2(dst + r.dst, src + r.src, r.len);
}

// Short runs move as in CopyRunsAvx2; longer ones in 64-byte moves with an
// overlapping last move, or, with `masked`, every run in 64-byte moves with a
// masked last move.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void CopyRunsAvx512(std::uint32_t* dst, const std::uint32_t* src,
                                                                         std::span<const TRun> runs, bool masked) {
    for (const TRun& r : runs) {
        const std::uint32_t* s = src + r.src;
        std::uint32_t* d = dst + r.dst;
        const std::size_t n = r.len;
        if (!masked && n < 16) {
            CopyRunAvx2(d, s, n);
            continue;
        }
        std::size_t i = 0;
        for (; i + 16 <= n; i += 16) _mm512_storeu_si512(d + i, _mm512_loadu_si512(s + i));
        if (i == n) continue;
        if (n >= 16) {
            _mm512_storeu_si512(d + n - 16, _mm512_loadu_si512(s + n - 16));
        } else {
            // Here n is 1 to 15, so the shift stays in range: n = 5 gives 31, the five low lanes.
            // Masked-off lanes are neither read nor written.
            const auto k = static_cast<__mmask16>((1u << n) - 1);
            _mm512_mask_storeu_epi32(d, k, _mm512_maskz_loadu_epi32(k, s));
        }
    }
}
#endif

}  // namespace

bool FloorsCanUseAvx512() {
#if defined(__x86_64__)
    static const bool avx512 =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
    return avx512;
#else
    return false;
#endif
}

// Ask this before CopyRuns, which does not check: an instruction the processor lacks would end the
// program.
bool Runs(TRunCopy how) {
    switch (how) {
        case TRunCopy::Memcpy: return true;
        case TRunCopy::Avx2: return FloorsUseAvx2();
        case TRunCopy::Avx512:
        case TRunCopy::Avx512Masked: return FloorsCanUseAvx512();
    }
    return false;
}

const char* NameOf(TRunCopy how) {
    // These names become part of the registered benchmark names, so changing one changes what
    // filters and saved results must match.
    switch (how) {
        case TRunCopy::Memcpy: return "memcpy";
        case TRunCopy::Avx2: return "avx2";
        case TRunCopy::Avx512: return "avx512";
        case TRunCopy::Avx512Masked: return "avx512_masked";
    }
    return "";
}

void CopyRuns(TRunCopy how, std::uint32_t* dst, const std::uint32_t* src, std::span<const TRun> runs) {
#if defined(__x86_64__)
    if (how == TRunCopy::Avx2) return CopyRunsAvx2(dst, src, runs);
    if (how == TRunCopy::Avx512 || how == TRunCopy::Avx512Masked)
        return CopyRunsAvx512(dst, src, runs, how == TRunCopy::Avx512Masked);
#endif
    // Also the path for every kind of copy on other processors. The length is widened before the
    // multiplication so that the byte count cannot wrap at 32 bits.
    for (const TRun& r : runs) std::memcpy(dst + r.dst, src + r.src, std::size_t{r.len} * 4);
}

void AppendSpriteRuns(std::vector<TRun>& runs, const desk::TBitmap& mask, const desk::TRect& r, int w, int h,
                      std::uint32_t src) {
    // A mirrored axis arrives with its edges swapped: left 144 and right 16 give a width of 128
    // from column 16, mirrored.
    const int dw = std::abs(r.right - r.left), dh = std::abs(r.bottom - r.top);
    const int left = std::min(r.left, r.right), top = std::min(r.top, r.bottom);
    const bool mirrorX = r.right < r.left, mirrorY = r.bottom < r.top;
    // Rows off the surface are skipped, not shifted: with top = -3 the first j is 3, and sampling
    // still uses the full height. An empty box never reaches the division in KitSample.
    for (int j = std::max(0, -top); j < dh && top + j < h; ++j) {
        const int row = KitSample(j, mask.Height(), dh, mirrorY);
        const auto at = static_cast<std::uint32_t>(top + j) * static_cast<std::uint32_t>(w);
        int start = -1;
        const int end = std::min(dw, w - left);
        // The loop goes one step beyond the last column. That step counts as not black without
        // sampling, which closes a run still open at the edge.
        for (int i = std::max(0, -left); i <= end; ++i) {
            const bool black =
                i < end && (mask.RawPixelUnchecked(KitSample(i, mask.Width(), dw, mirrorX), row) & 0xFFFFFFu) == 0;
            if (black && start < 0) start = i;
            if (!black && start >= 0) {
                const auto len = static_cast<std::uint32_t>(i - start);
                // Black at columns 2 to 4 and 6 to 7 of an 8-wide box gives lengths 3 and 2, with
                // source offsets 0 and 3 when src starts at 0. As src is passed by value, a caller
                // adding another sprite must work out the next offset itself.
                runs.push_back({src, at + static_cast<std::uint32_t>(left + start), len});
                src += len;
                start = -1;
            }
        }
    }
}

long long RunPixels(std::span<const TRun> runs) {
    long long n = 0;
    for (const TRun& r : runs) n += r.len;
    return n;
}

bool FloorsUseAvx2() {
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
#else
    return false;
#endif
}

void PackedCopy(std::byte* dst, const std::byte* src, std::size_t bytes) {
#if defined(__x86_64__)
    if (FloorsUseAvx2()) {
        // The whole copy is one run, its length held in 32 bits; bytes beyond a multiple of 4
        // would be dropped here.
        const TRun run{0, 0, static_cast<std::uint32_t>(bytes / 4)};
        CopyRuns(TRunCopy::Avx2, reinterpret_cast<std::uint32_t*>(dst), reinterpret_cast<const std::uint32_t*>(src),
                 {&run, 1});
        return;
    }
#endif
    std::memcpy(dst, src, bytes);
}

void PackedStore(std::byte* dst, std::uint32_t pixel, std::size_t bytes) {
#if defined(__x86_64__)
    if (FloorsUseAvx2()) {
        StoreAvx2(dst, pixel, bytes);
        return;
    }
#endif
    for (std::size_t i = 0; i < bytes; i += 4) std::memcpy(dst + i, &pixel, 4);
}

int KitSample(int i, int src, int dst, bool mirror) {
    // Samples at pixel centres in integers, with 64-bit products against overflow. From 240 to 24,
    // i = 0 gives 240 / 48 = 5 and i = 23 gives 235; equal sizes give i itself. dst must not be
    // zero.
    const int j = static_cast<int>((2LL * i + 1) * src / (2LL * dst));
    return mirror ? src - 1 - j : j;
}

desk::TBitmap Decode(std::span<const std::uint8_t> png) {
    desk::TBitmap b;
    b.LoadFromMemory(png);
    return b;
}

desk::TBitmap Noise(int width, int height, unsigned seed) {
    desk::TBitmap b(width, height, desk::TPixelFormat::pf32bit);
    // The standard fixes this generator's sequence, so a seed gives the same picture with any
    // library. Changing the loop order would change the picture.
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) b.SetRawPixelUnchecked(x, y, static_cast<std::uint32_t>(rng()) & 0xFFFFFFu);
    return b;
}

long long Differences(const desk::TBitmap& a, const desk::TBitmap& b) {
    long long n = 0;
    // The bounds come from a alone and the reads are unchecked, so b must be at least as large.
    // The top byte is ignored: 0xFF112233 and 0x00112233 count as equal.
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (((a.RawPixelUnchecked(x, y) ^ b.RawPixelUnchecked(x, y)) & 0xFFFFFFu) != 0) ++n;
    return n;
}

}  // namespace zynbench
