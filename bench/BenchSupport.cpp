#include "BenchSupport.h"

#include <cmath>
#include <random>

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

desk::TBitmap Decode(std::span<const std::uint8_t> png) {
    desk::TBitmap b;
    b.LoadFromMemory(png);
    return b;
}

desk::TBitmap Noise(int width, int height, unsigned seed) {
    desk::TBitmap b(width, height, desk::TPixelFormat::pf32bit);
    std::mt19937 rng(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) b.SetRawPixel(x, y, static_cast<std::uint32_t>(rng()) & 0xFFFFFFu);
    return b;
}

long long Differences(const desk::TBitmap& a, const desk::TBitmap& b) {
    long long n = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (((a.RawPixel(x, y) ^ b.RawPixel(x, y)) & 0xFFFFFFu) != 0) ++n;
    return n;
}

}  // namespace zynbench
