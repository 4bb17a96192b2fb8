// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
/// \file
/// \ingroup desk_core
/// Bitmaps, their canvases and the raster core.
///
/// A bitmap stores its pixels in the display's pixel format, a plain top-down
/// array without row padding. The canvas combines pixels with the four raster
/// operations of the desktop (SRCCOPY, SRCINVERT, SRCAND, SRCPAINT), exactly
/// per pixel in the stored format. Stretching drops or repeats whole pixels:
/// destination column i of a copy DW wide from a source SW wide samples source
/// column floor((i + 0.5) * SW / DW) (rows likewise); a destination extent whose
/// sign differs from the source's mirrors that axis. Everything is clipped to
/// both surfaces in one place before a kernel runs: nothing outside a surface is
/// read or written.
#pragma once

#include "desk/Cxx20.h"
#if ZYNSPRITE_CXX20

#include "desk/Colors.h"
#include "desk/Export.h"
#include "desk/Types.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

namespace desk {

/// \addtogroup desk_core
/// @{

// ---------------------------------------------------------------------------
// Raster operations

/// Raster-operation codes by their desktop names.
using TCopyMode = std::uint32_t;
inline constexpr TCopyMode SRCCOPY = 0x00CC0020;    ///< dst := src
inline constexpr TCopyMode SRCINVERT = 0x00660046;  ///< dst := dst XOR src
inline constexpr TCopyMode SRCAND = 0x008800C6;     ///< dst := dst AND src
inline constexpr TCopyMode SRCPAINT = 0x00EE0086;   ///< dst := dst OR src

class TBitmap;
class TCanvas;

namespace detail {
struct TSpriteRuns;
struct TPixelCache;

// A bitmap's pixel store starts on a cache line (and a 512-bit vector), so
// that a row copied between two bitmaps of one width is aligned alike in both
// wherever the allocator happened to place them.
inline constexpr std::size_t kPixelAlignment = 64;

template <class T>
struct TPixelAllocator {
    using value_type = T;
    TPixelAllocator() = default;
    template <class U>
    explicit(false) TPixelAllocator(const TPixelAllocator<U>&) noexcept {}
    [[nodiscard]] T* allocate(std::size_t n) {
        return static_cast<T*>(::operator new (n * sizeof(T), std::align_val_t{kPixelAlignment}));
    }
    // Unsized: Clang declares the sized forms only with -fsized-deallocation.
    void deallocate(T* p, std::size_t) noexcept { ::operator delete (p, std::align_val_t{kPixelAlignment}); }
    friend bool operator==(const TPixelAllocator&, const TPixelAllocator&) = default;
};

using TPixelStore = std::vector<std::byte, TPixelAllocator<std::byte>>;
}  // namespace detail

/// Notified when a canvas has changed pixels of its surface (the image
/// control uses it to ask the host for a repaint of that area).
class ZYN_DESK_API ICanvasListener {
public:
    /// Pixels of `area` (surface coordinates) changed.
    virtual void CanvasChanged(const TRect& area) = 0;

protected:
    ~ICanvasListener() = default;
};

// ---------------------------------------------------------------------------
// Graphics

/// Something a picture can hold: a bitmap, or another kind of graphic.
class ZYN_DESK_API TGraphic {
public:
    virtual ~TGraphic() = default;
    [[nodiscard]] virtual int Width() const = 0;   ///< width in pixels
    [[nodiscard]] virtual int Height() const = 0;  ///< height in pixels
    [[nodiscard]] virtual bool Empty() const = 0;  ///< no pixels: a width or height of 0
    /// Draws the graphic unscaled at (x, y) of the canvas with its copy mode.
    virtual void DrawOn(TCanvas& canvas, int x, int y) const = 0;
    /// A copy of the graphic.
    [[nodiscard]] virtual std::unique_ptr<TGraphic> Clone() const = 0;
};

/// The solid brush of a canvas.
struct TBrush {
    TColor Color = clWhite;  ///< the colour FillRect and BrushCopy use
};

/// Drawing surface of a bitmap.
class ZYN_DESK_API TCanvas {
public:
    /// The canvas of `owner` (every bitmap has its own).
    explicit TCanvas(TBitmap& owner) : owner_(&owner) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    /// Raster operation that later copies onto this canvas use. SRCCOPY on a
    /// new canvas.
    TCopyMode CopyMode = SRCCOPY;
    TBrush Brush;  ///< the fill colour

    /// Copies the whole graphic unscaled to (x, y), combined by CopyMode (an
    /// icon draws nothing).
    void Draw(int x, int y, const TGraphic& graphic);
    /// Stretches the whole bitmap onto dest, combined by CopyMode. A reversed
    /// destination mirrors that axis; zero width or height draws nothing.
    void StretchDraw(const TRect& dest, const TBitmap& bitmap);
    /// Draws a sprite onto dest in one pass: AND with the whole of mask, then
    /// OR with the whole of image, both stretched (a reversed destination
    /// mirrors that axis). The same pixels as StretchDraw of mask with SRCAND
    /// followed by StretchDraw of image with SRCPAINT; CopyMode is not used.
    void SpriteDraw(const TRect& dest, const TBitmap& mask, const TBitmap& image);
    /// Stretches rectangle source of canvas src onto dest, combined by CopyMode.
    void CopyRect(const TRect& dest, const TCanvas& src, const TRect& source);
    /// Copies rectangle source of bitmap onto dest, then gives every pixel
    /// whose source pixel has colour `color` (compared as the source stores
    /// it) the brush colour. The copy mode is not used.
    void BrushCopy(const TRect& dest, const TBitmap& bitmap, const TRect& source, TColor color);
    /// Fills rect (its normalised pixels) with the brush colour.
    void FillRect(const TRect& rect);

    /// Pixel as an RGB colour; a point outside the surface reads as -1.
    [[nodiscard]] TColor Pixel(int x, int y) const;
    /// Stores the display colour nearest to `color`; outside: ignored.
    void SetPixel(int x, int y, TColor color);

    /// The bitmap this canvas draws on.
    [[nodiscard]] TBitmap& Bitmap() const { return *owner_; }
    /// Who is told about changed pixels (one listener; null for none).
    void SetListener(ICanvasListener* l) { listener_ = l; }

private:
    friend class TBitmap;
    void Changed(const TRect& area);
    TBitmap* owner_;
    ICanvasListener* listener_ = nullptr;
};

/// The largest picture file read from disk: the largest picture the decoders
/// take (2^24 pixels) as a 32-bit BMP (64 MiB), and 1 MiB for headers,
/// palettes and a PNG's chunks and compression overhead.
inline constexpr std::uint64_t kMaxPictureFileBytes = (std::uint64_t{64} << 20) + (std::uint64_t{1} << 20);

/// A bitmap in a pixel format, white with all bits set when new.
class ZYN_DESK_API TBitmap final : public TGraphic {
public:
    TBitmap();                                            ///< empty, display format
    TBitmap(int width, int height);                       ///< white, display format
    TBitmap(int width, int height, TPixelFormat format);  ///< white, in `format`
    TBitmap(const TBitmap& other);                        ///< same pixels and format
    TBitmap& operator=(const TBitmap&) = delete;
    ~TBitmap() override;

    [[nodiscard]] int Width() const override { return width_; }
    [[nodiscard]] int Height() const override { return height_; }
    [[nodiscard]] bool Empty() const override { return width_ == 0 || height_ == 0; }
    /// Resizing keeps the overlapping content and fills the new area with the
    /// canvas's brush colour. "Range check error" for a negative or too large size.
    void SetWidth(int width);
    void SetHeight(int height);           ///< see SetWidth
    void SetSize(int width, int height);  ///< see SetWidth

    /// How the pixels are stored.
    [[nodiscard]] TPixelFormat PixelFormat() const { return format_; }
    /// Converts the pixels to another format (nearest colours).
    void SetPixelFormat(TPixelFormat format);
    /// The drawing surface of the bitmap.
    [[nodiscard]] TCanvas& Canvas() { return canvas_; }
    /// The drawing surface, for reading pixels.
    [[nodiscard]] const TCanvas& Canvas() const { return canvas_; }

    /// Raw pixels: Height rows of Width pixels, no padding, 4 or 2 bytes each,
    /// starting on a 64-byte boundary.
    /// Read only: pixels are written through a TPixelWrite (WritePixels).
    [[nodiscard]] const std::byte* Bits() const { return pixels_.data(); }
    /// Bytes from one row of Bits() to the next.
    [[nodiscard]] int Stride() const { return width_ * BytesPerPixel(format_); }

    /// Write access to the raw pixels while it lives (a named object: its
    /// pointer is not available from a temporary). Opening and closing it each
    /// count as a write, and while one is open nothing the raster core derived
    /// from the pixels earlier (the sprite run index) is used. So whatever is
    /// written through it, before or after a blit, is what the next blit draws.
    class TPixelWrite {
    public:
        /// Opens write access to `bitmap`'s pixels.
        explicit TPixelWrite(TBitmap& bitmap) : bitmap_(bitmap) {
            ++bitmap_.openWrites_;
            bitmap_.Written();
        }
        ~TPixelWrite() {
            --bitmap_.openWrites_;
            bitmap_.Written();
        }
        TPixelWrite(const TPixelWrite&) = delete;
        TPixelWrite& operator=(const TPixelWrite&) = delete;
        /// The pixels, laid out as Bits() describes; valid while this lives.
        [[nodiscard]] std::byte* Bits() const& { return bitmap_.pixels_.data(); }
        std::byte* Bits() const&& = delete;

    private:
        TBitmap& bitmap_;
    };
    /// Write access to the pixels: `auto write = bitmap.WritePixels();`
    [[nodiscard]] TPixelWrite WritePixels() { return TPixelWrite(*this); }

    /// The write generation: changes with every write to the pixels, the size
    /// or the format (and with the opening and closing of a TPixelWrite).
    [[nodiscard]] std::uint64_t Generation() const { return generation_; }
    /// Whether a TPixelWrite of this bitmap is open.
    [[nodiscard]] bool Writing() const { return openWrites_ > 0; }
    /// Stored value at (x, y); "Range check error" (ERangeError) outside the
    /// bitmap.
    [[nodiscard]] std::uint32_t RawPixelChecked(int x, int y) const;
    /// Stores `value` at (x, y); counts as a write. "Range check error"
    /// (ERangeError) outside the bitmap, which then stays unchanged.
    void SetRawPixelChecked(int x, int y, std::uint32_t value);
    /// Stored value at (x, y), which must lie inside the bitmap: no range
    /// check (a debug build asserts it). For loops that have clipped already.
    [[nodiscard]] std::uint32_t RawPixelUnchecked(int x, int y) const;
    /// Stores `value` at (x, y), which must lie inside the bitmap: no range
    /// check (a debug build asserts it); counts as a write.
    void SetRawPixelUnchecked(int x, int y, std::uint32_t value);

    /// Decodes a PNG or BMP file image (1, 4, 8, 24 or 32 bits, palettes
    /// included) into this bitmap, in the display format (nearest colours).
    /// EInvalidGraphic naming the problem for a damaged, truncated, empty or
    /// unsupported file, or one larger than 32767 on a side or 2^24 pixels in
    /// all; the bitmap is then unchanged.
    void LoadFromMemory(std::span<const std::uint8_t> data);
    /// The same from the regular file at `path`, of at most
    /// kMaxPictureFileBytes (opened without blocking: a FIFO, a folder or a
    /// device is refused at once). Exception naming the file and the reason
    /// when it cannot be read.
    void LoadFromFile(const std::string& path);
    /// Encodes the pixels as a 24-bit PNG file image.
    [[nodiscard]] std::vector<std::uint8_t> SaveToPngMemory() const;
    void SaveToFile(const std::string& path) const;  ///< PNG

    void DrawOn(TCanvas& canvas, int x, int y) const override;
    [[nodiscard]] std::unique_ptr<TGraphic> Clone() const override;

private:
    void Resize(int width, int height);
    int width_ = 0;
    int height_ = 0;
    TPixelFormat format_;
    void Written() { ++generation_; }
    detail::TPixelStore pixels_;
    TCanvas canvas_{*this};
    std::uint64_t generation_ = 0;
    int openWrites_ = 0;
    // What the raster core derived from the pixels (the sprite run index,
    // shared with the partner bitmap); its own cache, valid only for the
    // generations it was built at.
    friend struct detail::TPixelCache;
    std::shared_ptr<const detail::TSpriteRuns> derived_;
};

// ---------------------------------------------------------------------------
// The raster core

/// Stretches rectangle (sx, sy, sw, sh) of src onto (dx, dy, dw, dh) of dst
/// combined by rop; extents may be negative (a sign difference mirrors that
/// axis). Returns the destination area written (normalised, clipped), or
/// (0, 0, 0, 0). Any ternary raster-operation code works; codes that use a
/// pattern take dst's brush colour as it. src may be dst itself (the source is
/// then read as it was before the copy). Bitmaps of different pixel formats
/// are converted through RGB (slow path). "Range check error" for a
/// coordinate or extent beyond +-2^24.
ZYN_DESK_API TRect StretchBlt(TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& src, int sx, int sy, int sw,
                              int sh, TCopyMode rop);

/// Draws a sprite: dst := (dst AND mask) OR image over (dx, dy, dw, dh), both
/// bitmaps stretched whole onto it (a negative extent mirrors that axis). The
/// same pixels and result as StretchBlt from mask with SRCAND followed by
/// StretchBlt from image with SRCPAINT (the union of the two areas), in one
/// pass when mask and image have the same size and dst's format.
ZYN_DESK_API TRect SpriteBlt(TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& mask, const TBitmap& image);

/// Indexes a sprite's opaque runs (and keeps a packed copy of the image's
/// opaque pixels), so that SpriteBlt with this pair copies only the image's
/// opaque pixels instead of combining every pixel. True when the
/// pair qualifies: same size and format, every mask pixel black or white, and
/// the image black wherever the mask is white. The index is used only while
/// both bitmaps are at the write generation it was built at and neither has a
/// TPixelWrite open (a resize, a format change, a load, a pixel set or a
/// write access ends it); after that SpriteBlt takes the general path again.
ZYN_DESK_API bool IndexSpriteRuns(TBitmap& mask, TBitmap& image);

/// @}

}  // namespace desk

#endif  // ZYNSPRITE_CXX20
