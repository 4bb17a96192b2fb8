// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Which fields a program may write: the published values with a write method
// and the kit's own state are read-only outside the kit, the values a
// program sets are plain fields. (tests/kit/misuse/ shows the compiler's
// messages for the misuse.)
#include "KitSupport.h"

#include <type_traits>
#include <utility>

namespace kittest {
namespace {

using zyn::TZynSprite;
using zyn::TZynSpriteBgr;

template <class Field>
constexpr bool Assignable = std::is_assignable_v<Field, const std::remove_cvref_t<Field>&> ||
                            std::is_assignable_v<Field, typename std::remove_cvref_t<Field>::ValueType>;
template <class Field>
constexpr bool PlainAssignable = std::is_assignable_v<Field, std::remove_cvref_t<Field>>;

#define SPR(field) decltype((std::declval<TZynSprite&>().field))
#define BGR(field) decltype((std::declval<TZynSpriteBgr&>().field))

// Published with a write method: SetSprSpriteBitmap, SetSprTrColor,
// SetSprScaleX/Y, SetSprRefX/Y.
static_assert(!Assignable<SPR(SprSpriteBitmap)> && !Assignable<SPR(SprTrColor)> && !Assignable<SPR(SprScaleX)> &&
              !Assignable<SPR(SprScaleY)> && !Assignable<SPR(SprRefX)> && !Assignable<SPR(SprRefY)>);
// The sprite's own state.
static_assert(!Assignable<SPR(SprBgr)> && !Assignable<SPR(SprBgrKnown)> && !Assignable<SPR(SprImage)> &&
              !Assignable<SPR(SprMask)> && !Assignable<SPR(SprImagesReady)> && !Assignable<SPR(SprReady)> &&
              !Assignable<SPR(SprOnStage)> && !Assignable<SPR(SprDrawn)> && !Assignable<SPR(SprShowing)> &&
              !Assignable<SPR(SprRestacked)> && !Assignable<SPR(SprMoving)> && !Assignable<SPR(SprDragging)> &&
              !Assignable<SPR(SprOnPath)> && !Assignable<SPR(SprStartPt)> && !Assignable<SPR(SprEndPt)> &&
              !Assignable<SPR(SprPos)> && !Assignable<SPR(SprMoved)> && !Assignable<SPR(SprDrawRect)> &&
              !Assignable<SPR(SprOldRect)> && !Assignable<SPR(SprNewRect)> && !Assignable<SPR(SprDuration)> &&
              !Assignable<SPR(SprElapsed)> && !Assignable<SPR(SprStartTime)> && !Assignable<SPR(SprLastTime)> &&
              !Assignable<SPR(SprDelta)> && !Assignable<SPR(SprIndex)> && !Assignable<SPR(SprGeometryChanged)>);
// What a program sets.
static_assert(PlainAssignable<SPR(SprHideAfter)> && PlainAssignable<SPR(SprPathFunc)> &&
              PlainAssignable<SPR(SprDragable)> && PlainAssignable<SPR(SprColliding)> &&
              PlainAssignable<SPR(SprCollStop)> && PlainAssignable<SPR(SprRadiusX)> &&
              PlainAssignable<SPR(SprRadiusY)> && PlainAssignable<SPR(SprGuessBgr)> &&
              PlainAssignable<SPR(SprOnCollision)> && PlainAssignable<SPR(SprOnBorder)> &&
              PlainAssignable<SPR(SprOnNoCollision)>);

// The stage's own state, and its list.
static_assert(!Assignable<BGR(BgrSavedIdle)> && !Assignable<BGR(BgrBuffersReady)> && !Assignable<BGR(BgrBackBitmap)> &&
              !Assignable<BGR(BgrWorkBitmap)> && !Assignable<BGR(BgrBusy)> && !Assignable<BGR(BgrFrameCount)> &&
              !Assignable<BGR(BgrRateStart)> && !Assignable<BGR(BgrFramesPerSec)> && !Assignable<BGR(BgrSpriteCount)> &&
              !Assignable<BGR(BgrSwapTemp)> && !Assignable<BGR(BgrPickedSprite)> && !Assignable<BGR(BgrLastPicked)> &&
              !Assignable<BGR(BgrPickedIndex)> && !Assignable<BGR(BgrLastPickedIndex)> &&
              !Assignable<BGR(BgrGrabOffset)> && !Assignable<BGR(BgrPicking)> && !Assignable<BGR(BgrDragSprite)> &&
              !Assignable<BGR(BgrDragIndex)> && !Assignable<BGR(BgrDragging)> && !Assignable<BGR(BgrInFrame)>);
static_assert(!PlainAssignable<BGR(BgrSprites)> &&
              !std::is_assignable_v<decltype(std::declval<TZynSpriteBgr&>().BgrSprites[1]), TZynSprite*>);
// What a program sets.
static_assert(PlainAssignable<BGR(BgrRunning)> && PlainAssignable<BGR(BgrRespondToMouse)> &&
              PlainAssignable<BGR(BgrSearchSprts)> && PlainAssignable<BGR(BgrOnReady)>);

#undef SPR
#undef BGR

class ReadOnlyTest : public KitTest {};

// Reading stays what it was: conversions, comparisons, members through ->,
// the pointee of a pointer, the owned bitmaps as const.
TEST_F(ReadOnlyTest, FieldsReadAsTheirValues) {
    TFormData data;
    data.Stage(200, 200).Sprite("S", Figure(32, 32));
    Load(data);
    TZynSprite& s = Spr("S");
    s.SetSprScaleX(2.0);
    s.ShowAt(desk::Point(100, 90));
    Frame();
    const double scale = s.SprScaleX;
    EXPECT_EQ(scale, 2.0);
    EXPECT_TRUE(s.SprScaleX == 2.0 && s.SprScaleX > 1.5);
    EXPECT_EQ(s.SprPos->x, 100);
    EXPECT_EQ(desk::TPoint(s.SprPos), desk::Point(100, 90));
    EXPECT_EQ(s.SprBgr->BgrSpriteCount, 1);
    EXPECT_EQ(Stage().BgrSprites[s.SprIndex], &s);
    EXPECT_TRUE(s.SprOnStage);
    ASSERT_TRUE(s.SprImage);
    const desk::TBitmap* image = s.SprImage.get();
    EXPECT_EQ(image->Width(), 32);
    EXPECT_EQ(s.SprMask->Height(), 32);
    EXPECT_FALSE(Stage().BgrSwapTemp == nullptr && Stage().BgrWorkBitmap == nullptr);
}

}  // namespace
}  // namespace kittest
