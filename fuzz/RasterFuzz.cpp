// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The raster operations against the plain per-pixel reference: random bitmap
// sizes in both pixel formats, rectangles of every kind (reversed, empty, far
// outside, at the 16-bit and 24-bit limits), every copy mode and any other
// raster-operation code, copies of a bitmap onto itself. Each operation runs
// on one copy of the destination and the reference on another; the two must
// write the same pixels, report the same area and refuse the same arguments.
//
// Operations: StretchBlt itself, the canvas's StretchDraw and CopyRect (the
// 16-bit rectangles the kit uses), SpriteBlt (the sprite's two passes in one,
// with and without its run index) against the two reference passes, and
// BrushCopy, whose reference is the reference copy of a bitmap of source
// positions followed by the key test.
#include "Noise.h"

#include "desk/Graphics.h"
#include "desk/Testing.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using desk::TBitmap;
using desk::TPixelFormat;
using desk::TRect;

[[noreturn]] void Fault(const char* what) {
    std::fprintf(stderr, "raster fault: %s\n", what);
    std::abort();
}

using zynfuzz::TNoise;

TBitmap MakeBitmap(FuzzedDataProvider& in, TPixelFormat format) {
    // Mostly small; now and then long and thin, wider than the scaled
    // kernel's column table of 512 or taller than it, at a small cost.
    int w = in.ConsumeIntegralInRange(0, 24), h = in.ConsumeIntegralInRange(0, 24);
    switch (in.ConsumeIntegralInRange(0, 15)) {
        case 0: w = in.ConsumeIntegralInRange(0, 1100), h = in.ConsumeIntegralInRange(0, 3); break;
        case 1: h = in.ConsumeIntegralInRange(0, 1100), w = in.ConsumeIntegralInRange(0, 3); break;
        default: break;
    }
    TBitmap b(w, h, format);
    TNoise noise{in.ConsumeIntegral<std::uint64_t>() | 1};
    // Few distinct values, so that keys and AND/OR results repeat.
    const std::uint32_t palette[4] = {0, desk::AllBits(format), noise.Next(), noise.Next()};
    const bool noisy = in.ConsumeBool();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t v = noise.Next();
            b.SetRawPixelChecked(x, y, (noisy ? v : palette[v & 3]) & desk::AllBits(format));
        }
    return b;
}

int Coordinate(FuzzedDataProvider& in) {
    static constexpr std::array<int, 14> kLimits = {
        -32768, -32767,  -32769,     32767,         32768,          32766,         -65535,
        65535,  1 << 24, -(1 << 24), (1 << 24) + 1, -(1 << 24) - 1, (1 << 24) - 1, -(1 << 24) + 1};
    switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0: return in.PickValueInArray(kLimits);
        case 1: return in.ConsumeIntegral<int>();
        case 2: return in.ConsumeIntegralInRange(-70000, 70000);
        default: return in.ConsumeIntegralInRange(-40, 40);
    }
}

desk::Integer Coordinate16(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: return in.ConsumeIntegral<desk::Integer>();
        case 1: return in.PickValueInArray<desk::Integer>({-32768, -32767, 32767, 32766, 0, -1});
        default: return static_cast<desk::Integer>(in.ConsumeIntegralInRange(-40, 40));
    }
}

TRect Rect16(FuzzedDataProvider& in) {
    return TRect{Coordinate16(in), Coordinate16(in), Coordinate16(in), Coordinate16(in)};
}

desk::TCopyMode CopyMode(FuzzedDataProvider& in) {
    static constexpr std::array<desk::TCopyMode, 12> kModes = {desk::SRCCOPY,
                                                               desk::SRCINVERT,
                                                               desk::SRCAND,
                                                               desk::SRCPAINT,
                                                               0x00330008 /* NOTSRCCOPY */,
                                                               0x00550009 /* DSTINVERT */,
                                                               0x00F00021 /* PATCOPY */,
                                                               0x00000042 /* BLACKNESS */,
                                                               0x00FF0062 /* WHITENESS */,
                                                               0x00C000CA /* MERGECOPY */,
                                                               0x00BB0226 /* MERGEPAINT */,
                                                               0x005A0049 /* PATINVERT */};
    if (in.ConsumeIntegralInRange(0, 5) == 0) return in.ConsumeIntegral<desk::TCopyMode>();
    return in.PickValueInArray(kModes);
}

desk::TColor Colour(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 9)) {
        case 0: return in.ConsumeIntegral<desk::TColor>();  // out of range now and then
        case 1: return -in.ConsumeIntegralInRange(1, 21);   // a system colour
        case 2: return 0x01000000 + in.ConsumeIntegralInRange(0, 255);
        default: return static_cast<desk::TColor>(in.ConsumeIntegral<std::uint32_t>() & 0x02FFFFFF);
    }
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.RawPixelChecked(x, y) != b.RawPixelChecked(x, y)) return false;
    return true;
}

// The outcome of one side: the area written, or the error it refused with.
struct TOutcome {
    std::optional<TRect> area;
    bool rangeError = false;
};

template <class F>
TOutcome Run(F&& f) {
    TOutcome out;
    try {
        out.area = f();
    } catch (const desk::ERangeError&) {
        out.rangeError = true;
    }
    return out;
}

void Compare(const TOutcome& fast, const TOutcome& reference, const TBitmap& a, const TBitmap& b, bool compareArea) {
    // The reference resolves the brush before it clips; the core only when it
    // has pixels to write. With a brush outside the colour range the core may
    // therefore write nothing where the reference refuses.
    if (reference.rangeError && !fast.rangeError) {
        if ((compareArea && *fast.area != TRect{}) || !SamePixels(a, b))
            Fault("the reference refused the arguments, the core wrote pixels");
        return;
    }
    if (fast.rangeError != reference.rangeError) Fault("only the core refused the arguments");
    if (fast.rangeError) return;
    if (compareArea && *fast.area != *reference.area) Fault("the written areas differ");
    if (!SamePixels(a, b)) Fault("the pixels differ from the reference");
}

// The reference of BrushCopy: the reference copy of a bitmap that holds each
// source pixel's position, then the key test on the pixel found there.
TRect BrushCopyReference(TBitmap& dst, const TRect& dest, const TBitmap& src, const TRect& source,
                         desk::TColor colour) {
    const std::uint32_t key = desk::NearestPixel(src.PixelFormat(), desk::ColorToRGB(colour));
    const std::uint32_t brush = desk::NearestPixel(dst.PixelFormat(), desk::ColorToRGB(dst.Canvas().Brush.Color));
    TBitmap positions(src.Width(), src.Height(), TPixelFormat::pf32bit);
    for (int y = 0; y < src.Height(); ++y)
        for (int x = 0; x < src.Width(); ++x)
            positions.SetRawPixelChecked(x, y, static_cast<std::uint32_t>(y * src.Width() + x + 1));
    TBitmap found(dst.Width(), dst.Height(), TPixelFormat::pf32bit);
    for (int y = 0; y < dst.Height(); ++y)
        for (int x = 0; x < dst.Width(); ++x) found.SetRawPixelChecked(x, y, 0);
    const TRect area = desk::StretchBltReference(found, dest.left, dest.top, dest.right - dest.left,
                                                 dest.bottom - dest.top, positions, source.left, source.top,
                                                 source.right - source.left, source.bottom - source.top, desk::SRCCOPY);
    for (int y = 0; y < dst.Height(); ++y)
        for (int x = 0; x < dst.Width(); ++x) {
            const std::uint32_t at = found.RawPixelChecked(x, y);
            if (at == 0) continue;
            const int sx = static_cast<int>((at - 1) % static_cast<std::uint32_t>(src.Width()));
            const int sy = static_cast<int>((at - 1) / static_cast<std::uint32_t>(src.Width()));
            const std::uint32_t s = src.RawPixelChecked(sx, sy);
            std::uint32_t v = s;
            if (s == key)
                v = brush;
            else if (src.PixelFormat() != dst.PixelFormat())
                v = desk::NearestPixel(dst.PixelFormat(), desk::PixelToRGB(src.PixelFormat(), s));
            dst.SetRawPixelChecked(x, y, v);
        }
    return area;
}

}  // namespace

// With ZYN_RASTER_ISA set the run is one of those sprite walks: where the
// build or the CPU lacks them it ends at once, rather than fuzz the walks the
// blit would fall back to.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* isa = std::getenv("ZYN_RASTER_ISA");
    if (isa == nullptr || *isa == '\0') return 0;
    for (const std::string& name : desk::SpriteWalksAvailable())
        if (name == isa) return 0;
    std::fprintf(stderr, "ZYN_RASTER_ISA=%s: this build or CPU has no such sprite walks; skipped\n", isa);
    std::exit(0);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const auto format = [&] { return in.ConsumeBool() ? TPixelFormat::pf16bit : TPixelFormat::pf32bit; };
    const TPixelFormat dstFormat = format();
    const TPixelFormat srcFormat = in.ConsumeIntegralInRange(0, 3) == 0 ? format() : dstFormat;
    const int operation = in.ConsumeIntegralInRange(0, 4);
    const bool ontoItself = in.ConsumeIntegralInRange(0, 5) == 0;

    TBitmap a = MakeBitmap(in, dstFormat);
    a.Canvas().Brush.Color = Colour(in);
    TBitmap b(a);
    b.Canvas().Brush.Color = a.Canvas().Brush.Color;
    const TBitmap other = MakeBitmap(in, srcFormat);
    // With a copy onto itself each side reads its own destination.
    const TBitmap& srcA = ontoItself ? a : other;
    const TBitmap& srcB = ontoItself ? b : other;

    if (std::getenv("ZYN_FUZZ_TRACE"))
        std::fprintf(stderr, "operation %d, %d x %d onto %d x %d, brush %d, onto itself %d\n", operation, srcA.Width(),
                     srcA.Height(), a.Width(), a.Height(), a.Canvas().Brush.Color, ontoItself);
    switch (operation) {
        case 0: {  // the raster core
            const int dx = Coordinate(in), dy = Coordinate(in), dw = Coordinate(in), dh = Coordinate(in);
            const int sx = Coordinate(in), sy = Coordinate(in), sw = Coordinate(in), sh = Coordinate(in);
            const desk::TCopyMode rop = CopyMode(in);
            const TOutcome fast = Run([&] { return desk::StretchBlt(a, dx, dy, dw, dh, srcA, sx, sy, sw, sh, rop); });
            const TOutcome reference =
                Run([&] { return desk::StretchBltReference(b, dx, dy, dw, dh, srcB, sx, sy, sw, sh, rop); });
            Compare(fast, reference, a, b, true);
            break;
        }
        case 1: {  // StretchDraw: the whole source onto a 16-bit rectangle
            const TRect dest = Rect16(in);
            a.Canvas().CopyMode = CopyMode(in);
            const TOutcome fast = Run([&] {
                a.Canvas().StretchDraw(dest, srcA);
                return TRect{};
            });
            const TOutcome reference = Run([&] {
                return desk::StretchBltReference(b, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top,
                                                 srcB, 0, 0, srcB.Width(), srcB.Height(), a.Canvas().CopyMode);
            });
            Compare(fast, reference, a, b, false);
            break;
        }
        case 2: {  // CopyRect between two 16-bit rectangles
            const TRect dest = Rect16(in), source = in.ConsumeBool() ? dest : Rect16(in);
            a.Canvas().CopyMode = CopyMode(in);
            const TOutcome fast = Run([&] {
                a.Canvas().CopyRect(dest, srcA.Canvas(), source);
                return TRect{};
            });
            const TOutcome reference = Run([&] {
                return desk::StretchBltReference(b, dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top,
                                                 srcB, source.left, source.top, source.right - source.left,
                                                 source.bottom - source.top, a.Canvas().CopyMode);
            });
            Compare(fast, reference, a, b, false);
            break;
        }
        case 3: {  // SpriteBlt: mask AND, image OR in one pass, with or without the run index
            TBitmap mask = MakeBitmap(in, in.ConsumeIntegralInRange(0, 5) == 0 ? format() : dstFormat);
            TBitmap image(mask.Width(), mask.Height(), mask.PixelFormat());
            const bool qualifies = in.ConsumeIntegralInRange(0, 3) != 0;
            TNoise noise{in.ConsumeIntegral<std::uint64_t>() | 1};
            // Runs of about `runs` pixels on the mean: each pixel turns from
            // opaque to transparent or back with a chance of one in `runs`, so
            // that both short runs and long ones (which some walks take
            // differently) occur.
            const std::uint32_t runs = in.ConsumeIntegralInRange<std::uint32_t>(2, 64);
            const std::uint32_t white = desk::AllBits(mask.PixelFormat());
            bool opaque = false;
            for (int y = 0; y < mask.Height(); ++y)
                for (int x = 0; x < mask.Width(); ++x) {
                    if (noise.Next() % runs == 0) opaque = !opaque;
                    if (qualifies) mask.SetRawPixelChecked(x, y, opaque ? 0 : white);
                    const bool transparent = mask.RawPixelChecked(x, y) == white;
                    image.SetRawPixelChecked(x, y, qualifies && transparent ? 0 : noise.Next() & white);
                }
            if (in.ConsumeBool()) {  // another image size: the general path
                image.SetSize(in.ConsumeIntegralInRange(0, 20), in.ConsumeIntegralInRange(0, 20));
            } else if (in.ConsumeBool()) {
                desk::IndexSpriteRuns(mask, image);
                if (in.ConsumeIntegralInRange(0, 3) == 0 && !image.Empty())
                    image.SetRawPixelChecked(0, 0, noise.Next() & white);  // a write drops the index
            }
            // SpriteBlt needs no brush; the reference passes resolve it all the
            // same, so the brush is one they can resolve (and a
            // resize below fills with it).
            if (a.Canvas().Brush.Color < desk::clMinColor || a.Canvas().Brush.Color > desk::clMaxColor)
                a.Canvas().Brush.Color = b.Canvas().Brush.Color = desk::clWhite;
            int dx = Coordinate(in), dy = Coordinate(in), dw = Coordinate(in), dh = Coordinate(in);
            if (in.ConsumeIntegralInRange(0, 2) == 0) {  // at the sprite's size, mirrored as dw and dh say
                dw = dw < 0 ? -mask.Width() : mask.Width();
                dh = dh < 0 ? -mask.Height() : mask.Height();
                if (in.ConsumeBool()) {  // whole, inside a destination that holds it, as on the stage
                    const int w = std::max(a.Width(), mask.Width() + 17), h = std::max(a.Height(), mask.Height() + 2);
                    a.SetSize(w, h);
                    b.SetSize(w, h);
                    dx = in.ConsumeIntegralInRange(0, 16) + (dw < 0 ? mask.Width() : 0);
                    dy = in.ConsumeIntegralInRange(0, 1) + (dh < 0 ? mask.Height() : 0);
                }
            }
            const TOutcome fast = Run([&] { return desk::SpriteBlt(a, dx, dy, dw, dh, mask, image); });
            const TOutcome reference = Run([&] {
                TRect both;
                desk::UnionRect(
                    both,
                    desk::StretchBltReference(b, dx, dy, dw, dh, mask, 0, 0, mask.Width(), mask.Height(), desk::SRCAND),
                    desk::StretchBltReference(b, dx, dy, dw, dh, image, 0, 0, image.Width(), image.Height(),
                                              desk::SRCPAINT));
                return both;
            });
            Compare(fast, reference, a, b, true);
            break;
        }
        default: {  // BrushCopy with a key colour
            const TRect dest = Rect16(in), source = in.ConsumeBool() ? dest : Rect16(in);
            const desk::TColor key =
                in.ConsumeBool() ? desk::PixelToRGB(srcA.PixelFormat(), srcA.Empty() ? 0 : srcA.RawPixelChecked(0, 0))
                                 : Colour(in);
            const TBitmap snapshot(srcB);  // the reference reads the source as it was
            const TOutcome fast = Run([&] {
                a.Canvas().BrushCopy(dest, srcA, source, key);
                return TRect{};
            });
            const TOutcome reference = Run([&] { return BrushCopyReference(b, dest, snapshot, source, key); });
            Compare(fast, reference, a, b, false);
            break;
        }
    }
    return 0;
}
