// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The sprite blit (the stage's BlitSprite: AND with the mask, then OR with the
// image) with each set of sprite walks the machine runs, beside its floors and
// its peers (pixman, QPainter, SDL2) on the same pixels. The reachable floors
// write exactly the kit's bytes (checked before timing) from prepared lists:
// the layout floor copies the runs the blit writes (source offset, destination
// offset, length), the tile floor writes each row's span in whole vector-width
// tiles through a prepared mask. The rectangle memcpy and the contiguous packed
// and store floors of earlier rounds stay for comparison. Every destination
// surface, the kit's, the floors' and the peers', starts kSurfaceOffset bytes
// past a page boundary.
//
// Every peer composites the sprite's picture with its transparent colour onto
// the same background: pixman and QPainter as a premultiplied picture with
// binary alpha (OVER), SDL2 as a colour-key blit. Before a peer is timed its
// result is checked. Each library samples nearest-neighbour scaling in its
// own way, so the check first probes that sampling (a picture whose pixels
// encode their own coordinates, drawn the same way) and then compares every
// pixel with the sprite composited under that sampling; the label says
// whether that is also exactly the kit's result and, if not, in how many
// columns and rows the sampling differs from the kit's rule
// source = floor((i + 0.5) * SW / DW).
#include "BenchSupport.h"
#include "orbix3_pictures.h"

#include "desk/Testing.h"
#include "zyn/ZynSpBg.h"
#include "zyn/ZynSprt.h"

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <pixman.h>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <cstring>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zynbench {

namespace {

using desk::TBitmap;

// The destination surface: large enough for the biggest case unclipped.
constexpr int kSurfaceW = 512;
constexpr int kSurfaceH = 384;
constexpr int kAtX = 16;
constexpr int kAtY = 16;

struct TBlitCase {
    const char* name;
    bool earth;  // the 240 by 180 Earth; otherwise the 64 by 64 comet
    double scale;
    bool mirrorX, mirrorY;
};

constexpr TBlitCase kCases[] = {
    {"64x64", false, 1.0, false, false},
    {"240x180", true, 1.0, false, false},
    {"240x180_x1.9", true, 1.9, false, false},
    {"240x180_x0.1", true, 0.1, false, false},
    {"240x180_mirror_x", true, 1.0, true, false},
    {"240x180_mirror_y", true, 1.0, false, true},
    // The comet as ORBIX3 starts: twice its size, mirrored both ways.
    {"64x64_x2_mirror_xy", false, 2.0, true, true},
};

/// Where a case draws: the normalised destination box and the mirroring.
struct TGeometry {
    int x, y, w, h;  // destination box
    int sw, sh;      // source size
    bool mirrorX, mirrorY;
    [[nodiscard]] bool Plain() const { return w == sw && h == sh && !mirrorX && !mirrorY; }
    /// The stage rectangle handed to BlitSprite: reversed along a mirrored axis.
    [[nodiscard]] desk::TRect Rect() const {
        const auto l = static_cast<desk::Integer>(x), t = static_cast<desk::Integer>(y);
        const auto r = static_cast<desk::Integer>(x + w), b = static_cast<desk::Integer>(y + h);
        return {mirrorX ? r : l, mirrorY ? b : t, mirrorX ? l : r, mirrorY ? t : b};
    }
};

/// The two sprites, built by the kit from ORBIX3's pictures.
struct TSprites {
    zyn::TZynSprite comet{nullptr};
    zyn::TZynSprite earth{nullptr};
    TSprites() {
        comet.SetSprSpriteBitmap(Decode(orbix3_pictures_comet));
        comet.SetSprTrColor(desk::clBlack);
        earth.SetSprSpriteBitmap(Decode(orbix3_pictures_earth));
        earth.SetSprTrColor(desk::clGreen);
    }
    zyn::TZynSprite& Of(const TBlitCase& c) { return c.earth ? earth : comet; }
};

TSprites& Sprites() {
    static TSprites sprites;
    return sprites;
}

const TBitmap& Background() {
    static const TBitmap background = Noise(kSurfaceW, kSurfaceH, 7);
    return background;
}

TGeometry GeometryOf(const TBlitCase& c) {
    const zyn::TZynSprite& s = Sprites().Of(c);
    const int sw = s.SprSpriteBitmap->Width(), sh = s.SprSpriteBitmap->Height();
    return {kAtX, kAtY, desk::Round16(sw * c.scale), desk::Round16(sh * c.scale), sw, sh, c.mirrorX, c.mirrorY};
}

std::uint32_t KeyOf(const zyn::TZynSprite& s) {
    return desk::NearestPixel(desk::TPixelFormat::pf32bit, desk::ColorToRGB(s.SprTrColor));
}

// ---------------------------------------------------------------------------
// Peers: each draws a picture with a transparent colour into a destination
// bitmap, whose memory it uses directly.

class TPeer {
public:
    virtual ~TPeer() = default;
    /// Prepares the peer's own form of the picture and of the destination.
    virtual void Setup(const TBitmap& picture, std::uint32_t key, TBitmap& dst, const TGeometry& g) = 0;
    virtual void Blit() = 0;

protected:
    /// The destination's pixels, open for writing until the next call or the
    /// peer's end.
    std::uint32_t* Pixels(TBitmap& dst) {
        write_.reset();
        write_.emplace(dst);
        return reinterpret_cast<std::uint32_t*>(write_->Bits());
    }

private:
    std::optional<TBitmap::TPixelWrite> write_;
};

/// The picture premultiplied with binary alpha: transparent pixels are 0.
std::vector<std::uint32_t> Premultiplied(const TBitmap& picture, std::uint32_t key) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const std::uint32_t p = picture.RawPixelUnchecked(x, y);
            out.push_back(p == key ? 0u : 0xFF000000u | p);
        }
    return out;
}

class TPixmanPeer final : public TPeer {
public:
    ~TPixmanPeer() override { Release(); }
    void Setup(const TBitmap& picture, std::uint32_t key, TBitmap& dst, const TGeometry& g) override {
        Release();
        g_ = g;
        pixels_ = Premultiplied(picture, key);
        src_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, g.sw, g.sh, pixels_.data(), g.sw * 4);
        dst_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, dst.Width(), dst.Height(), Pixels(dst), dst.Width() * 4);
        if (!g.Plain()) {
            // Destination box coordinates to source coordinates: scale, and
            // run backwards from the far edge along a mirrored axis.
            pixman_transform t;
            pixman_transform_init_identity(&t);
            const double ax = double(g.sw) / g.w, ay = double(g.sh) / g.h;
            t.matrix[0][0] = pixman_double_to_fixed(g.mirrorX ? -ax : ax);
            t.matrix[0][2] = pixman_double_to_fixed(g.mirrorX ? g.sw : 0);
            t.matrix[1][1] = pixman_double_to_fixed(g.mirrorY ? -ay : ay);
            t.matrix[1][2] = pixman_double_to_fixed(g.mirrorY ? g.sh : 0);
            pixman_image_set_transform(src_, &t);
            pixman_image_set_filter(src_, PIXMAN_FILTER_NEAREST, nullptr, 0);
        }
    }
    void Blit() override {
        pixman_image_composite32(PIXMAN_OP_OVER, src_, nullptr, dst_, 0, 0, 0, 0, g_.x, g_.y, g_.w, g_.h);
    }

private:
    void Release() {
        if (src_) pixman_image_unref(src_);
        if (dst_) pixman_image_unref(dst_);
        src_ = dst_ = nullptr;
    }
    TGeometry g_{};
    std::vector<std::uint32_t> pixels_;
    pixman_image_t* src_ = nullptr;
    pixman_image_t* dst_ = nullptr;
};

class TQtPeer final : public TPeer {
public:
    /// Mirroring by the painter's transform, or by drawing a mirrored copy of
    /// the picture made once beforehand (as a program would keep it).
    explicit TQtPeer(bool mirroredCopy) : mirroredCopy_(mirroredCopy) {}
    void Setup(const TBitmap& picture, std::uint32_t key, TBitmap& dst, const TGeometry& g) override {
        painter_.reset();
        g_ = g;
        pixels_ = Premultiplied(picture, key);
        src_ = QImage(reinterpret_cast<const uchar*>(pixels_.data()), g.sw, g.sh, g.sw * 4,
                      QImage::Format_ARGB32_Premultiplied);
        if (mirroredCopy_) src_ = src_.mirrored(g.mirrorX, g.mirrorY);
        dst_ = QImage(reinterpret_cast<uchar*>(Pixels(dst)), dst.Width(), dst.Height(), dst.Width() * 4,
                      QImage::Format_RGB32);
        painter_ = std::make_unique<QPainter>(&dst_);
        painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
        if (!mirroredCopy_ && (g.mirrorX || g.mirrorY))
            painter_->setTransform(QTransform(g.mirrorX ? -1 : 1, 0, 0, g.mirrorY ? -1 : 1, g.mirrorX ? g.x + g.w : g.x,
                                              g.mirrorY ? g.y + g.h : g.y));
    }
    void Blit() override {
        const bool scaled = g_.w != g_.sw || g_.h != g_.sh;
        if (!mirroredCopy_ && (g_.mirrorX || g_.mirrorY)) {
            if (scaled)
                painter_->drawImage(QRect(0, 0, g_.w, g_.h), src_);
            else
                painter_->drawImage(QPoint(0, 0), src_);
        } else if (!scaled) {
            painter_->drawImage(QPoint(g_.x, g_.y), src_);
        } else {
            painter_->drawImage(QRect(g_.x, g_.y, g_.w, g_.h), src_);
        }
    }

private:
    bool mirroredCopy_;
    TGeometry g_{};
    std::vector<std::uint32_t> pixels_;
    QImage src_, dst_;
    std::unique_ptr<QPainter> painter_;
};

class TSdlPeer final : public TPeer {
public:
    explicit TSdlPeer(bool rle) : rle_(rle) {}
    ~TSdlPeer() override { Release(); }
    void Setup(const TBitmap& picture, std::uint32_t key, TBitmap& dst, const TGeometry& g) override {
        Release();
        g_ = g;
        src_ = SDL_CreateRGBSurfaceWithFormat(0, g.sw, g.sh, 32, SDL_PIXELFORMAT_RGB888);
        for (int y = 0; y < g.sh; ++y)
            std::memcpy(static_cast<std::uint8_t*>(src_->pixels) + y * src_->pitch,
                        picture.Bits() + static_cast<std::ptrdiff_t>(y) * picture.Stride(),
                        static_cast<std::size_t>(picture.Stride()));
        SDL_SetColorKey(src_, SDL_TRUE, key);
        if (rle_) SDL_SetSurfaceRLE(src_, 1);
        dst_ = SDL_CreateRGBSurfaceWithFormatFrom(Pixels(dst), dst.Width(), dst.Height(), 32, dst.Width() * 4,
                                                  SDL_PIXELFORMAT_RGB888);
    }
    void Blit() override {
        SDL_Rect r{g_.x, g_.y, g_.w, g_.h};
        if (g_.Plain())
            SDL_BlitSurface(src_, nullptr, dst_, &r);
        else
            SDL_BlitScaled(src_, nullptr, dst_, &r);
    }

private:
    void Release() {
        if (src_) SDL_FreeSurface(src_);
        if (dst_) SDL_FreeSurface(dst_);
        src_ = dst_ = nullptr;
    }
    bool rle_;
    TGeometry g_{};
    SDL_Surface* src_ = nullptr;
    SDL_Surface* dst_ = nullptr;
};

// ---------------------------------------------------------------------------
// The kit, the floor and the checks

/// The kit's blit through a stage whose work buffer is `dst` for the time
/// being (the stage owns its buffer; `dst` is handed back at the end).
class TKitBlit {
public:
    TKitBlit(TBitmap& dst, zyn::TZynSprite& sprite, const TGeometry& g) : dst_(dst), sprite_(sprite), rect_(g.Rect()) {
        desk::TReadOnlyTesting::Owned(stage_.BgrWorkBitmap).reset(&dst);
    }
    ~TKitBlit() { (void)desk::TReadOnlyTesting::Owned(stage_.BgrWorkBitmap).release(); }
    TKitBlit(const TKitBlit&) = delete;
    TKitBlit& operator=(const TKitBlit&) = delete;
    void Blit() { stage_.BlitSprite(rect_, sprite_.SprMask.get(), sprite_.SprImage.get()); }

private:
    TBitmap& dst_;
    zyn::TZynSprite& sprite_;
    desk::TRect rect_;
    zyn::TZynSpriteBgr stage_{nullptr};
};

/// How a peer samples: for each destination column and row of the box, the
/// source column and row (-1 where it draws nothing). Probed with a picture
/// whose pixels are their own coordinates; nullopt when the peer's mapping is
/// not one source column per destination column and one row per row, or when
/// it writes outside the box.
struct TSampling {
    std::vector<int> cols, rows;
};

using TPeerFactory = std::function<std::unique_ptr<TPeer>()>;

std::optional<TSampling> Probe(const TPeerFactory& make, const TGeometry& g) {
    constexpr std::uint32_t kWhite = 0xFFFFFF;
    TBitmap coords(g.sw, g.sh, desk::TPixelFormat::pf32bit);
    for (int y = 0; y < g.sh; ++y)
        for (int x = 0; x < g.sw; ++x) coords.SetRawPixelUnchecked(x, y, static_cast<std::uint32_t>(y << 8 | x));
    TBitmap dst(kSurfaceW, kSurfaceH, desk::TPixelFormat::pf32bit);
    {
        const auto peer = make();  // done with dst before dst goes
        peer->Setup(coords, kWhite, dst, g);
        peer->Blit();
    }
    TSampling s{std::vector<int>(static_cast<std::size_t>(g.w), -2),
                std::vector<int>(static_cast<std::size_t>(g.h), -2)};
    const auto agree = [](int& slot, int v) {
        if (slot == -2) slot = v;
        return slot == v;
    };
    for (int y = 0; y < dst.Height(); ++y)
        for (int x = 0; x < dst.Width(); ++x) {
            const std::uint32_t v = dst.RawPixelUnchecked(x, y) & 0xFFFFFFu;
            const bool inside = x >= g.x && x < g.x + g.w && y >= g.y && y < g.y + g.h;
            if (!inside) {
                if (v != kWhite) return std::nullopt;
                continue;
            }
            const int col = v == kWhite ? -1 : static_cast<int>(v & 0xFF);
            const int row = v == kWhite ? -1 : static_cast<int>(v >> 8);
            if (!agree(s.cols[static_cast<std::size_t>(x - g.x)], col)) return std::nullopt;
            if (!agree(s.rows[static_cast<std::size_t>(y - g.y)], row)) return std::nullopt;
        }
    return s;
}

/// The background with the picture composited under sampling s.
TBitmap Composite(const TBitmap& picture, std::uint32_t key, const TGeometry& g, const TSampling& s) {
    TBitmap out(Background());
    for (int j = 0; j < g.h; ++j)
        for (int i = 0; i < g.w; ++i) {
            const int col = s.cols[static_cast<std::size_t>(i)], row = s.rows[static_cast<std::size_t>(j)];
            if (col < 0 || row < 0) continue;
            const std::uint32_t p = picture.RawPixelUnchecked(col, row);
            if (p != key) out.SetRawPixelUnchecked(g.x + i, g.y + j, p);
        }
    return out;
}

/// Whether two bitmaps of one size hold the same bytes.
bool SameBytes(const TBitmap& a, const TBitmap& b) {
    return std::memcmp(a.Bits(), b.Bits(), static_cast<std::size_t>(a.Stride()) * a.Height()) == 0;
}

/// The raster core's per-pixel reference of a case on the background.
const TBitmap& Reference(const TBlitCase& c) {
    static std::vector<std::unique_ptr<TBitmap>> results(std::size(kCases));
    auto& result = results[static_cast<std::size_t>(&c - kCases)];
    if (!result) {
        const zyn::TZynSprite& sprite = Sprites().Of(c);
        const TGeometry g = GeometryOf(c);
        result = std::make_unique<TBitmap>(Background());
        const desk::TRect r = g.Rect();
        desk::StretchBltReference(*result, r.left, r.top, r.right - r.left, r.bottom - r.top, *sprite.SprMask, 0, 0,
                                  g.sw, g.sh, desk::SRCAND);
        desk::StretchBltReference(*result, r.left, r.top, r.right - r.left, r.bottom - r.top, *sprite.SprImage, 0, 0,
                                  g.sw, g.sh, desk::SRCPAINT);
    }
    return *result;
}

/// The kit's result with the walks in use; `error` set unless its bytes are
/// the reference's.
TBitmap KitResult(const TBlitCase& c, std::string& error) {
    TBitmap out(Background());
    TKitBlit(out, Sprites().Of(c), GeometryOf(c)).Blit();
    if (!SameBytes(out, Reference(c)))
        error = std::string(desk::SpriteWalks()) + " walks: " + std::to_string(Differences(out, Reference(c))) +
                " pixels differ from the reference";
    return out;
}

/// Checks a peer's pixels; returns the label, or sets `error`.
std::string Check(const TPeerFactory& make, const TBlitCase& c, std::string& error) {
    const zyn::TZynSprite& sprite = Sprites().Of(c);
    const TGeometry g = GeometryOf(c);
    const auto sampling = Probe(make, g);
    if (!sampling) {
        error = "sampling is not one source pixel per destination pixel";
        return {};
    }
    int cols = 0, rows = 0;
    for (int i = 0; i < g.w; ++i)
        if (sampling->cols[static_cast<std::size_t>(i)] != KitSample(i, g.sw, g.w, g.mirrorX)) ++cols;
    for (int j = 0; j < g.h; ++j)
        if (sampling->rows[static_cast<std::size_t>(j)] != KitSample(j, g.sh, g.h, g.mirrorY)) ++rows;
    const std::uint32_t key = KeyOf(sprite);
    TBitmap dst(Background());
    {
        const auto peer = make();
        peer->Setup(*sprite.SprSpriteBitmap, key, dst, g);
        peer->Blit();
    }
    if (const long long d = Differences(dst, Composite(*sprite.SprSpriteBitmap, key, g, *sampling)); d != 0) {
        error = std::to_string(d) + " pixels differ from the picture composited under the peer's own sampling";
        return {};
    }
    const long long d = Differences(dst, Reference(c));
    if (d == 0) return "same pixels as the kit";
    return "own sampling: " + std::to_string(cols) + " columns and " + std::to_string(rows) +
           " rows differ from the kit's (" + std::to_string(d) + " pixels)";
}

void RunPeer(benchmark::State& state, const TBlitCase& c, const TPeerFactory& make) {
    std::string error;
    const std::string label = Check(make, c, error);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const auto dst = PlacedCopy(Background());
    const auto peer = make();
    const zyn::TZynSprite& sprite = Sprites().Of(c);
    peer->Setup(*sprite.SprSpriteBitmap, KeyOf(sprite), *dst, GeometryOf(c));
    for (auto _ : state) {
        peer->Blit();
        benchmark::ClobberMemory();
    }
    state.SetLabel(label);
}

/// The walks a blit uses when none is asked for: the best the CPU runs (or
/// those ZYN_RASTER_ISA names), as a program gets them. Taken once, before
/// the first benchmark runs.
const std::string& DefaultWalks() {
    static const std::string name = desk::SpriteWalks();
    return name;
}

/// The kit's blit with the named sprite walks (the default ones when empty).
void RunKit(benchmark::State& state, const TBlitCase& c, const std::string& walks) {
    const std::string& name = walks.empty() ? DefaultWalks() : walks;
    if (!desk::UseSpriteWalks(name)) {
        state.SkipWithError((name + " walks are not available").c_str());
        return;
    }
    std::string error;
    (void)KitResult(c, error);
    if (!error.empty()) {
        (void)desk::UseSpriteWalks(DefaultWalks());
        state.SkipWithError(error.c_str());
        return;
    }
    const auto dst = PlacedCopy(Background());
    TKitBlit kit(*dst, Sprites().Of(c), GeometryOf(c));
    const std::uint64_t before = AllocationCount();
    for (auto _ : state) {
        kit.Blit();
        benchmark::ClobberMemory();
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(AllocationCount() - before), benchmark::Counter::kAvgIterations);
    state.SetLabel("same bytes as the reference; " + name + " walks");
    (void)desk::UseSpriteWalks(DefaultWalks());
}

// ---------------------------------------------------------------------------
// The reachable floors: exactly the kit's bytes, moved from prepared lists.

/// The kit's result with the default walks (checked against the reference).
const TBitmap& KitOutput(const TBlitCase& c) {
    static std::vector<std::unique_ptr<TBitmap>> results(std::size(kCases));
    auto& result = results[static_cast<std::size_t>(&c - kCases)];
    if (!result) {
        if (!desk::UseSpriteWalks(DefaultWalks())) throw std::runtime_error("no default walks");
        std::string error;
        result = std::make_unique<TBitmap>(KitResult(c, error));
        if (!error.empty()) throw std::runtime_error(error);
    }
    return *result;
}

/// A case's layout: the runs the kit writes, found by sampling the mask with
/// the kit's rule, and the kit's pixels of those runs packed in a page-aligned
/// source. Checked: written onto the background they give the kit's bytes.
struct TLayout {
    std::vector<TRun> runs;
    std::unique_ptr<TFloorBuffer> pixels;
    [[nodiscard]] const std::uint32_t* Source() const { return pixels->As<const std::uint32_t>(); }
};

const TLayout& LayoutOf(const TBlitCase& c) {
    static std::vector<std::unique_ptr<TLayout>> layouts(std::size(kCases));
    auto& layout = layouts[static_cast<std::size_t>(&c - kCases)];
    if (!layout) {
        const TBitmap& kit = KitOutput(c);
        auto l = std::make_unique<TLayout>();
        AppendSpriteRuns(l->runs, *Sprites().Of(c).SprMask, GeometryOf(c).Rect(), kSurfaceW, kSurfaceH, 0);
        const auto pixels = static_cast<std::size_t>(RunPixels(l->runs));
        l->pixels = std::make_unique<TFloorBuffer>(pixels * 4 + 64, TFloorBuffer::TRole::Source);
        const auto* from = reinterpret_cast<const std::uint32_t*>(kit.Bits());
        for (const TRun& r : l->runs) std::memcpy(l->pixels->As<std::uint32_t>() + r.src, from + r.dst, r.len * 4);
        TBitmap check(Background());
        {
            auto write = check.WritePixels();
            CopyRuns(TRunCopy::Memcpy, reinterpret_cast<std::uint32_t*>(write.Bits()), l->Source(), l->runs);
        }
        if (!SameBytes(check, kit)) throw std::runtime_error("the layout does not give the kit's bytes");
        layout = std::move(l);
    }
    return *layout;
}

/// Runs a floor that writes into a surface at the surfaces' alignment, first
/// once onto the background to check that it gives the kit's bytes.
void RunFloor(benchmark::State& state, const TBlitCase& c, const std::function<void(std::uint32_t*)>& floor) {
    const auto dst = PlacedCopy(Background());
    auto write = dst->WritePixels();
    auto* pixels = reinterpret_cast<std::uint32_t*>(write.Bits());
    floor(pixels);
    if (std::memcmp(pixels, KitOutput(c).Bits(), static_cast<std::size_t>(dst->Stride()) * dst->Height()) != 0) {
        state.SkipWithError("the floor does not write the kit's bytes");
        return;
    }
    for (auto _ : state) {
        floor(pixels);
        benchmark::ClobberMemory();
    }
}

/// The layout floor: the layout's runs copied with one of the run copies.
void RunLayoutFloor(benchmark::State& state, const TBlitCase& c, TRunCopy how) {
    const TLayout& layout = LayoutOf(c);
    RunFloor(state, c, [&](std::uint32_t* dst) { CopyRuns(how, dst, layout.Source(), layout.runs); });
    state.counters["runs"] = static_cast<double>(layout.runs.size());
    state.counters["written_px"] = static_cast<double>(RunPixels(layout.runs));
}

// The tile floor: each row's span from its first to its last written pixel,
// in whole tiles of 8 or 16 pixels from the span's start, each with its
// pixels and its lanes to write prepared.

enum class TTileWrite {
    Avx2Blend,      // 8 lanes: load, blend with the prepared mask, store
    Avx2MaskMove,   // 8 lanes: vpmaskmovd with the prepared mask
    Avx512Masked8,  // 8 lanes: an AVX-512 masked store
    Avx512Masked16  // 16 lanes: an AVX-512 masked store
};

struct TTileWriteInfo {
    TTileWrite how;
    const char* name;
    int lanes;
    bool avx512;
};

constexpr TTileWriteInfo kTileWrites[] = {
    {TTileWrite::Avx2Blend, "avx2_blend", 8, false},
    {TTileWrite::Avx2MaskMove, "avx2_maskmov", 8, false},
    {TTileWrite::Avx512Masked8, "avx512_masked8", 8, true},
    {TTileWrite::Avx512Masked16, "avx512_masked16", 16, true},
};

struct TTiles {
    int lanes = 0;
    std::vector<std::uint32_t> at;       // destination offset of each tile (pixels)
    std::vector<std::uint16_t> bits;     // lanes to write, one bit each
    std::unique_ptr<TFloorBuffer> data;  // per tile: its pixels, then its mask (0 or all ones per lane)
    [[nodiscard]] const std::uint32_t* Pixels(std::size_t t) const {
        return data->As<const std::uint32_t>() + t * 2 * static_cast<std::size_t>(lanes);
    }
    [[nodiscard]] const std::uint32_t* Mask(std::size_t t) const { return Pixels(t) + lanes; }
};

const TTiles& TilesOf(const TBlitCase& c, int lanes) {
    static std::vector<std::unique_ptr<TTiles>> cache(std::size(kCases) * 2);
    auto& tiles = cache[static_cast<std::size_t>(&c - kCases) * 2 + (lanes == 16 ? 1 : 0)];
    if (!tiles) {
        const TLayout& layout = LayoutOf(c);
        const auto* kit = reinterpret_cast<const std::uint32_t*>(KitOutput(c).Bits());
        auto t = std::make_unique<TTiles>();
        t->lanes = lanes;
        std::vector<bool> written(static_cast<std::size_t>(kSurfaceW) * kSurfaceH);
        for (const TRun& r : layout.runs)
            for (std::uint32_t i = 0; i < r.len; ++i) written[r.dst + i] = true;
        std::vector<std::uint32_t> data;
        for (std::size_t k = 0; k < layout.runs.size();) {
            const std::uint32_t row = layout.runs[k].dst / kSurfaceW, first = layout.runs[k].dst;
            std::uint32_t last = first;
            for (; k < layout.runs.size() && layout.runs[k].dst / kSurfaceW == row; ++k)
                last = layout.runs[k].dst + layout.runs[k].len;
            for (std::uint32_t at = first; at < last; at += static_cast<std::uint32_t>(lanes)) {
                std::uint16_t bits = 0;
                std::vector<std::uint32_t> pixels(static_cast<std::size_t>(lanes)), mask(pixels.size());
                for (int l = 0; l < lanes; ++l)
                    if (at + l < static_cast<std::uint32_t>(row + 1) * kSurfaceW && written[at + l]) {
                        bits = static_cast<std::uint16_t>(bits | 1u << l);
                        pixels[static_cast<std::size_t>(l)] = kit[at + l];
                        mask[static_cast<std::size_t>(l)] = ~0u;
                    }
                t->at.push_back(at);
                t->bits.push_back(bits);
                data.insert(data.end(), pixels.begin(), pixels.end());
                data.insert(data.end(), mask.begin(), mask.end());
            }
        }
        t->data = std::make_unique<TFloorBuffer>(data.size() * 4, TFloorBuffer::TRole::Source);
        std::memcpy(t->data->Data(), data.data(), data.size() * 4);
        tiles = std::move(t);
    }
    return *tiles;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void WriteTilesAvx2(std::uint32_t* dst, const TTiles& t, bool maskMove) {
    for (std::size_t k = 0; k < t.at.size(); ++k) {
        auto* d = reinterpret_cast<__m256i*>(dst + t.at[k]);
        const __m256i pixels = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.Pixels(k)));
        const __m256i mask = _mm256_load_si256(reinterpret_cast<const __m256i*>(t.Mask(k)));
        if (maskMove)
            _mm256_maskstore_epi32(reinterpret_cast<int*>(d), mask, pixels);
        else
            _mm256_storeu_si256(d, _mm256_blendv_epi8(_mm256_loadu_si256(d), pixels, mask));
    }
}

__attribute__((target("avx512f,avx512bw,avx512vl"))) void WriteTilesAvx512(std::uint32_t* dst, const TTiles& t) {
    for (std::size_t k = 0; k < t.at.size(); ++k) {
        if (t.lanes == 16)
            _mm512_mask_storeu_epi32(dst + t.at[k], t.bits[k], _mm512_load_si512(t.Pixels(k)));
        else
            _mm256_mask_storeu_epi32(dst + t.at[k], static_cast<__mmask8>(t.bits[k]),
                                     _mm256_load_si256(reinterpret_cast<const __m256i*>(t.Pixels(k))));
    }
}
#endif

void RunTileFloor(benchmark::State& state, const TBlitCase& c, const TTileWriteInfo& w) {
    const TTiles& tiles = TilesOf(c, w.lanes);
#if defined(__x86_64__)
    RunFloor(state, c, [&](std::uint32_t* dst) {
        if (w.avx512)
            WriteTilesAvx512(dst, tiles);
        else
            WriteTilesAvx2(dst, tiles, w.how == TTileWrite::Avx2MaskMove);
    });
#else
    state.SkipWithError("no tile floor on this processor");
#endif
    state.counters["tiles"] = static_cast<double>(tiles.at.size());
}

/// The rectangle floor: a memcpy of the destination box's rows, from a copy
/// of the background into a surface of the same size, both at the floors'
/// fixed alignment.
void RunMemcpy(benchmark::State& state, const TBlitCase& c) {
    const TGeometry g = GeometryOf(c);
    const TBitmap& background = Background();
    const auto stride = static_cast<std::size_t>(background.Stride());
    const std::size_t size = stride * static_cast<std::size_t>(background.Height());
    const TFloorBuffer src(size, TFloorBuffer::TRole::Source), dst(size, TFloorBuffer::TRole::Target);
    std::memcpy(src.Data(), background.Bits(), size);
    const auto bytes = static_cast<std::size_t>(g.w) * 4;
    for (auto _ : state) {
        for (int y = g.y; y < g.y + g.h; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(g.x) * 4;
            std::memcpy(dst.Data() + at, src.Data() + at, bytes);
        }
        benchmark::ClobberMemory();
    }
    state.counters["bytes"] = static_cast<double>(bytes) * g.h;
}

/// The destination pixels a case writes: those whose sample (the kit's rule)
/// is not the transparent colour.
long long OpaqueDestinationPixels(const TBlitCase& c) {
    const zyn::TZynSprite& sprite = Sprites().Of(c);
    const TBitmap& picture = *sprite.SprSpriteBitmap;
    const std::uint32_t key = KeyOf(sprite);
    const TGeometry g = GeometryOf(c);
    long long n = 0;
    for (int j = 0; j < g.h; ++j)
        for (int i = 0; i < g.w; ++i)
            if (picture.RawPixelUnchecked(KitSample(i, g.sw, g.w, g.mirrorX), KitSample(j, g.sh, g.h, g.mirrorY)) !=
                key)
                ++n;
    return n;
}

/// The packed floor: a contiguous copy of exactly the sprite's opaque pixels
/// (its picture's pixels other than the transparent colour, in row order).
void RunPackedFloor(benchmark::State& state, const TBlitCase& c) {
    const zyn::TZynSprite& sprite = Sprites().Of(c);
    const TBitmap& picture = *sprite.SprSpriteBitmap;
    const std::uint32_t key = KeyOf(sprite);
    std::vector<std::uint32_t> opaque;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (const std::uint32_t p = picture.RawPixelUnchecked(x, y); p != key) opaque.push_back(p);
    const std::size_t bytes = opaque.size() * 4;
    const TFloorBuffer src(bytes, TFloorBuffer::TRole::Source), dst(bytes, TFloorBuffer::TRole::Target);
    std::memcpy(src.Data(), opaque.data(), bytes);
    for (auto _ : state) {
        PackedCopy(dst.Data(), src.Data(), bytes);
        benchmark::ClobberMemory();
    }
    state.counters["opaque_px"] = static_cast<double>(opaque.size());
}

/// The store floor: a contiguous store of as many pixels as the case writes.
void RunStoreFloor(benchmark::State& state, const TBlitCase& c) {
    const long long pixels = OpaqueDestinationPixels(c);
    const auto bytes = static_cast<std::size_t>(pixels) * 4;
    const TFloorBuffer dst(bytes, TFloorBuffer::TRole::Target);
    for (auto _ : state) {
        PackedStore(dst.Data(), 0x00336699u, bytes);
        benchmark::ClobberMemory();
    }
    state.counters["opaque_px"] = static_cast<double>(pixels);
}

}  // namespace

void RegisterBlitBenchmarks() {
    // The default walks are taken before any benchmark switches them.
    (void)DefaultWalks();
    for (const TBlitCase& c : kCases) {
        const std::string base = std::string("blit/") + c.name + "/";
        const bool mirrored = c.mirrorX || c.mirrorY;
        const bool scaled = c.scale != 1.0;
        benchmark::RegisterBenchmark((base + "kit").c_str(), [&c](benchmark::State& s) { RunKit(s, c, {}); });
        for (const std::string& walks : desk::SpriteWalksAvailable())
            benchmark::RegisterBenchmark((base + "kit_" + walks).c_str(),
                                         [&c, walks](benchmark::State& s) { RunKit(s, c, walks); });
        for (const TRunCopy how : kRunCopies)
            if (Runs(how))
                benchmark::RegisterBenchmark((base + "layout_floor_" + NameOf(how)).c_str(),
                                             [&c, how](benchmark::State& s) { RunLayoutFloor(s, c, how); });
        // Tiles pay for a sprite whose rows are short spans of short runs.
        if (!c.earth)
            for (const TTileWriteInfo& w : kTileWrites)
                if (w.avx512 ? FloorsCanUseAvx512() : FloorsUseAvx2())
                    benchmark::RegisterBenchmark((base + "tile_floor_" + w.name).c_str(),
                                                 [&c, &w](benchmark::State& s) { RunTileFloor(s, c, w); });
        benchmark::RegisterBenchmark((base + "memcpy").c_str(), [&c](benchmark::State& s) { RunMemcpy(s, c); });
        // Unreachable floors, for comparison with earlier rounds: no blit
        // writes its pixels contiguously.
        if (scaled)
            benchmark::RegisterBenchmark((base + "store_floor").c_str(),
                                         [&c](benchmark::State& s) { RunStoreFloor(s, c); });
        else
            benchmark::RegisterBenchmark((base + "packed_floor").c_str(),
                                         [&c](benchmark::State& s) { RunPackedFloor(s, c); });
        benchmark::RegisterBenchmark((base + "pixman").c_str(), [&c](benchmark::State& s) {
            RunPeer(s, c, [] { return std::make_unique<TPixmanPeer>(); });
        });
        benchmark::RegisterBenchmark((base + "qpainter").c_str(), [&c](benchmark::State& s) {
            RunPeer(s, c, [] { return std::make_unique<TQtPeer>(false); });
        });
        if (mirrored)
            benchmark::RegisterBenchmark((base + "qpainter_mirrored_cached").c_str(), [&c](benchmark::State& s) {
                RunPeer(s, c, [] { return std::make_unique<TQtPeer>(true); });
            });
        // SDL2's surface blits cannot mirror.
        if (!mirrored) {
            benchmark::RegisterBenchmark((base + "sdl2_colorkey").c_str(), [&c](benchmark::State& s) {
                RunPeer(s, c, [] { return std::make_unique<TSdlPeer>(false); });
            });
            if (!scaled)
                benchmark::RegisterBenchmark((base + "sdl2_colorkey_rle").c_str(), [&c](benchmark::State& s) {
                    RunPeer(s, c, [] { return std::make_unique<TSdlPeer>(true); });
                });
        }
    }
}

}  // namespace zynbench
