// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// What flies: the comet, the rocket and the supernova; drawing and layout rules.
#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace pictures {

// ---------------------------------------------------------------------------
// Comet: 64 x 64, head in the lower left, wavy tail towards the upper right.

constexpr double kCometCx = 18.0, kCometCy = 46.0, kCometR = 17.0;  // columns 1..34, rows 29..62

Picture drawComet() {
    Picture p("comet", 64, 64);
    fillDisc(p, kCometCx, kCometCy, kCometR, Yellow);

    const double pi = std::numbers::pi;
    struct Strand {
        double startDeg;    // where it leaves the head, degrees above the x axis
        double endX, endY;  // where it reaches the picture edge
        double waves, amp, phase;
    };
    const Strand strands[] = {
        {14, 63.5, 24.5, 1.5, 1.2, 0.3}, {28, 63.5, 13.5, 2.0, 1.4, 1.9}, {42, 63.5, 5.5, 2.5, 1.5, 4.0},
        {56, 56.5, 0.5, 2.0, 1.4, 2.6},  {70, 45.5, 0.5, 1.5, 1.3, 5.1},  {49, 63.5, 0.5, 3.0, 1.0, 0.9},
    };
    for (const Strand& s : strands) {
        const double a = s.startDeg * pi / 180;
        const double x0 = kCometCx + (kCometR - 0.6) * std::cos(a);
        const double y0 = kCometCy - (kCometR - 0.6) * std::sin(a);
        const double dx = s.endX - x0, dy = s.endY - y0;
        const double len = std::sqrt(dx * dx + dy * dy);
        const double nx = -dy / len, ny = dx / len;  // across the strand
        int px = pixelOf(x0), py = pixelOf(y0);
        const int steps = static_cast<int>(len * 2);
        for (int i = 1; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            // The wave swells away from the head and fades out again at the edge.
            const double w = s.amp * std::sin(pi * t) * std::sin(2 * pi * s.waves * t + s.phase) * std::min(1.0, 4 * t);
            const int qx = pixelOf(x0 + dx * t + nx * w), qy = pixelOf(y0 + dy * t + ny * w);
            if (qx != px || qy != py) {
                line(p, px, py, qx, qy, Yellow);
                px = qx;
                py = qy;
            }
        }
    }
    return p;
}

// ---------------------------------------------------------------------------
// Rocket: 32 x 32, lying on the diagonal with the nose in the upper-left corner.

Picture drawRocket() {
    Picture p("rocket", 32, 32);
    const double tip = 1.2;  // nose tip at (tip, tip)
    const double rs2 = std::sqrt(2.0);
    const double halfWidth = 4.7, noseLen = 12.5, bodyEnd = 30.0;
    const double finStart = 18.5, finSpan = 5.6;

    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double px = x + 0.5 - tip, py = y + 0.5 - tip;
            const double s = (px + py) / rs2;           // along the axis from the nose
            const double t = std::fabs(px - py) / rs2;  // distance from the axis
            if (s < 0) continue;
            uint8_t c = Black;
            // Pointed nose widening to the full body.
            const double w = halfWidth * std::pow(std::min(1.0, s / noseLen), 0.75);
            if (s <= bodyEnd && t <= w)
                c = Silver;
            else if (s >= finStart && s <= bodyEnd + 0.8 && t > w &&
                     t <= halfWidth + std::min(finSpan, (s - finStart) * 0.62))
                c = Grey;  // fins
            else if (s > bodyEnd && s <= bodyEnd + 1.6 && t <= 2.6)
                c = Grey;  // nozzle
            else if (s > bodyEnd + 1.6 && s <= bodyEnd + 7.4 && t <= 2.4 * (1 - (s - bodyEnd - 1.6) / 6.0) + 0.3)
                c = Red;  // exhaust
            p.set(x, y, c);
        }
    // Round window near the nose.
    const double ws = 12.4;
    fillDisc(p, tip + ws / rs2, tip + ws / rs2, 3.0, Black);
    return p;
}

// ---------------------------------------------------------------------------
// Supernova: 32 x 32 burst of yellow and red pixels.

Picture drawSupernova() {
    Picture p("supernova", 32, 32);
    Rng rng(0x5A7E2);
    const double pi = std::numbers::pi;
    struct Ring {
        double radius, halfWidth;
        int density;  // per cent
        int gaps;     // number of breaks round the ring
        double gapPhase;
    };
    const Ring rings[] = {{8.4, 0.8, 66, 5, 0.3}, {11.4, 0.75, 50, 6, 2.1}, {14.3, 0.7, 36, 8, 4.4}};

    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
            const double r = std::sqrt(dx * dx + dy * dy);
            const double a = std::atan2(dy, dx);
            int density = 1;  // per cent of stray sparks anywhere
            if (r < 1.6)
                density = 0;  // the dark heart
            else if (r < 5.4)
                density = 84;
            for (const Ring& ring : rings) {
                if (std::fabs(r - ring.radius) > ring.halfWidth) continue;
                const double f = a / (2 * pi) * ring.gaps + ring.gapPhase;
                if (f - std::floor(f) < 0.7)  // broken: each segment has a gap
                    density = ring.density;
            }
            if (r > 15.8) density = std::min(density, 2);
            // Draw both numbers for every pixel so one decision never shifts the next.
            const int roll = rng.below(100), hue = rng.below(100);
            if (roll < density) p.set(x, y, hue < (r < 5.4 ? 16 : 30) ? Red : Yellow);
        }
    return p;
}

// ---------------------------------------------------------------------------
// Their layout rules

void checkComet(const Picture& p) {
    require(p.width == 64 && p.height == 64, p, "size");
    requireOnly(p, {Black, Yellow});
    require(p.at(16, 48) == Yellow, p, "reference point in the head");
    // The head's extent along its middle row and column, and nothing of the
    // tail next to it there; the tail joins the head only on its upper right.
    for (int y : {45, 46}) {
        const auto r = run(p, 17, y, Yellow, true);
        require(r[0] == 1 && r[1] == 34, p, "head must span columns 1..34");
    }
    for (int x : {17, 18}) {
        const auto r = run(p, x, 45, Yellow, false);
        require(r[0] == 29 && r[1] == 62, p, "head must span rows 29..62");
    }
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const double dx = x + 0.5 - kCometCx, dy = y + 0.5 - kCometCy;
            const bool head = dx * dx + dy * dy <= kCometR * kCometR;
            require(head == (p.at(x, y) == Yellow) || (x >= 22 && y <= 43), p,
                    "head must be a solid disc with the tail on its upper right");
        }
    for (int i = 0; i < 64; ++i) require(p.at(0, i) == Black && p.at(i, 63) == Black, p, "left and bottom edges clear");
    require(p.at(63, 0) == Yellow || p.at(62, 0) == Yellow || p.at(63, 1) == Yellow, p,
            "tail reaches the upper-right corner");
    require(components(p, Yellow).size() == 1, p, "tail attached to the head");
}

void checkRocket(const Picture& p) {
    require(p.width == 32 && p.height == 32, p, "size");
    requireOnly(p, {Black, Silver, Grey, Red});
    require(count(p, Silver) > 150 && count(p, Grey) > 30, p, "body and fins");
    const int reds = count(p, Red);
    require(reds >= 3 && reds <= 20, p, "flame size");
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (p.at(x, y) == Red) require(x >= 20 && y >= 20 && x + y >= 46, p, "flame in the lower-right corner");
            if (p.at(x, y) == Silver) require(x + y <= 58 && std::abs(x - y) <= 8, p, "body along the diagonal");
        }
    require(p.at(0, 0) == Black && p.at(31, 0) == Black && p.at(0, 31) == Black, p, "corners");
    require(p.at(2, 2) == Silver && p.at(1, 4) == Black && p.at(4, 1) == Black, p,
            "pointed nose in the upper-left corner");
    // The window is a black hole in the body: a black component not touching the edge.
    int enclosed = 0;
    {
        Picture blackOnly = p;
        std::vector<int> sizes;
        for (auto& v : blackOnly.px) v = v == Black ? 1 : 0;
        // Flood the background from the border; what stays black is the window.
        std::vector<std::array<int, 2>> stack;
        for (int i = 0; i < 32; ++i)
            for (auto [x, y] : {std::array<int, 2>{i, 0}, {i, 31}, {0, i}, {31, i}}) stack.push_back({x, y});
        while (!stack.empty()) {
            const auto [x, y] = stack.back();
            stack.pop_back();
            if (!blackOnly.inside(x, y) || blackOnly.at(x, y) != 1) continue;
            blackOnly.set(x, y, 0);
            for (auto [dx, dy] : {std::array<int, 2>{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                stack.push_back({x + dx, y + dy});
        }
        enclosed = count(blackOnly, 1);
    }
    require(enclosed >= 20 && enclosed <= 36, p, "round window about 6 across");
}

void checkSupernova(const Picture& p) {
    require(p.width == 32 && p.height == 32, p, "size");
    requireOnly(p, {Black, Yellow, Red});
    for (int y = 15; y <= 16; ++y)
        for (int x = 15; x <= 16; ++x) require(p.at(x, y) == Black, p, "dark centre");
    int inner = 0, innerLit = 0, outer = 0, outerLit = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool lit = p.at(x, y) != Black;
            if (x >= 11 && x < 21 && y >= 11 && y < 21) {
                ++inner;
                innerLit += lit;
            } else {
                ++outer;
                outerLit += lit;
            }
        }
    require(innerLit * outer > 2 * outerLit * inner, p, "dense in the middle");
    require(count(p, Red) > 10 && count(p, Red) * 2 < count(p, Yellow), p, "some red");
}

}  // namespace pictures
