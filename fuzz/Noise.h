// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Deterministic pixel noise for the fuzz targets: a xorshift generator, so
// that one seed from the input fills a whole bitmap.
#pragma once

#include <cstdint>

namespace zynfuzz {

struct TNoise {
    std::uint64_t state;  ///< never 0
    std::uint32_t Next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::uint32_t>(state >> 11);
    }
};

}  // namespace zynfuzz
