// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The sprite blit and its opaque-run index. The walks are in SpriteWalks.h;
// this file instantiates them with plain loops and picks, once, the table of
// walks for the CPU.
#include "SpriteWalks.h"

#include "desk/Testing.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace desk {

namespace {

using detail::SpriteBox;
using detail::SpriteWalkTable;

// The plain row expansion: a pixel at a time through the column table; the
// first row of a run gets the pixels, the others copy them from it.
template <class P>
struct ExpandEach {
    const std::int32_t* cols = nullptr;
    void Plan(const std::int32_t* c, int, int, bool) { cols = c; }
    // `reps` must be at least 1, as the first row is written whatever its value. The later rows
    // can be copies because a run replaces the destination and does not depend on what each row
    // held.
    void RunRows(P* d, std::ptrdiff_t stride, int reps, const P* ZYN_RESTRICT row, int from, int to) const {
        P* ZYN_RESTRICT out = d;
        for (int i = from; i < to; ++i) out[i] = row[cols[i]];
        for (int r = 1; r < reps; ++r) detail::CopyPlain{}(d + r * stride + from, d + from, to - from);
    }
    // Samples mask and image once into the buffers, then combines them with every row separately,
    // since each destination row holds pixels of its own. The buffers are indexed by chunk
    // position, so they must reach at least to `to`.
    void SpanRows(P* d, std::ptrdiff_t stride, int reps, const P* ZYN_RESTRICT mask, const P* ZYN_RESTRICT image,
                  int from, int to, P* ZYN_RESTRICT bufMask, P* ZYN_RESTRICT bufImage) const {
        for (int i = from; i < to; ++i) {
            bufMask[i] = mask[cols[i]];
            bufImage[i] = image[cols[i]];
        }
        for (int r = 0; r < reps; ++r)
            detail::BlendRow(d + r * stride + from, bufMask + from, bufImage + from, to - from);
    }
};

template <class P>
void SpriteRows(const SpriteBox<P>& b) {
    // Only the widths are compared: a sprite stretched in height alone still takes the unscaled
    // walk, which finds its source rows through the row axis.
    if (b.x.srcAbs == b.x.dstAbs) {
        detail::SpriteUnscaled(b, detail::CopyPlain{});
        return;
    }
    // Local to each call, because Plan points it at the column table of the chunk being drawn.
    ExpandEach<P> expand;
    detail::SpriteScaled(b, expand);
}

constexpr SpriteWalkTable kSpriteWalksPlain{SpriteRows<std::uint32_t>, SpriteRows<std::uint16_t>};
#if ZYN_RASTER_AVX2
// 16-bit rows have no AVX2 walk of their own.
constexpr SpriteWalkTable kSpriteWalksAvx2{detail::SpriteRowsAvx2, SpriteRows<std::uint16_t>};
#endif
#if ZYN_RASTER_AVX512
constexpr SpriteWalkTable kSpriteWalksAvx512{detail::SpriteRowsAvx512, SpriteRows<std::uint16_t>};
#endif

// The walks this build has, in rising order of preference, with whether the
// CPU runs them.
struct WalkSet {
    // Compared exactly, case included, with ZYN_RASTER_ISA and with the argument of
    // UseSpriteWalks.
    const char* name;
    const SpriteWalkTable* table;
    bool (*runs)();
};
// The order matters: ChosenAtStart keeps the last entry that runs, and falls back on entry 0,
// which must therefore run on every CPU.
constexpr WalkSet kWalkSets[] = {
    {"portable", &kSpriteWalksPlain, [] { return true; }},
#if ZYN_RASTER_AVX2
    {"avx2", &kSpriteWalksAvx2, [] { return detail::CpuHasAvx2(); }},
#endif
#if ZYN_RASTER_AVX512
    {"avx512", &kSpriteWalksAvx512, [] { return detail::CpuHasAvx512(); }},
#endif
};

// The best walks the CPU runs, unless the environment names others:
// ZYN_RASTER_ISA=portable|avx2|avx512, or ZYN_RASTER_BASELINE=1 (any value but
// empty or 0) for the portable ones. Walks the build or the CPU lacks are
// reported once on standard error and the best available are used.
const WalkSet* ChosenAtStart() {
    const WalkSet* best = &kWalkSets[0];
    for (const WalkSet& w : kWalkSets)
        if (w.runs()) best = &w;
    const char* baseline = std::getenv("ZYN_RASTER_BASELINE");
    // Tested before ZYN_RASTER_ISA, so it wins when both are set: with ZYN_RASTER_BASELINE=1 and
    // ZYN_RASTER_ISA=avx2 the portable walks are used.
    if (baseline != nullptr && *baseline != '\0' && std::strcmp(baseline, "0") != 0) return &kWalkSets[0];
    const char* isa = std::getenv("ZYN_RASTER_ISA");
    if (isa == nullptr || *isa == '\0') return best;
    for (const WalkSet& w : kWalkSets)
        if (std::strcmp(w.name, isa) == 0 && w.runs()) return &w;
    std::fprintf(stderr, "ZYN_RASTER_ISA=%s: this build or CPU has no such sprite walks; using %s\n", isa, best->name);
    return best;
}

// The walks in use; chosen on the first blit, changed only by UseSpriteWalks.
std::atomic<const WalkSet*> gWalks{nullptr};

// Relaxed order is enough, as the pointer leads only to constant tables and publishes no other
// data.
const WalkSet& Current() {
    const WalkSet* w = gWalks.load(std::memory_order_relaxed);
    if (w == nullptr) {
        // A function-local static is initialised once even if several threads blit first together,
        // so the environment is read and a message printed only once. If UseSpriteWalks has
        // already set the walks, this is not reached.
        static const WalkSet* const start = ChosenAtStart();
        const WalkSet* expected = nullptr;
        // Stores the start choice only if the pointer is still null, so that a choice made
        // meanwhile by UseSpriteWalks is not overwritten; the reload below picks up whichever one
        // stands.
        gWalks.compare_exchange_strong(expected, start, std::memory_order_relaxed);
        w = gWalks.load(std::memory_order_relaxed);
    }
    return *w;
}

const SpriteWalkTable& Walks() { return *Current().table; }

}  // namespace

// Makes the start choice if none has been made yet, just as a blit would.
const char* SpriteWalks() { return Current().name; }

std::vector<std::string> SpriteWalksAvailable() {
    std::vector<std::string> names;
    for (const WalkSet& w : kWalkSets)
        if (w.runs()) names.emplace_back(w.name);
    return names;
}

// On false the walks in use stay as they were. A blit already running keeps the table it fetched;
// later ones see the new one.
bool UseSpriteWalks(std::string_view name) {
    for (const WalkSet& w : kWalkSets) {
        if (name == w.name && w.runs()) {
            gWalks.store(&w, std::memory_order_relaxed);
            return true;
        }
    }
    return false;
}

// Draws in one pass when the bitmaps agree, else in two stretched blits, and returns the
// destination area touched.
TRect SpriteBlt(TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& mask, const TBitmap& image) {
    const TPixelFormat f = dst.PixelFormat();
    // One pass needs one pixel type and one geometry for both sources. The destination must be
    // neither of them, as the walks read the sources through restrict pointers while writing it.
    const bool onePass = mask.Width() == image.Width() && mask.Height() == image.Height() && mask.PixelFormat() == f &&
                         image.PixelFormat() == f && &mask != &dst && &image != &dst;
    if (!onePass) {
        // The AND must come first: it clears the destination where the mask is black, and the OR
        // then fills in the image. The other way round, the AND would erase the image just drawn.
        const TRect a = StretchBlt(dst, dx, dy, dw, dh, mask, 0, 0, mask.Width(), mask.Height(), SRCAND);
        const TRect b = StretchBlt(dst, dx, dy, dw, dh, image, 0, 0, image.Width(), image.Height(), SRCPAINT);
        TRect both;
        UnionRect(both, a, b);
        return both;
    }
    // Clipping against the mask alone serves the image too, since their sizes are equal here.
    const auto c = detail::Clip(dst, dx, dy, dw, dh, mask, 0, 0, mask.Width(), mask.Height());
    // Returns before a write access to the destination is opened when nothing is visible.
    if (!c) return TRect{};
    // Null when the pair has no index that is still current; the walks then combine every pixel.
    const detail::TSpriteRuns* runs = detail::TPixelCache::RunsFor(mask, image);
    const TBitmap::TPixelWrite write = dst.WritePixels();
    if (f == TPixelFormat::pf32bit) {
        // Strides are in pixels and equal the widths, so rows follow each other without gaps.
        Walks().rows32(SpriteBox<std::uint32_t>{reinterpret_cast<std::uint32_t*>(write.Bits()), dst.Width(),
                                                reinterpret_cast<const std::uint32_t*>(mask.Bits()),
                                                reinterpret_cast<const std::uint32_t*>(image.Bits()), mask.Width(),
                                                mask.Width(), c->x, c->y, runs});
    } else {
        Walks().rows16(SpriteBox<std::uint16_t>{reinterpret_cast<std::uint16_t*>(write.Bits()), dst.Width(),
                                                reinterpret_cast<const std::uint16_t*>(mask.Bits()),
                                                reinterpret_cast<const std::uint16_t*>(image.Bits()), mask.Width(),
                                                mask.Width(), c->x, c->y, runs});
    }
    return c->Area();
}

// Works in two passes: the first checks each pixel and records the black runs, the second packs
// the image's pixels of those runs in both directions. False means the pair does not qualify and
// keeps no index.
bool IndexSpriteRuns(TBitmap& mask, TBitmap& image) {
    // Dropped before any check, so that a failed call leaves no earlier index behind.
    detail::TPixelCache::Drop(mask);
    detail::TPixelCache::Drop(image);
    if (&mask == &image || mask.Empty() || mask.Width() != image.Width() || mask.Height() != image.Height() ||
        mask.PixelFormat() != image.PixelFormat())
        return false;
    const std::uint32_t white = AllBits(mask.PixelFormat());
    const int w = mask.Width(), h = mask.Height();
    auto index = std::make_shared<detail::TSpriteRuns>();
    index->rowStart.reserve(static_cast<std::size_t>(h) + 1);
    // With the leading 0, row y owns entries rowStart[y] to rowStart[y + 1] - 1, the last row
    // included.
    index->rowStart.push_back(0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w;) {
            if (mask.RawPixelUnchecked(x, y) == 0) {
                const int begin = x;
                while (x < w && mask.RawPixelUnchecked(x, y) == 0) ++x;
                // A mask row of white, black, black, white, black gives the runs (begin 1, length
                // 2) and (begin 4, length 1).
                index->entries.push_back({static_cast<std::uint32_t>(y), static_cast<std::uint16_t>(begin),
                                          static_cast<std::uint16_t>(x - begin)});
                // x already stands on the first pixel after the run, which still has to be
                // checked.
                continue;
            }
            // Only white beside black, and nothing of the image under white.
            if (mask.RawPixelUnchecked(x, y) != white || image.RawPixelUnchecked(x, y) != 0) return false;
            ++x;
        }
        // Pushed for rows without runs too; their two bounds are then equal and the walks skip
        // them.
        index->rowStart.push_back(static_cast<std::uint32_t>(index->entries.size()));
    }
    const auto bytes = static_cast<std::size_t>(BytesPerPixel(image.PixelFormat()));
    const std::byte* bits = image.Bits();
    index->rowPixels.reserve(static_cast<std::size_t>(h));
    const std::size_t padding = detail::TSpriteRuns::kStreamPadding;
    index->pixels.resize(padding * bytes);
    index->reversedPixels.resize(padding * bytes);
    // Counts pixels, not bytes, and starts after the leading padding, so a walk adds rowPixels
    // straight to the start of the stream. If row 0 has runs of 2 and 1 pixels, row 0 begins at 16
    // and row 1 at 19.
    std::size_t packed = padding;
    for (int y = 0; y < h; ++y) {
        index->rowPixels.push_back(static_cast<std::uint32_t>(packed));
        for (std::uint32_t r = index->rowStart[static_cast<std::size_t>(y)];
             r < index->rowStart[static_cast<std::size_t>(y) + 1]; ++r) {
            const detail::TRunEntry& run = index->entries[r];
            const std::size_t begin = run.begin, end = begin + run.length;
            const std::byte* from = bits + (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + begin) * bytes;
            index->pixels.insert(index->pixels.end(), from, from + (end - begin) * bytes);
            // Testing before the decrement lets the unsigned counter stop at `begin` even when
            // that is 0. For columns 3 and 4 it visits 4, then 3. Only the order within a run is
            // reversed, so a run starts at the same place in both streams.
            for (std::size_t c = end; c-- > begin;) {
                const std::byte* pixel = from + (c - begin) * bytes;
                index->reversedPixels.insert(index->reversedPixels.end(), pixel, pixel + bytes);
            }
            packed += end - begin;
        }
    }
    index->pixels.resize(index->pixels.size() + padding * bytes);
    index->reversedPixels.resize(index->reversedPixels.size() + padding * bytes);
    // Comes last, since it stamps the index with the generations the bitmaps have now; the passes
    // above only read them. Both bitmaps share the one index.
    detail::TPixelCache::Store(mask, image, std::move(index));
    return true;
}

}  // namespace desk
