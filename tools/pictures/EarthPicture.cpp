// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The Earth: a shaded globe on green, dithered to the basic colours, and its
// layout rules.
#include "Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace pictures {

namespace {

// ---------------------------------------------------------------------------
// Earth: 240 x 180 shaded globe on green, dithered to the basic colours.

constexpr double kEarthCx = 120.5, kEarthCy = 90.0, kEarthRx = 88.5, kEarthRy = 90.0;

bool inEarthDisc(int x, int y) {
    const double u = (x + 0.5 - kEarthCx) / kEarthRx, v = (y + 0.5 - kEarthCy) / kEarthRy;
    return u * u + v * v <= 1.0;
}

double latticeValue(int x, int y, int z, uint64_t seed) {
    uint64_t k = static_cast<uint64_t>(static_cast<uint32_t>(x)) * 0x9E3779B97F4A7C15ull ^
                 static_cast<uint64_t>(static_cast<uint32_t>(y)) * 0xC2B2AE3D27D4EB4Full ^
                 static_cast<uint64_t>(static_cast<uint32_t>(z)) * 0x165667B19E3779F9ull ^ seed * 0xD6E8FEB86659FD93ull;
    k ^= k >> 30;
    k *= 0xBF58476D1CE4E5B9ull;
    k ^= k >> 27;
    k *= 0x94D049BB133111EBull;
    k ^= k >> 31;
    return static_cast<double>(k >> 11) * (1.0 / 9007199254740992.0);
}

double valueNoise(double x, double y, double z, uint64_t seed) {
    const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy), iz = static_cast<int>(fz);
    auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    const double tx = smooth(x - fx), ty = smooth(y - fy), tz = smooth(z - fz);
    auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
    double c[2][2];
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 2; ++k)
            c[j][k] = lerp(latticeValue(ix, iy + j, iz + k, seed), latticeValue(ix + 1, iy + j, iz + k, seed), tx);
    return lerp(lerp(c[0][0], c[1][0], ty), lerp(c[0][1], c[1][1], ty), tz);
}

double fbm(double x, double y, double z, uint64_t seed, int octaves) {
    double sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * valueNoise(x, y, z, seed + static_cast<uint64_t>(o) * 1013);
        norm += amp;
        amp *= 0.5;
        x = x * 2.03 + 17.1;
        y = y * 2.03 + 5.3;
        z = z * 2.03 + 11.7;
    }
    return sum / norm;
}

double smoothstep(double a, double b, double v) {
    const double t = std::clamp((v - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

struct Col {
    double r, g, b;
};

Col mix(Col a, Col b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Full-colour surface of the globe at a pixel inside the disc, 0..255 per channel.
Col earthColour(int x, int y) {
    const double u = (x + 0.5 - kEarthCx) / kEarthRx, v = (y + 0.5 - kEarthCy) / kEarthRy;
    const double z = std::sqrt(std::max(0.0, 1.0 - u * u - v * v));
    // Viewer space: x right, y up, z towards the viewer.
    const double nx = u, ny = -v, nz = z;

    // Turn the globe a little (tilted axis, some longitude) to place the continents.
    const double ct = 0.92050485345244, st = 0.39073112848927;  // 23 degrees
    const double cl = 0.70710678118655, sl = 0.70710678118655;  // 45 degrees
    const double ax = nx, ay = ct * ny - st * nz, az = st * ny + ct * nz;
    const double wx = cl * ax + sl * az, wy = ay, wz = -sl * ax + cl * az;
    const double lat = std::fabs(wy);  // sine of latitude

    const double height = fbm(wx * 1.7, wy * 1.7, wz * 1.7, 0xE1A7, 6);
    const double sea = 0.565;
    Col c;
    if (height > sea) {
        const double h = smoothstep(sea, sea + 0.14, height);
        const double dry = fbm(wx * 3.1 + 7, wy * 3.1, wz * 3.1, 0xD27, 4);
        const Col brown{118, 78, 34}, darkBrown{84, 58, 26}, sand{228, 204, 104};
        c = mix(mix(brown, sand, smoothstep(0.40, 0.56, dry)), darkBrown, h * 0.6);
        if (lat > 0.86) c = {236, 236, 240};  // ice caps
    } else {
        const double shore = smoothstep(sea - 0.06, sea, height);
        c = mix(Col{14, 34, 118}, Col{34, 92, 178}, shore);
        if (lat > 0.9) c = {230, 232, 240};
    }

    // Cloud bands: noise stretched along the parallels and thinned by latitude.
    const double band = 0.55 + 0.45 * std::cos(wy * 9.0);
    const double cloudNoise = fbm(wx * 2.6, wy * 7.5, wz * 2.6, 0xC10D, 5);
    const double cloud = smoothstep(0.49, 0.63, cloudNoise * (0.72 + 0.38 * band));
    c = mix(c, Col{250, 250, 252}, cloud);

    // Light from the upper left and a little in front.
    const double lx = -0.45, ly = 0.45, lz = 0.7714;
    const double lambert = std::max(0.0, nx * lx + ny * ly + nz * lz);
    const double light = 0.08 + 1.05 * std::sqrt(lambert);
    c = {c.r * light, c.g * light, c.b * light};

    // Sun glint on open water.
    if (height <= sea && cloud < 0.3) {
        const double hx = lx, hy = ly, hz = lz + 1.0;
        const double hn = std::sqrt(hx * hx + hy * hy + hz * hz);
        const double facing = std::max(0.0, (nx * hx + ny * hy + nz * hz) / hn);
        const double s = std::pow(facing, 60) * 60 * (1 - cloud / 0.3);
        c = {c.r + s, c.g + s, c.b + s};
    }

    // Thin bright atmosphere at the lit limb.
    const double rim = std::pow(1.0 - z, 3) * (0.2 + 0.8 * lambert);
    c = mix(c, Col{130, 170, 255}, rim * 0.6);
    return c;
}

}  // namespace

Picture drawEarth() {
    Picture p("earth", 240, 180);
    std::fill(p.px.begin(), p.px.end(), Green);

    // The globe may use every basic colour except the transparent green; the
    // garish lime and fuchsia are left out as well.
    const uint8_t globeColours[] = {Black, Maroon, Olive, Navy, Teal, Silver, Grey, Yellow, Blue, White};

    std::vector<Col> img(p.px.size(), Col{0, 0, 0});
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (inEarthDisc(x, y)) img[static_cast<size_t>(y) * p.width + x] = earthColour(x, y);

    // Floyd-Steinberg with serpentine rows; error is only spread over globe pixels.
    auto spread = [&](int x, int y, Col e, double w) {
        if (!p.inside(x, y) || !inEarthDisc(x, y)) return;
        Col& c = img[static_cast<size_t>(y) * p.width + x];
        c = {c.r + e.r * w, c.g + e.g * w, c.b + e.b * w};
    };
    for (int y = 0; y < p.height; ++y) {
        const bool ltr = (y % 2) == 0;
        for (int i = 0; i < p.width; ++i) {
            const int x = ltr ? i : p.width - 1 - i;
            if (!inEarthDisc(x, y)) continue;
            Col c = img[static_cast<size_t>(y) * p.width + x];
            c = {std::clamp(c.r, -40.0, 295.0), std::clamp(c.g, -40.0, 295.0), std::clamp(c.b, -40.0, 295.0)};
            uint8_t best = Black;
            double bestD = 1e300;
            for (uint8_t idx : globeColours) {
                const Rgb& q = kPalette[idx];
                const double dr = c.r - q.r, dg = c.g - q.g, db = c.b - q.b;
                const double d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                if (d < bestD) {
                    bestD = d;
                    best = idx;
                }
            }
            p.set(x, y, best);
            const Rgb& q = kPalette[best];
            // Slightly damped error keeps stray bright dots out of the night side.
            const Col e{(c.r - q.r) * 0.9, (c.g - q.g) * 0.9, (c.b - q.b) * 0.9};
            const int dir = ltr ? 1 : -1;
            spread(x + dir, y, e, 7.0 / 16);
            spread(x - dir, y + 1, e, 3.0 / 16);
            spread(x, y + 1, e, 5.0 / 16);
            spread(x + dir, y + 1, e, 1.0 / 16);
        }
    }
    return p;
}

void checkEarth(const Picture& p) {
    require(p.width == 240 && p.height == 180, p, "size");
    int minX = 999, maxX = -1, minY = 999, maxY = -1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const bool globe = inEarthDisc(x, y);
            require(globe == (p.at(x, y) != Green), p,
                    "green exactly outside the globe at " + std::to_string(x) + "," + std::to_string(y));
            require(p.at(x, y) != Lime && p.at(x, y) != Fuchsia, p, "garish colour on the globe");
            if (globe) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    require(minX == 32 && maxX == 208 && minY == 0 && maxY == 179, p, "globe extent");
    require(p.at(120, 90) != Green, p, "reference point on the globe");
    for (uint8_t c : {Navy, Blue, White, Olive})
        require(count(p, c) > 500, p,
                "oceans, clouds and land present: " + std::to_string(c) + " " + std::to_string(count(p, c)));
}

}  // namespace pictures
