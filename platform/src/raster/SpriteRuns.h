// The opaque-run index of a sprite pair (IndexSpriteRuns).
#pragma once

#include "desk/Graphics.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace desk::detail {

struct TSpriteRuns {
    const TBitmap* mask = nullptr;        // the mask it was built from
    std::vector<std::uint32_t> rowStart;  // per row, its first run; Height + 1 entries
    std::vector<std::uint16_t> runs;      // begin and end column of each opaque run
    // The image's opaque pixels, run after run, so that unscaled rows read
    // one dense stream; rowPixels: where each row's pixels begin there.
    std::vector<std::byte> pixels;
    std::vector<std::uint32_t> rowPixels;
};

}  // namespace desk::detail
