// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The areas a stage still has to repaint after sprites went away: the
// picture of a sprite destroyed, released or taken off the list is restored
// in the work buffer (goneErase_) and presented (gonePresent_), within a frame
// by that frame, otherwise by the next one or at once when no frame follows.
// The same bookkeeping keeps the refresh areas of a frame an error ended, and
// redraws the sprites drawn before the list changed under the advance walk.
#include "zyn/ZynSpBg.h"

#include <algorithm>
#include <exception>

namespace zyn {

using desk::TRect;

namespace {

/// Adds the pixels of r to the area `into` (a normalised rectangle).
void AddArea(TRect& into, const TRect& r) {
    const TRect n = desk::NormalisedRect(r);
    if (desk::IsRectEmpty(n)) return;
    if (!TZynSpriteBgr::RectNonZero(into)) {
        into = n;
        return;
    }
    desk::UnionRect(into, into, n);
}

}  // namespace

void TZynSpriteBgr::ForgetPicture(const TZynSprite& Sprite) {
    if (Sprite.SprDrawn)
        AddArea(goneErase_, Sprite.drawnRect_);
    else if (Sprite.SprOnStage)
        AddArea(gonePresent_, Sprite.drawnRect_);
    // Within a frame the sprite will not present its own refresh areas: its
    // former place, already restored, and where it was drawn.
    if (BgrInFrame) {
        AddArea(gonePresent_, Sprite.SprOldRect);
        AddArea(gonePresent_, Sprite.SprNewRect);
    }
}

void TZynSpriteBgr::KeepPendingAreas() {
    // Sprites advanced before the error have new rectangles that were never
    // presented, and the next frame overwrites them; the user must not keep
    // seeing their old pictures.
    const int count = std::min<int>(BgrSpriteCount, MaxSprites);
    for (int i = 1; i <= count; ++i) {
        if (const TZynSprite* sprite = BgrSprites[i]) {
            AddArea(gonePresent_, sprite->SprOldRect);
            AddArea(gonePresent_, sprite->SprNewRect);
        }
    }
}

void TZynSpriteBgr::RedrawListed() {
    redrawListed_ = false;
    for (int i = 1; i <= std::min<int>(BgrSpriteCount, MaxSprites); ++i) {
        TZynSprite* sprite = BgrSprites[i];
        if (!sprite) continue;
        if (sprite->SprDrawn) {
            // Drawn again at its current place: new pictures may have moved it.
            AddArea(goneErase_, sprite->drawnRect_);
            sprite->drawnRect_ = sprite->SprDrawRect;
            AddArea(goneErase_, sprite->drawnRect_);
        } else if (sprite->SprOnStage) {
            // Erased, but its turn had passed when it came to this place.
            AddArea(gonePresent_, sprite->drawnRect_);
            sprite->SprOldRect = sprite->drawnRect_;
            sprite->SprNewRect = TRect{};
            sprite->SprOnStage = false;
        }
    }
}

void TZynSpriteBgr::PicturesChanged() {
    if (advancing_) redrawListed_ = true;
}

void TZynSpriteBgr::MendGoneArea() {
    if (!RectNonZero(goneErase_)) return;
    const int count = std::min<int>(BgrSpriteCount, MaxSprites);
    const auto drawnInto = [this](const TZynSprite* sprite, const TRect& area) {
        TRect common;
        return sprite && sprite->SprDrawn && sprite->SprBgr == this &&
               desk::IntersectRect(common, desk::NormalisedRect(sprite->drawnRect_), area);
    };
    // Grown until no sprite drawn into it reaches beyond it, the area is
    // rebuilt exactly by redrawing those sprites over the background.
    TRect area = goneErase_;
    goneErase_ = {};
    for (bool grown = true; grown;) {
        grown = false;
        for (int i = 1; i <= count; ++i) {
            const TZynSprite* sprite = BgrSprites[i];
            if (!drawnInto(sprite, area)) continue;
            TRect both;
            desk::UnionRect(both, area, desk::NormalisedRect(sprite->drawnRect_));
            if (both == area) continue;
            area = both;
            grown = true;
        }
    }
    EraseRect(area);
    for (int i = 1; i <= count; ++i) {
        const TZynSprite* sprite = BgrSprites[i];
        if (drawnInto(sprite, area)) BlitSprite(sprite->drawnRect_, sprite->SprMask.get(), sprite->SprImage.get());
    }
    AddArea(gonePresent_, area);
}

void TZynSpriteBgr::FlushGoneAreaQuietly() {
    try {
        FlushGoneArea();
    } catch (const std::exception&) {
        // The visible picture cannot be drawn on; frames could not either.
    }
}

void TZynSpriteBgr::RestoreGoneArea() {
    if (!RectNonZero(goneErase_)) return;
    EraseRect(goneErase_);
    AddArea(gonePresent_, goneErase_);
    goneErase_ = {};
}

void TZynSpriteBgr::PresentGoneArea() {
    if (!RectNonZero(gonePresent_)) return;
    const TRect area = gonePresent_;
    gonePresent_ = {};
    PresentRects({area, {}});
}

void TZynSpriteBgr::FlushGoneArea() {
    if (!BgrBuffersReady) {
        goneErase_ = gonePresent_ = {};
        return;
    }
    RestoreGoneArea();
    PresentGoneArea();
}

}  // namespace zyn
