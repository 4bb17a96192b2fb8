// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
/// \file
/// \ingroup desk_core
/// Colours and pixel formats.
///
/// A colour is an RGB value or names a system or palette colour; a pixel format
/// says how a bitmap stores the display colour nearest to it.
#pragma once

#include "desk/Cxx20.h"
#if ZYNSPRITE_CXX20

#include <cstdint>
#include "desk/Export.h"

namespace desk {

/// \addtogroup desk_core
/// @{

// ---------------------------------------------------------------------------
// Colours

/// Colour value: 0x00BBGGRR for RGB colours (0 is black); -1 .. -21 name the
/// system colours, resolved to their current RGB value where they are used;
/// 0x01000000 + i names entry i of the system palette and 0x02BBGGRR a
/// palette-relative RGB value. Valid range -21 .. 0x02FFFFFF.
using TColor = std::int32_t;

inline constexpr TColor clBlack = 0x000000;    ///< black, an RGB colour
inline constexpr TColor clMaroon = 0x000080;   ///< maroon, an RGB colour
inline constexpr TColor clGreen = 0x008000;    ///< green, an RGB colour
inline constexpr TColor clOlive = 0x008080;    ///< olive, an RGB colour
inline constexpr TColor clNavy = 0x800000;     ///< navy, an RGB colour
inline constexpr TColor clPurple = 0x800080;   ///< purple, an RGB colour
inline constexpr TColor clTeal = 0x808000;     ///< teal, an RGB colour
inline constexpr TColor clGray = 0x808080;     ///< grey, an RGB colour
inline constexpr TColor clSilver = 0xC0C0C0;   ///< silver, an RGB colour
inline constexpr TColor clRed = 0x0000FF;      ///< red, an RGB colour
inline constexpr TColor clLime = 0x00FF00;     ///< lime, an RGB colour
inline constexpr TColor clYellow = 0x00FFFF;   ///< yellow, an RGB colour
inline constexpr TColor clBlue = 0xFF0000;     ///< blue, an RGB colour
inline constexpr TColor clFuchsia = 0xFF00FF;  ///< fuchsia (magenta), an RGB colour
inline constexpr TColor clAqua = 0xFFFF00;     ///< aqua (cyan), an RGB colour
inline constexpr TColor clWhite = 0xFFFFFF;    ///< white, an RGB colour

// The 21 system colours, in the order of the desktop's colour indices.
inline constexpr TColor clScrollBar = -1;             ///< system colour: scroll bar
inline constexpr TColor clBackground = -2;            ///< system colour: desktop background
inline constexpr TColor clActiveCaption = -3;         ///< system colour: active window caption
inline constexpr TColor clInactiveCaption = -4;       ///< system colour: inactive window caption
inline constexpr TColor clMenu = -5;                  ///< system colour: menu background
inline constexpr TColor clWindow = -6;                ///< system colour: window background
inline constexpr TColor clWindowFrame = -7;           ///< system colour: window frame
inline constexpr TColor clMenuText = -8;              ///< system colour: menu text
inline constexpr TColor clWindowText = -9;            ///< system colour: window text
inline constexpr TColor clCaptionText = -10;          ///< system colour: caption text
inline constexpr TColor clActiveBorder = -11;         ///< system colour: active window border
inline constexpr TColor clInactiveBorder = -12;       ///< system colour: inactive window border
inline constexpr TColor clAppWorkSpace = -13;         ///< system colour: application work space
inline constexpr TColor clHighlight = -14;            ///< system colour: selection background
inline constexpr TColor clHighlightText = -15;        ///< system colour: selection text
inline constexpr TColor clBtnFace = -16;              ///< system colour: button face
inline constexpr TColor clBtnShadow = -17;            ///< system colour: button shadow
inline constexpr TColor clGrayText = -18;             ///< system colour: grey (disabled) text
inline constexpr TColor clBtnText = -19;              ///< system colour: button text
inline constexpr TColor clInactiveCaptionText = -20;  ///< system colour: inactive caption text
inline constexpr TColor clBtnHighlight = -21;         ///< system colour: button highlight

inline constexpr TColor clMinColor = -21;         ///< the lowest valid colour value (the last system colour)
inline constexpr TColor clMaxColor = 0x02FFFFFF;  ///< the highest valid colour value (palette-relative RGB)

/// "Range check error" unless c lies in clMinColor .. clMaxColor.
ZYN_DESK_API void CheckColor(TColor c);
/// The RGB value (0x00BBGGRR) of c, system and palette colours resolved.
/// "Range check error" for a value outside the colour range.
[[nodiscard]] ZYN_DESK_API TColor ColorToRGB(TColor c);
/// Current RGB value of system colour `index` (0 .. 20, i.e. -1 - clXxx).
[[nodiscard]] ZYN_DESK_API TColor GetSysColor(int index);
/// Puts every system colour back to its classic default.
ZYN_DESK_API void ResetSysColors();

// ---------------------------------------------------------------------------
// Pixel formats

/// How a bitmap stores a pixel.
enum class TPixelFormat : std::uint8_t {
    pf32bit,  ///< 0x00RRGGBB in a 32-bit word; the top byte is always 0
    pf16bit,  ///< 5-6-5 RGB in a 16-bit word
};

/// Format of the display; new bitmaps take it. 32-bit unless changed.
[[nodiscard]] ZYN_DESK_API TPixelFormat DisplayFormat();

/// Bytes per pixel of a format.
[[nodiscard]] constexpr int BytesPerPixel(TPixelFormat f) { return f == TPixelFormat::pf32bit ? 4 : 2; }
/// The stored value of the display colour nearest to RGB colour `rgb`
/// (0x00BBGGRR) in format f. All bits set is white, 0 is black.
[[nodiscard]] ZYN_DESK_API std::uint32_t NearestPixel(TPixelFormat f, TColor rgb);
/// The RGB colour (0x00BBGGRR) of stored value `pixel` in format f.
[[nodiscard]] ZYN_DESK_API TColor PixelToRGB(TPixelFormat f, std::uint32_t pixel);
/// The stored value with every bit of the format set (white).
[[nodiscard]] constexpr std::uint32_t AllBits(TPixelFormat f) {
    return f == TPixelFormat::pf32bit ? 0x00FFFFFFu : 0xFFFFu;
}

/// @}

}  // namespace desk

#endif  // ZYNSPRITE_CXX20
