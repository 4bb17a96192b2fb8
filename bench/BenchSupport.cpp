// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
#include "BenchSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zynbench {

TOrbix3::TOrbix3() {
    host.RecordRepaints = false;
    start_ = host.Now();
    app.CreateForm(Untdemo3::Form1);
    host.Idle();
}

TOrbix3::~TOrbix3() {
    // The application frees the form; the program's globals start afresh.
    Untdemo3::Form1 = nullptr;
    Untdemo3::Touching = false;
    Untdemo3::Exploded = false;
}

void TOrbix3::RunUntil(double seconds, double step) {
    while (Elapsed() + step <= seconds + 1e-9) {
        host.AdvanceSeconds(step);
        host.Idle();
    }
}

TFloorBuffer::TFloorBuffer(std::size_t bytes, TRole role) : bytes_(bytes) {
    constexpr std::size_t page = 4096;
    const std::size_t offset = role == TRole::Target ? kTargetOffset : 0;
    const std::size_t total = (bytes + offset + page - 1) / page * page + page;
    block_.reset(static_cast<std::byte*>(std::aligned_alloc(page, total)));
    if (!block_) throw std::bad_alloc();
    std::memset(block_.get(), 0, total);
    data_ = block_.get() + offset;
}

void TFloorBuffer::TFree::operator()(std::byte* p) const { std::free(p); }

namespace {

#if defined(__x86_64__)
__attribute__((target("avx2"))) void CopyAvx2(std::byte* dst, const std::byte* src, std::size_t bytes) {
    std::size_t i = 0;
    for (; i + 128 <= bytes; i += 128) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 32));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 64));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 96));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 32), b);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 64), c);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 96), d);
    }
    for (; i + 32 <= bytes; i += 32)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)));
    if (i < bytes) std::memcpy(dst + i, src + i, bytes - i);
}

__attribute__((target("avx2"))) void StoreAvx2(std::byte* dst, std::uint32_t pixel, std::size_t bytes) {
    const __m256i v = _mm256_set1_epi32(static_cast<int>(pixel));
    std::size_t i = 0;
    for (; i + 128 <= bytes; i += 128) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 32), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 64), v);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 96), v);
    }
    for (; i + 32 <= bytes; i += 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), v);
    for (; i < bytes; i += 4) std::memcpy(dst + i, &pixel, 4);
}
#endif

}  // namespace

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
        CopyAvx2(dst, src, bytes);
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
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) b.SetRawPixelUnchecked(x, y, static_cast<std::uint32_t>(rng()) & 0xFFFFFFu);
    return b;
}

long long Differences(const desk::TBitmap& a, const desk::TBitmap& b) {
    long long n = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (((a.RawPixelUnchecked(x, y) ^ b.RawPixelUnchecked(x, y)) & 0xFFFFFFu) != 0) ++n;
    return n;
}

}  // namespace zynbench
