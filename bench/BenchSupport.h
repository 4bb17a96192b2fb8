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
#include <vector>

namespace zynbench {

/// Heap allocations through operator new since the program started.
[[nodiscard]] std::uint64_t AllocationCount();

/// ORBIX3 on the headless host, its first idle pass run (buffers built at
/// the surfaces' alignment, checked; sprites collected). Repaint areas are not recorded, so that a long run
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

/// Where every destination surface of the blit and frame benchmarks starts:
/// this many bytes past a 4 KB boundary, for the kit, its floors and its
/// peers alike (stated in bench/results.md). Not on the boundary itself, so
/// that a surface's rows do not alias a page-aligned source's in the caches.
inline constexpr std::size_t kPageBytes = 4096;
inline constexpr std::size_t kSurfaceOffset = 256;

/// While it lives, every operator new of exactly `bytes` bytes is placed
/// kSurfaceOffset bytes past a page boundary: the pixels of a bitmap of that
/// size built in its scope land at the surfaces' alignment. One at a time.
class TPlacedAllocations {
public:
    explicit TPlacedAllocations(std::size_t bytes);
    ~TPlacedAllocations();
    TPlacedAllocations(const TPlacedAllocations&) = delete;
    TPlacedAllocations& operator=(const TPlacedAllocations&) = delete;
};

/// A copy of `bitmap` whose pixels start kSurfaceOffset bytes past a page
/// boundary (checked: an exception otherwise).
[[nodiscard]] std::unique_ptr<desk::TBitmap> PlacedCopy(const desk::TBitmap& bitmap);
/// Throws unless `bitmap`'s pixels start kSurfaceOffset bytes past a page.
void CheckPlaced(const desk::TBitmap& bitmap, const char* what);

/// Memory for the floors at a fixed alignment, so that their figures do not
/// move with where the allocator puts them: a source starts on a 4 KB
/// boundary, a target kSurfaceOffset bytes past one.
class TFloorBuffer {
public:
    enum class TRole { Source, Target };
    TFloorBuffer(std::size_t bytes, TRole role);
    [[nodiscard]] std::byte* Data() const { return data_; }
    [[nodiscard]] std::size_t Size() const { return bytes_; }
    template <class T>
    [[nodiscard]] T* As() const {
        return reinterpret_cast<T*>(data_);
    }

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
/// Whether the processor has AVX-512 (F, BW and VL).
[[nodiscard]] bool FloorsCanUseAvx512();

// ---------------------------------------------------------------------------
// The layout floor: the destination bytes a blit writes, copied run by run
// from a prepared list.

/// One run of a layout, in pixels: from the packed source at `src` to the
/// surface at `dst` (row * width + column), `len` pixels.
struct TRun {
    std::uint32_t src, dst, len;
};

/// The runs a sprite blit of `mask` to `r` (reversed along a mirrored axis)
/// writes on a surface w by h pixels: the destination pixels whose sample of
/// the mask (the kit's rule) is black, clipped to the surface, in row order,
/// their source offsets counted on from `src`.
void AppendSpriteRuns(std::vector<TRun>& runs, const desk::TBitmap& mask, const desk::TRect& r, int w, int h,
                      std::uint32_t src);
/// The pixels the runs write.
[[nodiscard]] long long RunPixels(std::span<const TRun> runs);

/// How a layout's runs are copied: memcpy per run; AVX2 32-byte moves with an
/// overlapping last move (two overlapping moves of 16, 8 or 4 bytes below 8
/// pixels); the same below 16 pixels and AVX-512 64-byte moves with an
/// overlapping last move above; AVX-512 64-byte moves with a masked last move.
enum class TRunCopy { Memcpy, Avx2, Avx512, Avx512Masked };
/// Every run copy, in the order of the benchmarks.
inline constexpr TRunCopy kRunCopies[] = {TRunCopy::Memcpy, TRunCopy::Avx2, TRunCopy::Avx512, TRunCopy::Avx512Masked};
/// Whether this processor runs the copy.
[[nodiscard]] bool Runs(TRunCopy how);
[[nodiscard]] const char* NameOf(TRunCopy how);
/// Copies each run from `src` to `dst` (pixels).
void CopyRuns(TRunCopy how, std::uint32_t* dst, const std::uint32_t* src, std::span<const TRun> runs);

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
