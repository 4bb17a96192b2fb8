// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// What a program may not do to the kit's fields, one case per MISUSE value:
// each case must fail to compile with the message the test expects
// (tests/kit/CMakeLists.txt). MISUSE 0 is the same program using the write
// methods and reading every field, which must compile.
#include "zyn/ZynSpBg.h"
#include "zyn/ZynSprt.h"

void Program(zyn::TZynSprite& sprite, zyn::TZynSpriteBgr& stage) {
#if MISUSE == 0
    sprite.SetSprScaleX(2.0);
    sprite.SprHideAfter = true;
    sprite.SprRadiusX = 4;
    stage.BgrRunning = false;
    const double scale = sprite.SprScaleX;
    const desk::Integer x = sprite.SprPos->x;
    const bool ready = stage.BgrBuffersReady && sprite.SprOnStage;
    const int width = sprite.SprSpriteBitmap->Width() + stage.BgrSprites[1]->SprIndex;
    (void)scale, (void)x, (void)ready, (void)width;
#elif MISUSE == 1
    sprite.SprScaleX = 2.0;  // around SetSprScaleX
#elif MISUSE == 2
    sprite.SprTrColor = 0x00FF00FF;  // around SetSprTrColor
#elif MISUSE == 3
    sprite.SprIndex = 3;  // the stage's numbering
#elif MISUSE == 4
    stage.BgrSpriteCount = 0;  // the stage's list
#elif MISUSE == 5
    stage.BgrSprites[1] = &sprite;  // the stage's list
#elif MISUSE == 6
    sprite.SprSpriteBitmap->SetWidth(5);  // around SetSprSpriteBitmap
#elif MISUSE == 7
    sprite.SprScaleX = stage.BgrSprites[1]->SprScaleX;  // a copy is an assignment too
#endif
}
