// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The pictures of the ORBIX demos as mkpictures draws them: the palette, the
// picture type and the drawing and checking helpers shared by the drawing
// files (one per group of pictures), each picture's draw and check functions,
// and the PNG file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace pictures {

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

constexpr std::array<uint8_t, 16> kBasic = {Black, Maroon, Green, Olive,  Navy, Purple,  Teal, Silver,
                                            Grey,  Red,    Lime,  Yellow, Blue, Fuchsia, Aqua, White};

// The twenty static system colours at their usual places, black elsewhere.
extern const std::array<Rgb, 256> kPalette;

bool isBasic(uint8_t i);

struct Picture {
    std::string name;
    int width = 0;
    int height = 0;
    int bitDepth = 8;  // 8: system palette; 1: [black, white]
    std::vector<uint8_t> px;

    Picture(std::string n, int w, int h, int depth = 8)
        : name(std::move(n)),
          width(w),
          height(h),
          bitDepth(depth),
          px(static_cast<size_t>(w) * static_cast<size_t>(h), 0) {}

    uint8_t at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    void set(int x, int y, uint8_t c) {
        if (inside(x, y)) px[static_cast<size_t>(y) * width + x] = c;
    }

    std::vector<Rgb> palette() const {
        if (bitDepth == 1) return {{0, 0, 0}, {255, 255, 255}};
        return {kPalette.begin(), kPalette.end()};
    }
};

// xorshift64* generator; only integer results are used for decisions.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t next() {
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
void fillDisc(Picture& p, double cx, double cy, double r, uint8_t c);
// One-pixel-wide 8-connected line between two pixels.
void line(Picture& p, int x0, int y0, int x1, int y1, uint8_t c);
// A coordinate's pixel, with a small bias that keeps whole numbers from
// dropping to the pixel below because of rounding in sin/cos.
int pixelOf(double v);

// ---------------------------------------------------------------------------
// Layout checks

struct CheckError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

void require(bool ok, const Picture& p, const std::string& what);
int count(const Picture& p, uint8_t c);
void requireOnly(const Picture& p, std::initializer_list<uint8_t> allowed);
// Sizes of the 8-connected components of pixels with colour c.
std::vector<int> components(const Picture& p, uint8_t c);
// Extent of the run of colour c through (x, y) along a row or column.
std::array<int, 2> run(const Picture& p, int x, int y, uint8_t c, bool horizontal);

// ---------------------------------------------------------------------------
// The pictures: each one's drawing and its own layout rules.

Picture drawStars();  // SkyPictures.cpp
Picture drawRedDot();
Picture drawSun();
void checkStars(const Picture& p);
void checkReddot(const Picture& p);
void checkSun(const Picture& p);

Picture drawEarth();  // EarthPicture.cpp
void checkEarth(const Picture& p);

Picture drawComet();  // FlyingPictures.cpp
Picture drawRocket();
Picture drawSupernova();
void checkComet(const Picture& p);
void checkRocket(const Picture& p);
void checkSupernova(const Picture& p);

// ---------------------------------------------------------------------------
// PNG files (PngFile.cpp)

// The picture as a palettised PNG file image (1 or 8 bits per pixel).
std::vector<uint8_t> encodePng(const Picture& p);
// Empty when the PNG file image `bytes` holds exactly the picture (size,
// depth, palette, pixels), else what differs; `what` names it in errors.
std::string compareWithPng(const Picture& p, const std::vector<uint8_t>& bytes, const std::string& what);
std::vector<uint8_t> readFile(const std::filesystem::path& path);

}  // namespace pictures
