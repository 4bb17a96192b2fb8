// Colours, bitmaps, canvases and pictures.
//
// A bitmap stores its pixels in the display's pixel format, a plain top-down
// array without row padding. The canvas combines pixels with the four raster
// operations of the desktop (SRCCOPY, SRCINVERT, SRCAND, SRCPAINT), exactly
// per pixel in the stored format. Stretching drops or repeats whole pixels:
// destination column i of a copy DW wide from a source SW wide samples source
// column floor((i + 0.5) * SW / DW) (rows likewise); a destination extent whose
// sign differs from the source's mirrors that axis. Everything is clipped to
// both surfaces in one place before a kernel runs: nothing outside a surface is
// read or written.
#pragma once

#include "desk/Types.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace desk {

// ---------------------------------------------------------------------------
// Colours

/// Colour value: 0x00BBGGRR for RGB colours (0 is black); -1 .. -21 name the
/// system colours, resolved to their current RGB value where they are used;
/// 0x01000000 + i names entry i of the system palette and 0x02BBGGRR a
/// palette-relative RGB value. Valid range -21 .. 0x02FFFFFF.
using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;

// The 21 system colours, in the order of the desktop's colour indices.
inline constexpr TColor clScrollBar = -1;
inline constexpr TColor clBackground = -2;
inline constexpr TColor clActiveCaption = -3;
inline constexpr TColor clInactiveCaption = -4;
inline constexpr TColor clMenu = -5;
inline constexpr TColor clWindow = -6;
inline constexpr TColor clWindowFrame = -7;
inline constexpr TColor clMenuText = -8;
inline constexpr TColor clWindowText = -9;
inline constexpr TColor clCaptionText = -10;
inline constexpr TColor clActiveBorder = -11;
inline constexpr TColor clInactiveBorder = -12;
inline constexpr TColor clAppWorkSpace = -13;
inline constexpr TColor clHighlight = -14;
inline constexpr TColor clHighlightText = -15;
inline constexpr TColor clBtnFace = -16;
inline constexpr TColor clBtnShadow = -17;
inline constexpr TColor clGrayText = -18;
inline constexpr TColor clBtnText = -19;
inline constexpr TColor clInactiveCaptionText = -20;
inline constexpr TColor clBtnHighlight = -21;

inline constexpr TColor clMinColor = -21;
inline constexpr TColor clMaxColor = 0x02FFFFFF;

/// "Range check error" unless c lies in clMinColor .. clMaxColor.
void CheckColor(TColor c);
/// The RGB value (0x00BBGGRR) of c, system and palette colours resolved.
/// "Range check error" for a value outside the colour range.
[[nodiscard]] TColor ColorToRGB(TColor c);
/// Current RGB value of system colour `index` (0 .. 20, i.e. -1 - clXxx).
[[nodiscard]] TColor GetSysColor(int index);
/// Changes a system colour (the desktop's theme; tests use it too).
void SetSysColor(int index, TColor rgb);
/// Puts every system colour back to its classic default.
void ResetSysColors();

// ---------------------------------------------------------------------------
// Pixel formats

enum class TPixelFormat : std::uint8_t {
    pf32bit,  ///< 0x00RRGGBB in a 32-bit word; the top byte is always 0
    pf16bit,  ///< 5-6-5 RGB in a 16-bit word
};

/// Format of the display; new bitmaps take it. 32-bit unless changed.
[[nodiscard]] TPixelFormat DisplayFormat();
/// Changes the display format for bitmaps created from now on (tests use the
/// 16-bit format to prove that colour matching is exact where storage is lossy).
void SetDisplayFormat(TPixelFormat format);

/// Bytes per pixel of a format.
[[nodiscard]] constexpr int BytesPerPixel(TPixelFormat f) { return f == TPixelFormat::pf32bit ? 4 : 2; }
/// The stored value of the display colour nearest to RGB colour `rgb`
/// (0x00BBGGRR) in format f. All bits set is white, 0 is black.
[[nodiscard]] std::uint32_t NearestPixel(TPixelFormat f, TColor rgb);
/// The RGB colour (0x00BBGGRR) of stored value `pixel` in format f.
[[nodiscard]] TColor PixelToRGB(TPixelFormat f, std::uint32_t pixel);
/// The stored value with every bit of the format set (white).
[[nodiscard]] constexpr std::uint32_t AllBits(TPixelFormat f) { return f == TPixelFormat::pf32bit ? 0x00FFFFFFu : 0xFFFFu; }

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
}  // namespace detail

/// Notified when a canvas has changed pixels of its surface (the image
/// control uses it to ask the host for a repaint of that area).
class ICanvasListener {
public:
    virtual void CanvasChanged(const TRect& area) = 0;

protected:
    ~ICanvasListener() = default;
};

// ---------------------------------------------------------------------------
// Graphics

/// Something a picture can hold: a bitmap, or another kind of graphic.
class TGraphic {
public:
    virtual ~TGraphic() = default;
    [[nodiscard]] virtual int Width() const = 0;
    [[nodiscard]] virtual int Height() const = 0;
    [[nodiscard]] virtual bool Empty() const = 0;
    /// Draws the graphic unscaled at (x, y) of the canvas with its copy mode.
    virtual void DrawOn(TCanvas& canvas, int x, int y) const = 0;
    [[nodiscard]] virtual std::unique_ptr<TGraphic> Clone() const = 0;
};

/// The solid brush of a canvas.
struct TBrush {
    TColor Color = clWhite;
};

/// Drawing surface of a bitmap.
class TCanvas {
public:
    explicit TCanvas(TBitmap& owner) : owner_(&owner) {}
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    /// Raster operation that later copies onto this canvas use. SRCCOPY on a
    /// new canvas.
    TCopyMode CopyMode = SRCCOPY;
    TBrush Brush;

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

    [[nodiscard]] TBitmap& Bitmap() const { return *owner_; }
    /// Who is told about changed pixels (one listener; null for none).
    void SetListener(ICanvasListener* l) { listener_ = l; }

private:
    friend class TBitmap;
    void Changed(const TRect& area);
    TBitmap* owner_;
    ICanvasListener* listener_ = nullptr;
};

/// A bitmap in a pixel format, white with all bits set when new.
class TBitmap final : public TGraphic {
public:
    TBitmap();                                          ///< empty, display format
    TBitmap(int width, int height);                     ///< white, display format
    TBitmap(int width, int height, TPixelFormat format);
    TBitmap(const TBitmap& other);                      ///< same pixels and format
    TBitmap& operator=(const TBitmap&) = delete;
    ~TBitmap() override;

    [[nodiscard]] int Width() const override { return width_; }
    [[nodiscard]] int Height() const override { return height_; }
    [[nodiscard]] bool Empty() const override { return width_ == 0 || height_ == 0; }
    /// Resizing keeps the overlapping content and fills the new area with the
    /// canvas's brush colour. "Range check error" for a negative or too large size.
    void SetWidth(int width);
    void SetHeight(int height);
    void SetSize(int width, int height);

    [[nodiscard]] TPixelFormat PixelFormat() const { return format_; }
    /// Converts the pixels to another format (nearest colours).
    void SetPixelFormat(TPixelFormat format);
    [[nodiscard]] TCanvas& Canvas() { return canvas_; }
    [[nodiscard]] const TCanvas& Canvas() const { return canvas_; }

    /// Raw pixels: Height rows of Width pixels, no padding, 4 or 2 bytes each.
    /// Read only: pixels are written through a TPixelWrite (WritePixels).
    [[nodiscard]] const std::byte* Bits() const { return pixels_.data(); }
    [[nodiscard]] int Stride() const { return width_ * BytesPerPixel(format_); }

    /// Write access to the raw pixels while it lives (a named object: its
    /// pointer is not available from a temporary). Opening and closing it each
    /// count as a write, and while one is open nothing the raster core derived
    /// from the pixels earlier (the sprite run index) is used. So whatever is
    /// written through it, before or after a blit, is what the next blit draws.
    class TPixelWrite {
    public:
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
    [[nodiscard]] TPixelWrite WritePixels() { return TPixelWrite(*this); }

    /// The write generation: changes with every write to the pixels, the size
    /// or the format (and with the opening and closing of a TPixelWrite).
    [[nodiscard]] std::uint64_t Generation() const { return generation_; }
    /// Whether a TPixelWrite of this bitmap is open.
    [[nodiscard]] bool Writing() const { return openWrites_ > 0; }
    /// Stored value at (x, y), no range check.
    [[nodiscard]] std::uint32_t RawPixel(int x, int y) const;
    void SetRawPixel(int x, int y, std::uint32_t value);

    /// Decodes a PNG or BMP file image (1, 4, 8, 24 or 32 bits, palettes
    /// included) into this bitmap, in the display format (nearest colours).
    /// EInvalidGraphic naming the problem for a damaged, truncated, empty or
    /// unsupported file, or one larger than 32767 on a side or 2^24 pixels in
    /// all; the bitmap is then unchanged.
    void LoadFromMemory(std::span<const std::uint8_t> data);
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
    std::vector<std::byte> pixels_;
    TCanvas canvas_{*this};
    std::uint64_t generation_ = 0;
    int openWrites_ = 0;
    // What the raster core derived from the pixels (the sprite run index,
    // shared with the partner bitmap); its own cache, valid only for the
    // generations it was built at.
    friend struct detail::TPixelCache;
    std::shared_ptr<const detail::TSpriteRuns> derived_;
};

/// A graphic that is not a bitmap (the desktop's icon); a picture holding one
/// has no drawing surface.
class TIcon final : public TGraphic {
public:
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
class TPicture {
public:
    TPicture() = default;
    TPicture(const TPicture&) = delete;
    TPicture& operator=(const TPicture&) = delete;

    [[nodiscard]] TGraphic* Graphic() const { return graphic_.get(); }
    /// The graphic if it is a bitmap, else null.
    [[nodiscard]] TBitmap* Bitmap() const { return dynamic_cast<TBitmap*>(graphic_.get()); }
    void SetGraphic(std::unique_ptr<TGraphic> g);
    [[nodiscard]] int Width() const { return graphic_ ? graphic_->Width() : 0; }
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

// ---------------------------------------------------------------------------
// The raster core, for tests and benchmarks

/// Stretches rectangle (sx, sy, sw, sh) of src onto (dx, dy, dw, dh) of dst
/// combined by rop; extents may be negative (a sign difference mirrors that
/// axis). Returns the destination area written (normalised, clipped), or
/// (0, 0, 0, 0). Any ternary raster-operation code works; codes that use a
/// pattern take dst's brush colour as it. src may be dst itself (the source is
/// then read as it was before the copy). Bitmaps of different pixel formats
/// are converted through RGB (slow path). "Range check error" for a
/// coordinate or extent beyond +-2^24.
TRect StretchBlt(TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& src, int sx, int sy,
                 int sw, int sh, TCopyMode rop);

/// Draws a sprite: dst := (dst AND mask) OR image over (dx, dy, dw, dh), both
/// bitmaps stretched whole onto it (a negative extent mirrors that axis). The
/// same pixels and result as StretchBlt from mask with SRCAND followed by
/// StretchBlt from image with SRCPAINT (the union of the two areas), in one
/// pass when mask and image have the same size and dst's format.
TRect SpriteBlt(TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& mask, const TBitmap& image);

/// Indexes a sprite's opaque runs (and keeps a packed copy of the image's
/// opaque pixels), so that SpriteBlt with this pair copies only the image's
/// opaque pixels instead of combining every pixel. True when the
/// pair qualifies: same size and format, every mask pixel black or white, and
/// the image black wherever the mask is white. The index is used only while
/// both bitmaps are at the write generation it was built at and neither has a
/// TPixelWrite open (a resize, a format change, a load, a pixel set or a
/// write access ends it); after that SpriteBlt takes the general path again.
bool IndexSpriteRuns(TBitmap& mask, TBitmap& image);

/// The plain per-pixel reference of StretchBlt: same contract, no fast paths.
TRect StretchBltReference(TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& src, int sx,
                          int sy, int sw, int sh, TCopyMode rop);

}  // namespace desk
