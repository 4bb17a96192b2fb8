// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// mkpictures: draws the sprite pictures of the ORBIX demos and writes them as
// palettised PNG files.
//
//   mkpictures OUTDIR [NAME...]           draw and write (all pictures by default)
//   mkpictures --verify DIR [NAME...]     compare files in DIR with fresh drawings
//
// Everything is drawn from fixed seeds with integer pseudo-random numbers and
// plain double arithmetic, so the output is the same on every run and machine.
// Every picture is checked against its layout rules before it is written, and
// each written file is decoded again and compared with the picture in memory.

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Palette

struct Rgb {
    int r, g, b;
};

// Indices of the sixteen basic colours in the 256-entry system palette.
enum : uint8_t {
    Black = 0,
    Maroon = 1,
    Green = 2,
    Olive = 3,
    Navy = 4,
    Purple = 5,
    Teal = 6,
    Silver = 7,
    Grey = 248,
    Red = 249,
    Lime = 250,
    Yellow = 251,
    Blue = 252,
    Fuchsia = 253,
    Aqua = 254,
    White = 255,
};

constexpr std::array<uint8_t, 16> kBasic = {Black, Maroon, Green,  Olive, Navy,   Purple,
                                            Teal,  Silver, Grey,   Red,   Lime,   Yellow,
                                            Blue,  Fuchsia, Aqua,  White};

// The twenty static system colours at their usual places, black elsewhere.
std::array<Rgb, 256> systemPalette()
{
    std::array<Rgb, 256> p{};
    const Rgb low[10] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                         {0, 0, 128},   {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                         {192, 220, 192}, {166, 202, 240}};
    const Rgb high[10] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},
                          {0, 255, 0},     {255, 255, 0},   {0, 0, 255},     {255, 0, 255},
                          {0, 255, 255},   {255, 255, 255}};
    for (int i = 0; i < 10; ++i) {
        p[i] = low[i];
        p[246 + i] = high[i];
    }
    return p;
}

const std::array<Rgb, 256> kPalette = systemPalette();

bool isBasic(uint8_t i)
{
    return std::find(kBasic.begin(), kBasic.end(), i) != kBasic.end();
}

// ---------------------------------------------------------------------------
// Pictures

struct Picture {
    std::string name;
    int width = 0;
    int height = 0;
    int bitDepth = 8;  // 8: system palette; 1: [black, white]
    std::vector<uint8_t> px;

    Picture(std::string n, int w, int h, int depth = 8)
        : name(std::move(n)), width(w), height(h), bitDepth(depth),
          px(static_cast<size_t>(w) * static_cast<size_t>(h), 0)
    {
    }

    uint8_t at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    void set(int x, int y, uint8_t c)
    {
        if (inside(x, y))
            px[static_cast<size_t>(y) * width + x] = c;
    }

    std::vector<Rgb> palette() const
    {
        if (bitDepth == 1)
            return {{0, 0, 0}, {255, 255, 255}};
        return {kPalette.begin(), kPalette.end()};
    }
};

// xorshift64* generator; only integer results are used for decisions.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t next()
    {
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        return s_ * 0x2545F4914F6CDD1Dull;
    }
    // 0 <= result < n
    int below(int n) { return static_cast<int>((next() >> 32) % static_cast<uint64_t>(n)); }
    // Chance of num in den.
    bool chance(int num, int den) { return below(den) < num; }

private:
    uint64_t s_;
};

// Sets every pixel whose centre lies inside the circle (cx, cy, r); the
// coordinates are in pixel-corner units, so pixel (x, y) has centre (x+.5, y+.5).
void fillDisc(Picture& p, double cx, double cy, double r, uint8_t c)
{
    for (int y = static_cast<int>(std::floor(cy - r)); y <= static_cast<int>(std::ceil(cy + r)); ++y)
        for (int x = static_cast<int>(std::floor(cx - r)); x <= static_cast<int>(std::ceil(cx + r));
             ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= r * r)
                p.set(x, y, c);
        }
}

// One-pixel-wide 8-connected line between two pixels.
void line(Picture& p, int x0, int y0, int x1, int y1, uint8_t c)
{
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        p.set(x0, y0, c);
        if (x0 == x1 && y0 == y1)
            break;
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

int pixelOf(double v)
{
    // The small bias keeps coordinates that should be whole numbers from
    // dropping to the pixel below because of rounding in sin/cos.
    return static_cast<int>(std::floor(v + 1e-7));
}

// ---------------------------------------------------------------------------
// Star field: 400 x 400, 1 bit per pixel.

constexpr int kSingleStars = 70;
constexpr int kBlockStars = 23;
constexpr int kRoundStars = 17;

Picture drawStars()
{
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
            for (int x = 0; x < 3; ++x)
                p.set(x0 + x, y0 + y, 1);
    }
    for (int i = 0; i < kSingleStars; ++i) {
        const auto [x0, y0] = place(2);
        p.set(x0, y0, 1);
    }
    return p;
}

// ---------------------------------------------------------------------------
// Red dot: 8 x 8 disc.

Picture drawRedDot()
{
    Picture p("reddot", 8, 8);
    const int widths[8] = {4, 6, 8, 8, 8, 8, 6, 4};
    for (int y = 0; y < 8; ++y)
        for (int x = (8 - widths[y]) / 2; x < (8 + widths[y]) / 2; ++x)
            p.set(x, y, Red);
    return p;
}

// ---------------------------------------------------------------------------
// Sun: 32 x 32, disc 24 across with twelve short rays.

Picture drawSun()
{
    Picture p("sun", 32, 32);
    fillDisc(p, 16, 16, 12, Yellow);
    const double pi = 3.14159265358979323846;
    for (int k = 0; k < 12; ++k) {
        const double a = k * pi / 6;
        const double c = std::cos(a), s = std::sin(a);
        // Rays along the axes run out to the edge; the others stop a little
        // short so all stay 2..4 pixels long.
        const double outer = (k % 3 == 0) ? 17.0 : 16.6;
        auto clampToPicture = [](double v) { return std::clamp(pixelOf(v), 0, 31); };
        line(p, clampToPicture(16 + 12.4 * c), clampToPicture(16 - 12.4 * s),
             clampToPicture(16 + outer * c), clampToPicture(16 - outer * s), Yellow);
    }
    return p;
}

// ---------------------------------------------------------------------------
// Comet: 64 x 64, head in the lower left, wavy tail towards the upper right.

constexpr double kCometCx = 18.0, kCometCy = 46.0, kCometR = 17.0;  // columns 1..34, rows 29..62

Picture drawComet()
{
    Picture p("comet", 64, 64);
    fillDisc(p, kCometCx, kCometCy, kCometR, Yellow);

    const double pi = 3.14159265358979323846;
    struct Strand {
        double startDeg;      // where it leaves the head, degrees above the x axis
        double endX, endY;    // where it reaches the picture edge
        double waves, amp, phase;
    };
    const Strand strands[] = {
        {14, 63.5, 24.5, 1.5, 1.2, 0.3},  {28, 63.5, 13.5, 2.0, 1.4, 1.9},
        {42, 63.5, 5.5, 2.5, 1.5, 4.0},   {56, 56.5, 0.5, 2.0, 1.4, 2.6},
        {70, 45.5, 0.5, 1.5, 1.3, 5.1},   {49, 63.5, 0.5, 3.0, 1.0, 0.9},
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
            const double w = s.amp * std::sin(pi * t) * std::sin(2 * pi * s.waves * t + s.phase) *
                             std::min(1.0, 4 * t);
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
// Earth: 240 x 180 shaded globe on green, dithered to the basic colours.

constexpr double kEarthCx = 120.5, kEarthCy = 90.0, kEarthRx = 88.5, kEarthRy = 90.0;

bool inEarthDisc(int x, int y)
{
    const double u = (x + 0.5 - kEarthCx) / kEarthRx, v = (y + 0.5 - kEarthCy) / kEarthRy;
    return u * u + v * v <= 1.0;
}

double latticeValue(int x, int y, int z, uint64_t seed)
{
    uint64_t k = static_cast<uint64_t>(static_cast<uint32_t>(x)) * 0x9E3779B97F4A7C15ull ^
                 static_cast<uint64_t>(static_cast<uint32_t>(y)) * 0xC2B2AE3D27D4EB4Full ^
                 static_cast<uint64_t>(static_cast<uint32_t>(z)) * 0x165667B19E3779F9ull ^
                 seed * 0xD6E8FEB86659FD93ull;
    k ^= k >> 30;
    k *= 0xBF58476D1CE4E5B9ull;
    k ^= k >> 27;
    k *= 0x94D049BB133111EBull;
    k ^= k >> 31;
    return static_cast<double>(k >> 11) * (1.0 / 9007199254740992.0);
}

double valueNoise(double x, double y, double z, uint64_t seed)
{
    const double fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy), iz = static_cast<int>(fz);
    auto smooth = [](double t) { return t * t * (3 - 2 * t); };
    const double tx = smooth(x - fx), ty = smooth(y - fy), tz = smooth(z - fz);
    auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
    double c[2][2];
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 2; ++k)
            c[j][k] = lerp(latticeValue(ix, iy + j, iz + k, seed),
                           latticeValue(ix + 1, iy + j, iz + k, seed), tx);
    return lerp(lerp(c[0][0], c[1][0], ty), lerp(c[0][1], c[1][1], ty), tz);
}

double fbm(double x, double y, double z, uint64_t seed, int octaves)
{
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

double smoothstep(double a, double b, double v)
{
    const double t = std::clamp((v - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

struct Col {
    double r, g, b;
};

Col mix(Col a, Col b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Full-colour surface of the globe at a pixel inside the disc, 0..255 per channel.
Col earthColour(int x, int y)
{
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
        if (lat > 0.86)
            c = {236, 236, 240};  // ice caps
    } else {
        const double shore = smoothstep(sea - 0.06, sea, height);
        c = mix(Col{14, 34, 118}, Col{34, 92, 178}, shore);
        if (lat > 0.9)
            c = {230, 232, 240};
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

Picture drawEarth()
{
    Picture p("earth", 240, 180);
    std::fill(p.px.begin(), p.px.end(), Green);

    // The globe may use every basic colour except the transparent green; the
    // garish lime and fuchsia are left out as well.
    const uint8_t globeColours[] = {Black, Maroon, Olive, Navy,  Teal,
                                    Silver, Grey,  Yellow, Blue,  White};

    std::vector<Col> img(p.px.size(), Col{0, 0, 0});
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (inEarthDisc(x, y))
                img[static_cast<size_t>(y) * p.width + x] = earthColour(x, y);

    // Floyd-Steinberg with serpentine rows; error is only spread over globe pixels.
    auto spread = [&](int x, int y, Col e, double w) {
        if (!p.inside(x, y) || !inEarthDisc(x, y))
            return;
        Col& c = img[static_cast<size_t>(y) * p.width + x];
        c = {c.r + e.r * w, c.g + e.g * w, c.b + e.b * w};
    };
    for (int y = 0; y < p.height; ++y) {
        const bool ltr = (y % 2) == 0;
        for (int i = 0; i < p.width; ++i) {
            const int x = ltr ? i : p.width - 1 - i;
            if (!inEarthDisc(x, y))
                continue;
            Col c = img[static_cast<size_t>(y) * p.width + x];
            c = {std::clamp(c.r, -40.0, 295.0), std::clamp(c.g, -40.0, 295.0),
                 std::clamp(c.b, -40.0, 295.0)};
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

// ---------------------------------------------------------------------------
// Rocket: 32 x 32, lying on the diagonal with the nose in the upper-left corner.

Picture drawRocket()
{
    Picture p("rocket", 32, 32);
    const double tip = 1.2;  // nose tip at (tip, tip)
    const double rs2 = std::sqrt(2.0);
    const double halfWidth = 4.7, noseLen = 12.5, bodyEnd = 30.0;
    const double finStart = 18.5, finSpan = 5.6;

    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double px = x + 0.5 - tip, py = y + 0.5 - tip;
            const double s = (px + py) / rs2;         // along the axis from the nose
            const double t = std::fabs(px - py) / rs2;  // distance from the axis
            if (s < 0)
                continue;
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
            else if (s > bodyEnd + 1.6 && s <= bodyEnd + 7.4 &&
                     t <= 2.4 * (1 - (s - bodyEnd - 1.6) / 6.0) + 0.3)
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

Picture drawSupernova()
{
    Picture p("supernova", 32, 32);
    Rng rng(0x5A7E2);
    const double pi = 3.14159265358979323846;
    struct Ring {
        double radius, halfWidth;
        int density;       // per cent
        int gaps;          // number of breaks round the ring
        double gapPhase;
    };
    const Ring rings[] = {
        {8.4, 0.8, 66, 5, 0.3}, {11.4, 0.75, 50, 6, 2.1}, {14.3, 0.7, 36, 8, 4.4}};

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
                if (std::fabs(r - ring.radius) > ring.halfWidth)
                    continue;
                const double f = a / (2 * pi) * ring.gaps + ring.gapPhase;
                if (f - std::floor(f) < 0.7)  // broken: each segment has a gap
                    density = ring.density;
            }
            if (r > 15.8)
                density = std::min(density, 2);
            // Draw both numbers for every pixel so one decision never shifts the next.
            const int roll = rng.below(100), hue = rng.below(100);
            if (roll < density)
                p.set(x, y, hue < (r < 5.4 ? 16 : 30) ? Red : Yellow);
        }
    return p;
}

// ---------------------------------------------------------------------------
// Layout checks

struct CheckError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void require(bool ok, const Picture& p, const std::string& what)
{
    if (!ok)
        throw CheckError(p.name + ": " + what);
}

int count(const Picture& p, uint8_t c)
{
    return static_cast<int>(std::count(p.px.begin(), p.px.end(), c));
}

void requireOnly(const Picture& p, std::initializer_list<uint8_t> allowed)
{
    for (uint8_t v : p.px)
        require(std::find(allowed.begin(), allowed.end(), v) != allowed.end(), p,
                "unexpected colour index " + std::to_string(v));
}

// Sizes of the 8-connected components of pixels with colour c.
std::vector<int> components(const Picture& p, uint8_t c)
{
    std::vector<char> seen(p.px.size(), 0);
    std::vector<int> sizes;
    std::vector<std::array<int, 2>> stack;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (p.at(x, y) != c || seen[static_cast<size_t>(y) * p.width + x])
                continue;
            int n = 0;
            stack.push_back({x, y});
            seen[static_cast<size_t>(y) * p.width + x] = 1;
            while (!stack.empty()) {
                const auto [cx, cy] = stack.back();
                stack.pop_back();
                ++n;
                for (int ny = cy - 1; ny <= cy + 1; ++ny)
                    for (int nx = cx - 1; nx <= cx + 1; ++nx)
                        if (p.inside(nx, ny) && p.at(nx, ny) == c &&
                            !seen[static_cast<size_t>(ny) * p.width + nx]) {
                            seen[static_cast<size_t>(ny) * p.width + nx] = 1;
                            stack.push_back({nx, ny});
                        }
            }
            sizes.push_back(n);
        }
    return sizes;
}

// Extent of the run of colour c through (x, y) along a row or column.
std::array<int, 2> run(const Picture& p, int x, int y, uint8_t c, bool horizontal)
{
    const int dx = horizontal ? 1 : 0, dy = horizontal ? 0 : 1;
    int a = 0, b = 0;
    while (p.inside(x + (a - 1) * dx, y + (a - 1) * dy) && p.at(x + (a - 1) * dx, y + (a - 1) * dy) == c)
        --a;
    while (p.inside(x + (b + 1) * dx, y + (b + 1) * dy) && p.at(x + (b + 1) * dx, y + (b + 1) * dy) == c)
        ++b;
    return horizontal ? std::array<int, 2>{x + a, x + b} : std::array<int, 2>{y + a, y + b};
}

// Checks of each picture's layout, one per picture (the check column of
// kMakers); the common rules are in checkPicture.

void checkStars(const Picture& p)
{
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

void checkReddot(const Picture& p)
{
    require(p.width == 8 && p.height == 8, p, "size");
    const int widths[8] = {4, 6, 8, 8, 8, 8, 6, 4};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool on = x >= (8 - widths[y]) / 2 && x < (8 + widths[y]) / 2;
            require(p.at(x, y) == (on ? Red : Black), p, "row " + std::to_string(y));
        }
}

void checkSun(const Picture& p)
{
    require(p.width == 32 && p.height == 32, p, "size");
    requireOnly(p, {Black, Yellow});
    const auto row = run(p, 16, 16, Yellow, true), col = run(p, 16, 16, Yellow, false);
    require(row[0] == 0 && row[1] == 31 && col[0] == 0 && col[1] == 31, p,
            "disc and axis rays across the picture");
    const auto disc = run(p, 16, 10, Yellow, true);
    require(disc[1] - disc[0] + 1 >= 20, p, "disc width");
    require(p.at(0, 0) == Black && p.at(31, 0) == Black && p.at(0, 31) == Black &&
                p.at(31, 31) == Black,
            p, "corners");
    int rayPixels = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
            if (dx * dx + dy * dy > 12.5 * 12.5 && p.at(x, y) == Yellow)
                ++rayPixels;
        }
    require(rayPixels >= 12 * 2 && rayPixels <= 12 * 5, p, "ray pixels");
}

void checkComet(const Picture& p)
{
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
    for (int i = 0; i < 64; ++i)
        require(p.at(0, i) == Black && p.at(i, 63) == Black, p, "left and bottom edges clear");
    require(p.at(63, 0) == Yellow || p.at(62, 0) == Yellow || p.at(63, 1) == Yellow, p,
            "tail reaches the upper-right corner");
    require(components(p, Yellow).size() == 1, p, "tail attached to the head");
}

void checkEarth(const Picture& p)
{
    require(p.width == 240 && p.height == 180, p, "size");
    int minX = 999, maxX = -1, minY = 999, maxY = -1;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const bool globe = inEarthDisc(x, y);
            require(globe == (p.at(x, y) != Green), p,
                    "green exactly outside the globe at " + std::to_string(x) + "," +
                        std::to_string(y));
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
        require(count(p, c) > 500, p, "oceans, clouds and land present: " + std::to_string(c) + " " + std::to_string(count(p, c)));
}

void checkRocket(const Picture& p)
{
    require(p.width == 32 && p.height == 32, p, "size");
    requireOnly(p, {Black, Silver, Grey, Red});
    require(count(p, Silver) > 150 && count(p, Grey) > 30, p, "body and fins");
    const int reds = count(p, Red);
    require(reds >= 3 && reds <= 20, p, "flame size");
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            if (p.at(x, y) == Red)
                require(x >= 20 && y >= 20 && x + y >= 46, p, "flame in the lower-right corner");
            if (p.at(x, y) == Silver)
                require(x + y <= 58 && std::abs(x - y) <= 8, p, "body along the diagonal");
        }
    require(p.at(0, 0) == Black && p.at(31, 0) == Black && p.at(0, 31) == Black, p, "corners");
    require(p.at(2, 2) == Silver && p.at(1, 4) == Black && p.at(4, 1) == Black, p,
            "pointed nose in the upper-left corner");
    // The window is a black hole in the body: a black component not touching the edge.
    int enclosed = 0;
    {
        Picture blackOnly = p;
        std::vector<int> sizes;
        for (auto& v : blackOnly.px)
            v = v == Black ? 1 : 0;
        // Flood the background from the border; what stays black is the window.
        std::vector<std::array<int, 2>> stack;
        for (int i = 0; i < 32; ++i)
            for (auto [x, y] : {std::array<int, 2>{i, 0}, {i, 31}, {0, i}, {31, i}})
                stack.push_back({x, y});
        while (!stack.empty()) {
            const auto [x, y] = stack.back();
            stack.pop_back();
            if (!blackOnly.inside(x, y) || blackOnly.at(x, y) != 1)
                continue;
            blackOnly.set(x, y, 0);
            for (auto [dx, dy] : {std::array<int, 2>{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                stack.push_back({x + dx, y + dy});
        }
        enclosed = count(blackOnly, 1);
    }
    require(enclosed >= 20 && enclosed <= 36, p, "round window about 6 across");
}

void checkSupernova(const Picture& p)
{
    require(p.width == 32 && p.height == 32, p, "size");
    requireOnly(p, {Black, Yellow, Red});
    for (int y = 15; y <= 16; ++y)
        for (int x = 15; x <= 16; ++x)
            require(p.at(x, y) == Black, p, "dark centre");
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

// ---------------------------------------------------------------------------
// PNG encoding and decoding

// Runs `body` (libpng calls) with libpng's error jump set in this frame; false
// when libpng reported an error. The objects the body changes belong to the
// caller, not to the frame that calls setjmp, so their values stay determinate
// after the jump; and the body creates no object with a destructor that the
// jump would skip.
template <class Body>
bool withPngErrors(png_structp png, Body&& body)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    body();
    return true;
}

void pngWriteToVector(png_structp png, png_bytep data, png_size_t n)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

void pngFlush(png_structp) {}

std::vector<uint8_t> encodePng(const Picture& p)
{
    std::vector<uint8_t> out;
    std::vector<std::vector<png_byte>> rows(static_cast<size_t>(p.height));
    for (int y = 0; y < p.height; ++y) {
        auto& row = rows[static_cast<size_t>(y)];
        if (p.bitDepth == 8) {
            row.assign(p.px.begin() + static_cast<ptrdiff_t>(y) * p.width,
                       p.px.begin() + static_cast<ptrdiff_t>(y + 1) * p.width);
        } else {
            row.assign(static_cast<size_t>((p.width + 7) / 8), 0);
            for (int x = 0; x < p.width; ++x)
                if (p.at(x, y))
                    row[static_cast<size_t>(x / 8)] |= static_cast<png_byte>(0x80 >> (x % 8));
        }
    }
    std::vector<png_bytep> rowPtrs;
    for (auto& r : rows)
        rowPtrs.push_back(r.data());
    std::vector<png_color> plte;
    for (const Rgb& c : p.palette())
        plte.push_back({static_cast<png_byte>(c.r), static_cast<png_byte>(c.g),
                        static_cast<png_byte>(c.b)});

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("libpng: out of memory");
    }
    const bool written = withPngErrors(png, [&] {
        png_set_write_fn(png, &out, pngWriteToVector, pngFlush);
        png_set_compression_level(png, 9);
        png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height),
                     p.bitDepth, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(png, info, plte.data(), static_cast<int>(plte.size()));
        png_set_rows(png, info, rowPtrs.data());
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    });
    png_destroy_write_struct(&png, &info);
    if (!written)
        throw std::runtime_error(p.name + ": PNG encoding failed");
    return out;
}

struct Decoded {
    int width = 0, height = 0, bitDepth = 0, colourType = 0;
    std::vector<Rgb> palette;
    std::vector<uint8_t> px;  // one palette index per pixel
};

struct ReadCursor {
    const std::vector<uint8_t>* data;
    size_t pos;
};

void pngReadFromVector(png_structp png, png_bytep out, png_size_t n)
{
    auto* cur = static_cast<ReadCursor*>(png_get_io_ptr(png));
    if (cur->pos + n > cur->data->size())
        png_error(png, "truncated file");
    std::memcpy(out, cur->data->data() + cur->pos, n);
    cur->pos += n;
}

Decoded decodePng(const std::vector<uint8_t>& bytes, const std::string& what)
{
    Decoded d;
    ReadCursor cur{&bytes, 0};
    std::vector<png_byte> buffer;
    std::vector<png_bytep> rowPtrs;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw std::runtime_error("libpng: out of memory");
    }
    size_t rowBytes = 0;
    const bool read = withPngErrors(png, [&] {
        png_set_read_fn(png, &cur, pngReadFromVector);
        png_read_info(png, info);
        png_uint_32 w = 0, h = 0;
        int depth = 0, type = 0;
        png_get_IHDR(png, info, &w, &h, &depth, &type, nullptr, nullptr, nullptr);
        d.width = static_cast<int>(w);
        d.height = static_cast<int>(h);
        d.bitDepth = depth;
        d.colourType = type;
        png_colorp plte = nullptr;
        int entries = 0;
        if (png_get_PLTE(png, info, &plte, &entries) & PNG_INFO_PLTE)
            for (int i = 0; i < entries; ++i)
                d.palette.push_back({plte[i].red, plte[i].green, plte[i].blue});
        if (type == PNG_COLOR_TYPE_PALETTE && depth < 8)
            png_set_packing(png);
        png_read_update_info(png, info);
        rowBytes = png_get_rowbytes(png, info);
        buffer.resize(rowBytes * h);
        for (png_uint_32 y = 0; y < h; ++y)
            rowPtrs.push_back(buffer.data() + rowBytes * y);
        png_read_image(png, rowPtrs.data());
        png_read_end(png, nullptr);
    });
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read)
        throw std::runtime_error(what + ": not a readable PNG file");
    if (d.colourType == PNG_COLOR_TYPE_PALETTE && rowBytes == static_cast<size_t>(d.width))
        d.px = std::move(buffer);
    return d;
}

// Empty when the decoded file holds exactly the picture, else what differs.
std::string compare(const Picture& p, const Decoded& d)
{
    if (d.colourType != PNG_COLOR_TYPE_PALETTE)
        return "not palettised";
    if (d.width != p.width || d.height != p.height)
        return "size differs";
    if (d.bitDepth != p.bitDepth)
        return "bit depth differs";
    const std::vector<Rgb> pal = p.palette();
    if (d.palette.size() != pal.size() ||
        !std::equal(pal.begin(), pal.end(), d.palette.begin(),
                    [](Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }))
        return "palette differs";
    if (d.px != p.px)
        return "pixels differ";
    return {};
}

std::vector<uint8_t> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(path.string() + ": cannot open");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---------------------------------------------------------------------------

struct Maker {
    const char* name;
    Picture (*draw)();
    void (*check)(const Picture&);  // the picture's own layout rules
};

constexpr Maker kMakers[] = {
    {"stars", drawStars, checkStars},       {"sun", drawSun, checkSun},
    {"comet", drawComet, checkComet},       {"earth", drawEarth, checkEarth},
    {"reddot", drawRedDot, checkReddot},    {"rocket", drawRocket, checkRocket},
    {"supernova", drawSupernova, checkSupernova},
};

// The rules every picture keeps, then its own.
void checkPicture(const Maker& m, const Picture& p)
{
    if (p.bitDepth == 8)
        for (uint8_t v : p.px)
            require(isBasic(v), p, "colour outside the sixteen basic colours");
    m.check(p);
}

const Maker* findMaker(const std::string& name)
{
    for (const Maker& m : kMakers)
        if (name == m.name)
            return &m;
    return nullptr;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: mkpictures OUTDIR [NAME...]\n"
                 "       mkpictures --verify DIR [NAME...]\n"
                 "names:");
    for (const Maker& m : kMakers)
        std::fprintf(stderr, " %s", m.name);
    std::fprintf(stderr, "\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int arg = 1;
    bool verify = false;
    if (arg < argc && std::strcmp(argv[arg], "--verify") == 0) {
        verify = true;
        ++arg;
    }
    if (arg >= argc)
        return usage();
    const std::filesystem::path dir = argv[arg++];

    std::vector<const Maker*> chosen;
    for (; arg < argc; ++arg) {
        const Maker* m = findMaker(argv[arg]);
        if (!m)
            return usage();
        chosen.push_back(m);
    }
    if (chosen.empty())
        for (const Maker& m : kMakers)
            chosen.push_back(&m);

    int failures = 0;
    try {
        if (!verify)
            std::filesystem::create_directories(dir);
        for (const Maker* m : chosen) {
            const Picture pic = m->draw();
            checkPicture(*m, pic);
            const std::vector<uint8_t> bytes = encodePng(pic);
            if (m->draw().px != pic.px || encodePng(m->draw()) != bytes)
                throw std::runtime_error(pic.name + ": drawing is not reproducible");
            const std::filesystem::path path = dir / (pic.name + ".png");
            if (!verify) {
                std::ofstream out(path, std::ios::binary | std::ios::trunc);
                out.write(reinterpret_cast<const char*>(bytes.data()),
                          static_cast<std::streamsize>(bytes.size()));
                out.close();
                if (!out)
                    throw std::runtime_error(path.string() + ": write failed");
            }
            const std::string diff = compare(pic, decodePng(readFile(path), path.string()));
            if (!diff.empty()) {
                std::fprintf(stderr, "%s: %s\n", path.string().c_str(), diff.c_str());
                ++failures;
            } else if (!verify) {
                std::printf("wrote %s\n", path.string().c_str());
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkpictures: %s\n", e.what());
        return 1;
    }
    if (verify && failures == 0)
        std::printf("%zu pictures match\n", chosen.size());
    return failures ? 1 : 0;
}
