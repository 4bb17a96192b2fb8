// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Colour values, system colours and the two pixel formats.
#include "desk/Graphics.h"
#include "desk/Testing.h"

#include <array>
#include <cstdlib>

namespace desk {

namespace {

constexpr int kSysColorCount = 21;

// The classic desktop scheme, in the order of the system-colour indices.
constexpr std::array<TColor, kSysColorCount> kDefaultSysColors = {
    0xC0C0C0,  // scroll bar
    0x808000,  // background (teal desktop)
    0x800000,  // active caption (navy)
    0x808080,  // inactive caption
    0xC0C0C0,  // menu
    0xFFFFFF,  // window
    0x000000,  // window frame
    0x000000,  // menu text
    0x000000,  // window text
    0xFFFFFF,  // caption text
    0xC0C0C0,  // active border
    0xC0C0C0,  // inactive border
    0x808080,  // application workspace
    0x800000,  // highlight (navy)
    0xFFFFFF,  // highlight text
    0xC0C0C0,  // button face
    0x808080,  // button shadow
    0x808080,  // grey text
    0x000000,  // button text
    0xC0C0C0,  // inactive caption text
    0xFFFFFF,  // button highlight
};

// The twenty static entries of the system palette (0x00BBGGRR), in palette order.
constexpr std::array<TColor, 20> kSystemPalette = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0, 0xC0DCC0, 0xF0CAA6,
    0xF0FBFF, 0xA4A0A0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

std::array<TColor, kSysColorCount> sysColors = kDefaultSysColors;
TPixelFormat displayFormat = TPixelFormat::pf32bit;

// Nearest level of an n-bit channel for an 8-bit value, judged by the level's
// bit-replicated 8-bit expansion (ties go to the lower level).
template <int Bits>
constexpr std::array<std::uint8_t, 256> MakeNearestLevels() {
    std::array<std::uint8_t, 256> table{};
    constexpr int levels = 1 << Bits;
    for (int v = 0; v < 256; ++v) {
        int best = 0;
        int bestDist = 256;
        for (int l = 0; l < levels; ++l) {
            const int expanded = (l << (8 - Bits)) | (l >> (2 * Bits - 8));
            const int dist = expanded > v ? expanded - v : v - expanded;
            if (dist < bestDist) {
                best = l;
                bestDist = dist;
            }
        }
        table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(best);
    }
    return table;
}

constexpr auto kNearest5 = MakeNearestLevels<5>();
constexpr auto kNearest6 = MakeNearestLevels<6>();

void CheckSysIndex(int index) {
    if (index < 0 || index >= kSysColorCount) throw ERangeError();
}

}  // namespace

void CheckColor(TColor c) {
    if (c < clMinColor || c > clMaxColor) throw ERangeError(clMinColor, clMaxColor);
}

TColor ColorToRGB(TColor c) {
    CheckColor(c);
    if (c < 0) return sysColors[static_cast<std::size_t>(-1 - c)];
    const auto kind = static_cast<std::uint32_t>(c) >> 24;
    const auto low = static_cast<std::uint32_t>(c) & 0xFFFFFFu;
    if (kind == 1) return low < kSystemPalette.size() ? kSystemPalette[low] : clBlack;
    return static_cast<TColor>(low);
}

TColor GetSysColor(int index) {
    CheckSysIndex(index);
    return sysColors[static_cast<std::size_t>(index)];
}

void SetSysColor(int index, TColor rgb) {
    CheckSysIndex(index);
    sysColors[static_cast<std::size_t>(index)] = static_cast<TColor>(static_cast<std::uint32_t>(rgb) & 0xFFFFFFu);
}

void ResetSysColors() { sysColors = kDefaultSysColors; }

TPixelFormat DisplayFormat() { return displayFormat; }
void SetDisplayFormat(TPixelFormat format) { displayFormat = format; }

std::uint32_t NearestPixel(TPixelFormat f, TColor rgb) {
    const auto c = static_cast<std::uint32_t>(rgb);
    const std::uint32_t r = c & 0xFFu, g = (c >> 8) & 0xFFu, b = (c >> 16) & 0xFFu;
    if (f == TPixelFormat::pf32bit) return (r << 16) | (g << 8) | b;
    return (std::uint32_t{kNearest5[r]} << 11) | (std::uint32_t{kNearest6[g]} << 5) | kNearest5[b];
}

TColor PixelToRGB(TPixelFormat f, std::uint32_t pixel) {
    std::uint32_t r, g, b;
    if (f == TPixelFormat::pf32bit) {
        r = (pixel >> 16) & 0xFFu;
        g = (pixel >> 8) & 0xFFu;
        b = pixel & 0xFFu;
    } else {
        const std::uint32_t r5 = (pixel >> 11) & 0x1Fu, g6 = (pixel >> 5) & 0x3Fu, b5 = pixel & 0x1Fu;
        r = (r5 << 3) | (r5 >> 2);
        g = (g6 << 2) | (g6 >> 4);
        b = (b5 << 3) | (b5 >> 2);
    }
    return static_cast<TColor>(r | (g << 8) | (b << 16));
}

}  // namespace desk
