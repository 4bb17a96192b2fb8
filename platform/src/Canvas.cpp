// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The bitmap canvas: copies through the raster core, fills and single pixels.
// Every operation that writes pixels reports the written area to the listener.
#include "raster/Raster.h"

#include <algorithm>
#include <cstddef>

namespace desk {

namespace {

// Both ends are converted to int before the subtraction. A reversed rectangle gives a negative
// extent, so 10 to 4 yields -6, and the blit functions receive that sign.
int Extent(Integer from, Integer to) { return static_cast<int>(to) - static_cast<int>(from); }

}  // namespace

// An absent listener and an empty area are both ignored here, so the drawing methods pass on their
// area without testing it first.
void TCanvas::Changed(const TRect& area) {
    if (listener_ && !IsRectEmpty(area)) listener_->CanvasChanged(area);
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic) { graphic.DrawOn(*this, x, y); }

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& bitmap) {
    Changed(StretchBlt(*owner_, dest.left, dest.top, Extent(dest.left, dest.right), Extent(dest.top, dest.bottom),
                       bitmap, 0, 0, bitmap.Width(), bitmap.Height(), CopyMode));
}

// CopyMode has no part in this call, unlike in StretchDraw and CopyRect.
void TCanvas::SpriteDraw(const TRect& dest, const TBitmap& mask, const TBitmap& image) {
    Changed(SpriteBlt(*owner_, dest.left, dest.top, Extent(dest.left, dest.right), Extent(dest.top, dest.bottom), mask,
                      image));
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& src, const TRect& source) {
    Changed(StretchBlt(*owner_, dest.left, dest.top, Extent(dest.left, dest.right), Extent(dest.top, dest.bottom),
                       src.Bitmap(), source.left, source.top, Extent(source.left, source.right),
                       Extent(source.top, source.bottom), CopyMode));
}

void TCanvas::BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& source, TColor color) {
    // The key is matched against source pixels and the brush is written to the destination, so
    // each is converted to its own bitmap's format. The colour 0x0000FF is 0xFF0000 in a pf32bit
    // bitmap but 0xF800 in a 16-bit one.
    const std::uint32_t key = NearestPixel(bitmap.PixelFormat(), ColorToRGB(color));
    const std::uint32_t brush = NearestPixel(owner_->PixelFormat(), ColorToRGB(Brush.Color));
    Changed(detail::BrushBlt(*owner_, dest.left, dest.top, Extent(dest.left, dest.right), Extent(dest.top, dest.bottom),
                             bitmap, source.left, source.top, Extent(source.left, source.right),
                             Extent(source.top, source.bottom), key, brush));
}

void TCanvas::FillRect(const TRect& rect) {
    // The colour is resolved before clipping, so an out-of-range Brush.Color throws even when the
    // rectangle misses the bitmap.
    const std::uint32_t value = NearestPixel(owner_->PixelFormat(), ColorToRGB(Brush.Color));
    const TRect n = NormalisedRect(rect);
    // Right and bottom are exclusive. On a bitmap 8 pixels wide, a rectangle from -5 to 10 is cut
    // to columns 0 to 7.
    const int left = std::max(0, static_cast<int>(n.left));
    const int right = std::min(owner_->Width(), static_cast<int>(n.right));
    const int top = std::max(0, static_cast<int>(n.top));
    const int bottom = std::min(owner_->Height(), static_cast<int>(n.bottom));
    if (left >= right || top >= bottom) return;
    const TBitmap::TPixelWrite write = owner_->WritePixels();
    for (int y = top; y < bottom; ++y) {
        if (owner_->PixelFormat() == TPixelFormat::pf32bit) {
            // Rows follow each other without padding, so the stride is Width() pixels in both
            // formats. The ptrdiff_t factor makes the offset a pointer-sized product.
            auto* row = reinterpret_cast<std::uint32_t*>(write.Bits()) + std::ptrdiff_t{y} * owner_->Width();
            std::fill(row + left, row + right, value);
        } else {
            auto* row = reinterpret_cast<std::uint16_t*>(write.Bits()) + std::ptrdiff_t{y} * owner_->Width();
            std::fill(row + left, row + right, static_cast<std::uint16_t>(value));
        }
    }
    // The listener gets the clipped, normalised area, not the rectangle the caller passed.
    Changed(TRect{static_cast<Integer>(left), static_cast<Integer>(top), static_cast<Integer>(right),
                  static_cast<Integer>(bottom)});
}

TColor TCanvas::Pixel(int x, int y) const {
    // PixelToRGB fills only the low 24 bits, so -1 cannot be mistaken for a pixel's colour.
    if (x < 0 || y < 0 || x >= owner_->Width() || y >= owner_->Height()) return -1;
    return PixelToRGB(owner_->PixelFormat(), owner_->RawPixelUnchecked(x, y));
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    // As in FillRect, a bad colour throws before the position is looked at; a position outside the
    // bitmap is then ignored.
    const std::uint32_t value = NearestPixel(owner_->PixelFormat(), ColorToRGB(color));
    if (x < 0 || y < 0 || x >= owner_->Width() || y >= owner_->Height()) return;
    owner_->SetRawPixelUnchecked(x, y, value);
    Changed(TRect{static_cast<Integer>(x), static_cast<Integer>(y), static_cast<Integer>(x + 1),
                  static_cast<Integer>(y + 1)});
}

}  // namespace desk
