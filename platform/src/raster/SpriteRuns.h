// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The opaque-run index of a sprite pair (IndexSpriteRuns) and the cache in
// which a bitmap keeps it.
#pragma once

#include "desk/Graphics.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace desk::detail {

/// One opaque run: its row, its first column and its length.
struct TRunEntry {
    std::uint32_t row;
    std::uint16_t begin, length;
};

struct TSpriteRuns {
    const TBitmap* mask = nullptr;  // the mask it was built from
    // The write generations of mask and image it was built from.
    std::uint64_t maskGeneration = 0, imageGeneration = 0;
    std::vector<std::uint32_t> rowStart;  // per row, its first run; Height + 1 entries
    // The opaque runs, row after row, one record each: a walk over all the
    // runs of a sprite reads one record a run (with the row's and the run's
    // columns in arrays of their own, such a walk measured half as fast again
    // as with one record).
    std::vector<TRunEntry> entries;
    // The image's opaque pixels, run after run, so that unscaled rows read
    // one dense stream; rowPixels: where each row's pixels begin there (in
    // both streams). reversedPixels holds each run's pixels from its last to
    // its first, so that a row mirrored left to right is a plain copy too.
    // Both streams begin and end with kStreamPadding zero pixels, so that a
    // wide move that starts inside a run may read past the run's ends.
    static constexpr std::size_t kStreamPadding = 16;
    std::vector<std::byte> pixels;
    std::vector<std::byte> reversedPixels;
    std::vector<std::uint32_t> rowPixels;
};

/// What the raster core derives from a bitmap's pixels, kept in the bitmap
/// (TBitmap's one friend). Derived data is used only while the bitmaps are at
/// the generations it was built at and none has a write access open, so a
/// write of any kind makes it unused at once; it is freed when it is replaced
/// or the bitmap goes.
struct TPixelCache {
    /// The run index of the pair, if it was built from both as they are now.
    [[nodiscard]] static const TSpriteRuns* RunsFor(const TBitmap& mask, const TBitmap& image) {
        const TSpriteRuns* r = mask.derived_.get();
        if (!r || image.derived_.get() != r || r->mask != &mask || mask.Writing() || image.Writing() ||
            r->maskGeneration != mask.Generation() || r->imageGeneration != image.Generation())
            return nullptr;
        return r;
    }
    static void Drop(TBitmap& b) { b.derived_.reset(); }
    /// Keeps the pair's index, built from both as they are now.
    static void Store(TBitmap& mask, TBitmap& image, std::shared_ptr<TSpriteRuns> r) {
        r->mask = &mask;
        r->maskGeneration = mask.Generation();
        r->imageGeneration = image.Generation();
        mask.derived_ = r;
        image.derived_ = std::move(r);
    }
};

}  // namespace desk::detail
