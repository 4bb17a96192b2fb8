// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The palette and the drawing and checking helpers the pictures share.
#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pictures {

namespace {

// The twenty static system colours at their usual places, black elsewhere.
std::array<Rgb, 256> systemPalette() {
    std::array<Rgb, 256> p{};
    const Rgb low[10] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
                         {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
    const Rgb high[10] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                          {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
    for (int i = 0; i < 10; ++i) {
        p[i] = low[i];
        // The last ten colours fill 246 to 255, so high[2], the mid grey, lands on 248 and high[9]
        // on 255, matching Grey and White in the header's enum.
        p[246 + i] = high[i];
    }
    return p;
}

}  // namespace

// Filled at run time by a non-constexpr function, so another file's static initialiser must not
// rely on it, for instance through Picture::palette().
const std::array<Rgb, 256> kPalette = systemPalette();

bool isBasic(uint8_t i) { return std::find(kBasic.begin(), kBasic.end(), i) != kBasic.end(); }
void fillDisc(Picture& p, double cx, double cy, double r, uint8_t c) {
    // The box is rounded outwards and may reach past the picture; set() drops the pixels outside,
    // so a disc can overlap an edge.
    for (int y = static_cast<int>(std::floor(cy - r)); y <= static_cast<int>(std::ceil(cy + r)); ++y)
        for (int x = static_cast<int>(std::floor(cx - r)); x <= static_cast<int>(std::ceil(cx + r)); ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            // With centre 16 and radius 12, pixel (4, 16) has dx -11.5 and dy 0.5, giving 132.5 <=
            // 144, so that row runs from 4 to 27, 24 pixels.
            if (dx * dx + dy * dy <= r * r) p.set(x, y, c);
        }
}

// One-pixel-wide 8-connected line between two pixels.
void line(Picture& p, int x0, int y0, int x1, int y1, uint8_t c) {
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    // dy is held negative, so one error term serves both axes. From (0,0) to (3,1) it starts at 3
    // - 1 = 2, and the line sets (0,0), (1,0), (2,1) and (3,1).
    int err = dx + dy;
    for (;;) {
        p.set(x0, y0, c);
        if (x0 == x1 && y0 == y1) break;
        // Taken once before both tests, because the x step changes err and the y test must still
        // see the old value.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}
// floor also takes negative values down, -0.5 to -1, where a bare cast would give 0.
int pixelOf(double v) { return static_cast<int>(std::floor(v + 1e-7)); }

void require(bool ok, const Picture& p, const std::string& what) {
    if (!ok) throw CheckError(p.name + ": " + what);
}

int count(const Picture& p, uint8_t c) { return static_cast<int>(std::count(p.px.begin(), p.px.end(), c)); }

void requireOnly(const Picture& p, std::initializer_list<uint8_t> allowed) {
    for (uint8_t v : p.px)
        require(std::find(allowed.begin(), allowed.end(), v) != allowed.end(), p,
                "unexpected colour index " + std::to_string(v));
}

// Sizes of the 8-connected components of pixels with colour c.
std::vector<int> components(const Picture& p, uint8_t c) {
    std::vector<char> seen(p.px.size(), 0);
    std::vector<int> sizes;
    std::vector<std::array<int, 2>> stack;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (p.at(x, y) != c || seen[static_cast<size_t>(y) * p.width + x]) continue;
            int n = 0;
            stack.push_back({x, y});
            // Marked when pushed, not when popped, so a pixel reached from several neighbours is
            // stacked and counted once.
            seen[static_cast<size_t>(y) * p.width + x] = 1;
            while (!stack.empty()) {
                const auto [cx, cy] = stack.back();
                stack.pop_back();
                ++n;
                for (int ny = cy - 1; ny <= cy + 1; ++ny)
                    for (int nx = cx - 1; nx <= cx + 1; ++nx)
                        if (p.inside(nx, ny) && p.at(nx, ny) == c && !seen[static_cast<size_t>(ny) * p.width + nx]) {
                            seen[static_cast<size_t>(ny) * p.width + nx] = 1;
                            stack.push_back({nx, ny});
                        }
            }
            sizes.push_back(n);
        }
    return sizes;
}

// Extent of the run of colour c through (x, y) along a row or column.
std::array<int, 2> run(const Picture& p, int x, int y, uint8_t c, bool horizontal) {
    const int dx = horizontal ? 1 : 0, dy = horizontal ? 0 : 1;
    // Offsets of the run's ends from the start pixel, which is itself never tested: the result
    // always includes it, whatever its colour. Both ends are inclusive, so a length is end - start
    // + 1.
    int a = 0, b = 0;
    while (p.inside(x + (a - 1) * dx, y + (a - 1) * dy) && p.at(x + (a - 1) * dx, y + (a - 1) * dy) == c) --a;
    while (p.inside(x + (b + 1) * dx, y + (b + 1) * dy) && p.at(x + (b + 1) * dx, y + (b + 1) * dy) == c) ++b;
    return horizontal ? std::array<int, 2>{x + a, x + b} : std::array<int, 2>{y + a, y + b};
}

}  // namespace pictures
