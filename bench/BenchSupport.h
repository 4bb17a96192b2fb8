// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Shared parts of the benchmarks: the allocation counter, ORBIX3 on the
// headless host, and pictures.
#pragma once

#include "Untdemo3.h"
#include "desk/HeadlessHost.h"

#include "desk/Forms.h"
#include "desk/Graphics.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace zynbench {

/// Heap allocations through operator new since the program started.
[[nodiscard]] std::uint64_t AllocationCount();

/// ORBIX3 on the headless host, its first idle pass run (buffers built,
/// sprites collected). Repaint areas are not recorded, so that a long run
/// keeps its memory. One at a time: the program's form is a global.
class TOrbix3 {
public:
    TOrbix3();
    ~TOrbix3();
    TOrbix3(const TOrbix3&) = delete;
    TOrbix3& operator=(const TOrbix3&) = delete;

    [[nodiscard]] Untdemo3::TForm1& Form() const { return *Untdemo3::Form1; }
    [[nodiscard]] zyn::TZynSpriteBgr& Stage() const { return *Untdemo3::Form1->ZynSpriteBgr1; }
    /// Seconds of clock time since the form was created.
    [[nodiscard]] double Elapsed() { return desk::DaysToSeconds(host.Now() - start_); }
    /// Idle passes with the clock advanced by `step` seconds before each,
    /// until `seconds` have passed since the form was created.
    void RunUntil(double seconds, double step);

    desk::THeadlessHost host;
    desk::TApplication app{host};

private:
    double start_ = 0.0;
};

/// Memory for the floors at a fixed alignment, so that their figures do not
/// move with where the allocator puts them: a source starts on a 4 KB
/// boundary, a target kTargetOffset bytes past one.
class TFloorBuffer {
public:
    /// Stated in bench/results.md.
    static constexpr std::size_t kTargetOffset = 256;
    enum class TRole { Source, Target };
    TFloorBuffer(std::size_t bytes, TRole role);
    [[nodiscard]] std::byte* Data() const { return data_; }
    [[nodiscard]] std::size_t Size() const { return bytes_; }

private:
    struct TFree {
        void operator()(std::byte* p) const;
    };
    std::unique_ptr<std::byte, TFree> block_;
    std::byte* data_ = nullptr;
    std::size_t bytes_ = 0;
};

/// A contiguous copy of `bytes` (a multiple of 4): 32-byte AVX2 moves where the
/// processor has them, memcpy otherwise. The packed floor.
void PackedCopy(std::byte* dst, const std::byte* src, std::size_t bytes);
/// A contiguous store of `bytes` (a multiple of 4) of one pixel value, AVX2
/// where the processor has it. The store floor.
void PackedStore(std::byte* dst, std::uint32_t pixel, std::size_t bytes);
/// Whether PackedCopy and PackedStore use AVX2 on this processor.
[[nodiscard]] bool FloorsUseAvx2();

/// The sampling rule of the kit's copies: the source index that destination
/// index i of an extent `dst` wide samples from one `src` wide, counted from
/// the far end when mirrored.
[[nodiscard]] int KitSample(int i, int src, int dst, bool mirror);

/// A picture decoded from PNG bytes in the display format.
[[nodiscard]] desk::TBitmap Decode(std::span<const std::uint8_t> png);
/// A surface of random colours (deterministic for a seed).
[[nodiscard]] desk::TBitmap Noise(int width, int height, unsigned seed);
/// Pixels of `a` and `b` that differ in their 24 colour bits (same sizes).
[[nodiscard]] long long Differences(const desk::TBitmap& a, const desk::TBitmap& b);

}  // namespace zynbench
