// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The checks made after every frame by the kit's tests, the fuzz target for
// the kit and the ORBIX3 soak: the stage's list is consistent, and the visible
// picture equals the full recomposite of the scene (the one frame check).
// Free of any test framework; a check answers with an empty text when it
// holds, else with what is wrong.
#pragma once

#include "zyn/ZynSpBg.h"

#include "desk/Graphics.h"

#include <string>

namespace zyncheck {

/// Every listed position 1..BgrSpriteCount holds a sprite bound to this stage
/// whose SprIndex equals the position, and the count is at most 100.
[[nodiscard]] std::string ListFault(const zyn::TZynSpriteBgr& stage);

/// Recomposites a stage into a scratch bitmap kept between calls, so that a
/// check per frame allocates nothing once the scratch has its size.
class TRecomposite {
public:
    /// The full recomposite: the background copy with every listed sprite
    /// that is on the stage drawn through its mask (AND) and image (OR) at its
    /// SprDrawRect, in list order. The stage must have a background copy; the
    /// result lives until the next call.
    [[nodiscard]] const desk::TBitmap& Draw(const zyn::TZynSpriteBgr& stage);
    /// The visible picture against the background copy with every listed
    /// sprite that is on the stage drawn through its mask (AND) and image (OR)
    /// at its SprDrawRect, in list order. Empty when every pixel agrees.
    [[nodiscard]] std::string PictureFault(zyn::TZynSpriteBgr& stage);

private:
    desk::TBitmap scratch_;
};

}  // namespace zyncheck
