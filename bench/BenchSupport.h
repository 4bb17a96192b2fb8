// Shared parts of the benchmarks: the allocation counter, ORBIX3 on the
// headless host, and pictures.
#pragma once

#include "desk/HeadlessHost.h"
#include "Untdemo3.h"

#include "desk/Forms.h"
#include "desk/Graphics.h"

#include <cstdint>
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

/// A picture decoded from PNG bytes in the display format.
[[nodiscard]] desk::TBitmap Decode(std::span<const std::uint8_t> png);
/// A surface of random colours (deterministic for a seed).
[[nodiscard]] desk::TBitmap Noise(int width, int height, unsigned seed);
/// Pixels of `a` and `b` that differ in their 24 colour bits (same sizes).
[[nodiscard]] long long Differences(const desk::TBitmap& a, const desk::TBitmap& b);

}  // namespace zynbench
