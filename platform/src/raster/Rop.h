// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Ternary raster operations by their index byte.
#pragma once

#include "desk/Graphics.h"

#include <cstdint>

namespace desk::detail {

/// Any ternary raster operation by its index byte: bit m of `code` is the
/// result for pattern bit m&4, source bit m&2, destination bit m&1.
constexpr std::uint32_t Rop3(std::uint8_t code, std::uint32_t p, std::uint32_t s, std::uint32_t d, std::uint32_t mask) {
    std::uint32_t r = 0;
    for (int m = 0; m < 8; ++m) {
        if ((code >> m) & 1) r |= ((m & 4) ? p : ~p) & ((m & 2) ? s : ~s) & ((m & 1) ? d : ~d);
    }
    return r & mask;
}

constexpr std::uint8_t RopIndex(TCopyMode rop) { return static_cast<std::uint8_t>((rop >> 16) & 0xFFu); }

}  // namespace desk::detail
