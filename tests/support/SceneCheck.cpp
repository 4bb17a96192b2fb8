// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
#include "SceneCheck.h"

#include <cstring>
#include <sstream>
#include <utility>

namespace zyncheck {

// Checks a stage by its list and by its picture, returning the first fault as text or an empty
// string. ListFault walks the sprite positions from 1, and PictureFault has Draw rebuild the
// scene, then compares the result with what the stage shows. Draw and PictureFault share one
// scratch bitmap, so either call overwrites the picture an earlier Draw returned.
std::string ListFault(const zyn::TZynSpriteBgr& stage) {
    const int count = stage.BgrSpriteCount;
    // Tested before the loop, so that no position above MaxSprites is read.
    if (count > zyn::MaxSprites) return "BgrSpriteCount " + std::to_string(count) + " is above 100";
    for (int i = 1; i <= count; ++i) {
        const zyn::TZynSprite* s = stage.BgrSprites[i];
        const auto at = [i] { return "position " + std::to_string(i); };
        if (!s) return at() + " is empty";
        if (s->SprIndex != i) return "the sprite at " + at() + " has SprIndex " + std::to_string(s->SprIndex);
        if (s->SprBgr != &stage) return "the sprite at " + at() + " is bound to another stage";
    }
    return {};
}

const desk::TBitmap& TRecomposite::Draw(const zyn::TZynSpriteBgr& stage) {
    const desk::TBitmap& back = *stage.BgrBackBitmap;
    if (scratch_.PixelFormat() != back.PixelFormat()) scratch_.SetPixelFormat(back.PixelFormat());
    scratch_.SetSize(back.Width(), back.Height());
    desk::TCanvas& canvas = scratch_.Canvas();
    // The scratch canvas is kept between calls and still has SRCPAINT after a call that drew a
    // sprite; without this reset the background would be ORed onto the old picture.
    canvas.CopyMode = desk::SRCCOPY;
    canvas.Draw(0, 0, back);
    for (int i = 1; i <= stage.BgrSpriteCount; ++i) {
        const zyn::TZynSprite* s = stage.BgrSprites[i];
        if (!s || !s->SprOnStage || !s->SprMask || !s->SprImage) continue;
        // The AND must come before the OR. Where the mask is 0xFF and the image 0x00, a background
        // byte 0x5A stays 0x5A; where the mask is 0x00 and the image 0x30, it is cleared and
        // becomes 0x30.
        canvas.CopyMode = desk::SRCAND;
        canvas.StretchDraw(s->SprDrawRect, *s->SprMask);
        canvas.CopyMode = desk::SRCPAINT;
        canvas.StretchDraw(s->SprDrawRect, *s->SprImage);
    }
    return scratch_;
}

std::string TRecomposite::PictureFault(zyn::TZynSpriteBgr& stage) {
    const desk::TBitmap* back = stage.BgrBackBitmap.get();
    if (!back) return "the stage has no background copy";
    // A stage without a picture gets a blank one at its first copy; until
    // then it shows what its (blank) background copy holds.
    const desk::TBitmap* visible = stage.Picture().Graphic() ? stage.Picture().Bitmap() : back;
    if (!visible) return "the stage shows something other than a bitmap";
    // Besides being a check, this guards the memcmp below, which reads the same number of bytes
    // from both bitmaps.
    if (visible->Width() != back->Width() || visible->Height() != back->Height() ||
        visible->PixelFormat() != back->PixelFormat())
        return "the visible picture and the background copy differ in size or format";

    static_cast<void>(Draw(stage));
    const auto rowBytes = static_cast<std::size_t>(visible->Stride());
    const std::byte* a = visible->Bits();
    const std::byte* b = std::as_const(scratch_).Bits();
    if (std::memcmp(a, b, rowBytes * static_cast<std::size_t>(visible->Height())) == 0) return {};
    // The && reaches wrong++ only for pixels that differ, so one condition counts them all and
    // keeps the first position.
    int wrong = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < visible->Height(); ++y)
        for (int x = 0; x < visible->Width(); ++x)
            if (visible->RawPixelChecked(x, y) != scratch_.RawPixelChecked(x, y) && wrong++ == 0) {
                firstX = x;
                firstY = y;
            }
    std::ostringstream why;
    why << wrong << " pixels differ from the recomposite, the first at (" << firstX << ", " << firstY << "): 0x"
        << std::hex << visible->RawPixelChecked(firstX, firstY) << " instead of 0x"
        << scratch_.RawPixelChecked(firstX, firstY);
    return why.str();
}

}  // namespace zyncheck
