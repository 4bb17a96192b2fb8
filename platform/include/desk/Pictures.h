// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
/// \file
/// \ingroup desk_core
/// Pictures: a holder of one graphic, and the graphic that is not a bitmap.
#pragma once

#include "desk/Cxx20.h"
#if ZYNSPRITE_CXX20

#include "desk/Bitmap.h"
#include "desk/Export.h"

#include <functional>
#include <memory>
#include <span>

namespace desk {

/// \addtogroup desk_core
/// @{

/// A graphic that is not a bitmap (the desktop's icon); a picture holding one
/// has no drawing surface.
class ZYN_DESK_API TIcon final : public TGraphic {
public:
    /// An icon of the given size.
    TIcon(int width, int height) : width_(width), height_(height) {}
    [[nodiscard]] int Width() const override { return width_; }
    [[nodiscard]] int Height() const override { return height_; }
    [[nodiscard]] bool Empty() const override { return width_ == 0 || height_ == 0; }
    void DrawOn(TCanvas&, int, int) const override {}
    [[nodiscard]] std::unique_ptr<TGraphic> Clone() const override { return std::make_unique<TIcon>(*this); }

private:
    int width_;
    int height_;
};

/// Holds one graphic, or none.
class ZYN_DESK_API TPicture {
public:
    TPicture() = default;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    /// The graphic held, or null.
    [[nodiscard]] TGraphic* Graphic() const { return graphic_.get(); }
    /// The graphic if it is a bitmap, else null.
    [[nodiscard]] TBitmap* Bitmap() const { return dynamic_cast<TBitmap*>(graphic_.get()); }
    /// Holds `g` (null: nothing) in place of the graphic held, then OnChange.
    void SetGraphic(std::unique_ptr<TGraphic> g);
    /// The graphic's width, 0 without one.
    [[nodiscard]] int Width() const { return graphic_ ? graphic_->Width() : 0; }
    /// The graphic's height, 0 without one.
    [[nodiscard]] int Height() const { return graphic_ ? graphic_->Height() : 0; }
    /// Loads a bitmap from a PNG or BMP file image (EInvalidGraphic on failure,
    /// picture unchanged).
    void LoadFromMemory(std::span<const std::uint8_t> data);

    /// Called after the graphic was replaced (the image control resizes and
    /// repaints).
    std::function<void()> OnChange;

private:
    std::unique_ptr<TGraphic> graphic_;
};

/// @}

}  // namespace desk

#endif  // ZYNSPRITE_CXX20
