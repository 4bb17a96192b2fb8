// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The stage's star field, the red dot and the sun: drawing and layout rules.
#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace pictures {

// ---------------------------------------------------------------------------
// Star field: 400 x 400, 1 bit per pixel.

constexpr int kSingleStars = 70;
constexpr int kBlockStars = 23;
constexpr int kRoundStars = 17;

Picture drawStars() {
    Picture p("stars", 400, 400, 1);
    Rng rng(0x5747A2F1E1Dull);

    struct Placed {
        int cx2, cy2, r2;  // doubled centre and radius, so everything stays integral
    };
    std::vector<Placed> placed;

    // Picks a free spot for a star of the given doubled diameter; keeps stars
    // apart so none merge into odd shapes.
    auto place = [&](int d2) {
        for (;;) {
            const int x0 = 2 + rng.below(400 - 4 - d2 / 2);
            const int y0 = 2 + rng.below(400 - 4 - d2 / 2);
            const Placed c{2 * x0 + d2 / 2, 2 * y0 + d2 / 2, d2 / 2};
            bool free = true;
            for (const Placed& o : placed) {
                const int gap = c.r2 + o.r2 + 2 * 6;
                const int ddx = c.cx2 - o.cx2, ddy = c.cy2 - o.cy2;
                if (ddx * ddx + ddy * ddy < gap * gap) {
                    free = false;
                    break;
                }
            }
            if (free) {
                placed.push_back(c);
                return std::array<int, 2>{x0, y0};
            }
        }
    };

    for (int i = 0; i < kRoundStars; ++i) {
        const int d = 4 + rng.below(9);  // 4..12 pixels across
        const auto [x0, y0] = place(2 * d);
        fillDisc(p, x0 + d / 2.0, y0 + d / 2.0, d / 2.0, 1);
    }
    for (int i = 0; i < kBlockStars; ++i) {
        const auto [x0, y0] = place(6);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) p.set(x0 + x, y0 + y, 1);
    }
    for (int i = 0; i < kSingleStars; ++i) {
        const auto [x0, y0] = place(2);
        p.set(x0, y0, 1);
    }
    return p;
}

// ---------------------------------------------------------------------------
// Red dot: 8 x 8 disc.

Picture drawRedDot() {
    Picture p("reddot", 8, 8);
    const int widths[8] = {4, 6, 8, 8, 8, 8, 6, 4};
    for (int y = 0; y < 8; ++y)
        for (int x = (8 - widths[y]) / 2; x < (8 + widths[y]) / 2; ++x) p.set(x, y, Red);
    return p;
}

// ---------------------------------------------------------------------------
// Sun: 32 x 32, disc 24 across with twelve short rays.

Picture drawSun() {
    Picture p("sun", 32, 32);
    fillDisc(p, 16, 16, 12, Yellow);
    const double pi = std::numbers::pi;
    for (int k = 0; k < 12; ++k) {
        const double a = k * pi / 6;
        const double c = std::cos(a), s = std::sin(a);
        // Rays along the axes run out to the edge; the others stop a little
        // short so all stay 2..4 pixels long.
        const double outer = (k % 3 == 0) ? 17.0 : 16.6;
        auto clampToPicture = [](double v) { return std::clamp(pixelOf(v), 0, 31); };
        line(p, clampToPicture(16 + 12.4 * c), clampToPicture(16 - 12.4 * s), clampToPicture(16 + outer * c),
             clampToPicture(16 - outer * s), Yellow);
    }
    return p;
}

// ---------------------------------------------------------------------------
// Their layout rules

void checkStars(const Picture& p) {
    require(p.width == 400 && p.height == 400 && p.bitDepth == 1, p, "size");
    requireOnly(p, {0, 1});
    const std::vector<int> sizes = components(p, 1);
    const auto n = [&](auto pred) { return std::count_if(sizes.begin(), sizes.end(), pred); };
    require(sizes.size() == kSingleStars + kBlockStars + kRoundStars, p, "star count");
    require(n([](int s) { return s == 1; }) == kSingleStars, p, "single-pixel stars");
    require(n([](int s) { return s == 9; }) == kBlockStars, p, "3x3 stars");
    require(n([](int s) { return s >= 12; }) == kRoundStars, p, "round stars");
    require(n([](int s) { return s > 1 && s < 9; }) == 0, p, "broken star");
}

void checkReddot(const Picture& p) {
    require(p.width == 8 && p.height == 8, p, "size");
    const int widths[8] = {4, 6, 8, 8, 8, 8, 6, 4};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool on = x >= (8 - widths[y]) / 2 && x < (8 + widths[y]) / 2;
            require(p.at(x, y) == (on ? Red : Black), p, "row " + std::to_string(y));
        }
}

void checkSun(const Picture& p) {
    require(p.width == 32 && p.height == 32, p, "size");
    requireOnly(p, {Black, Yellow});
    const auto row = run(p, 16, 16, Yellow, true), col = run(p, 16, 16, Yellow, false);
    require(row[0] == 0 && row[1] == 31 && col[0] == 0 && col[1] == 31, p, "disc and axis rays across the picture");
    const auto disc = run(p, 16, 10, Yellow, true);
    require(disc[1] - disc[0] + 1 >= 20, p, "disc width");
    require(p.at(0, 0) == Black && p.at(31, 0) == Black && p.at(0, 31) == Black && p.at(31, 31) == Black, p, "corners");
    int rayPixels = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
            if (dx * dx + dy * dy > 12.5 * 12.5 && p.at(x, y) == Yellow) ++rayPixels;
        }
    require(rayPixels >= 12 * 2 && rayPixels <= 12 * 5, p, "ray pixels");
}

}  // namespace pictures
