// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// An animated PNG (APNG) made of pictures of one size, shown one after the
// other at a fixed delay and repeated for ever. Viewers without APNG show the
// first picture.
//
// Each picture after the first is stored as the rectangle in which it differs
// from the one before, drawn over it; the file uses a palette when all
// pictures together have at most 256 colours, 24-bit colour otherwise.
#pragma once

#include "desk/Graphics.h"

#include <cstdint>
#include <string>
#include <vector>

class TAnimatedPng {
public:
    explicit TAnimatedPng(int delayMs) : delayMs_(delayMs) {}

    /// Adds a picture; std::invalid_argument when its size differs from the first one's.
    void Add(const desk::TBitmap& picture);
    [[nodiscard]] int Count() const { return static_cast<int>(frames_.size()); }
    /// The file image; std::logic_error without pictures.
    [[nodiscard]] std::vector<std::uint8_t> Encode() const;
    void Save(const std::string& path) const;

private:
    int delayMs_;
    int width_ = 0, height_ = 0;
    std::vector<std::vector<std::uint32_t>> frames_;  // 0x00RRGGBB, row by row
};
