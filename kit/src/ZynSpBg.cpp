// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The stage of the sprite kit: buffers and sprite list, frame loop,
// compositing, collision pass, mouse picking and dragging. The idle chain is
// in IdleChain.cpp, the areas to repaint after sprites went away in
// VacatedAreas.cpp.
#include "zyn/ZynSpBg.h"

#include "IdleChain.h"

#include "desk/Properties.h"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <string_view>

namespace zyn {

using desk::TBitmap;
using desk::TComponent;
using desk::TPoint;
using desk::TRect;
using desk::Word;

namespace {

/// Clears a flag when the scope ends, also by an error.
class TFlagReset {
public:
    explicit TFlagReset(bool& flag) : flag_(flag) {}
    TFlagReset(const TFlagReset&) = delete;
    TFlagReset& operator=(const TFlagReset&) = delete;
    ~TFlagReset() { flag_ = false; }

private:
    bool& flag_;
};

// The stage's own mouse handlers, bound to one stage.
desk::TMouseEvent DownHandler(TZynSpriteBgr& stage) {
    return [&stage](desk::TObject* Sender, desk::TMouseButton Button, desk::TShiftState Shift, desk::Integer X,
                    desk::Integer Y) { stage.ZynSpriteBgrMouseDown(Sender, Button, Shift, X, Y); };
}
desk::TMouseMoveEvent MoveHandler(TZynSpriteBgr& stage) {
    return [&stage](desk::TObject* Sender, desk::TShiftState Shift, desk::Integer X, desk::Integer Y) {
        stage.ZynSpriteBgrMouseMove(Sender, Shift, X, Y);
    };
}
desk::TMouseEvent UpHandler(TZynSpriteBgr& stage) {
    return [&stage](desk::TObject* Sender, desk::TMouseButton Button, desk::TShiftState Shift, desk::Integer X,
                    desk::Integer Y) { stage.ZynSpriteBgrMouseUp(Sender, Button, Shift, X, Y); };
}

bool HasImage(const TBitmap* b) { return b && !b->Empty(); }

}  // namespace

void TZynSpriteBgr::Restack(TZynSprite* sprite, Word position) {
    if (!sprite) return;
    sprite->SprIndex = position;
    sprite->SprRestacked = true;
}

// ---------------------------------------------------------------------------
// Sprite list

TZynSprite*& TZynSpriteList::Entry(int Position) {
    if (Position < 1 || Position > MaxSprites) throw desk::ERangeError();
    return entries_[static_cast<std::size_t>(Position - 1)];
}

TZynSprite* TZynSpriteList::operator[](int Position) const {
    if (Position < 1 || Position > MaxSprites) throw desk::ERangeError();
    return entries_[static_cast<std::size_t>(Position - 1)];
}

// ---------------------------------------------------------------------------
// Construction

TZynSpriteBgr::TZynSpriteBgr(TComponent* Owner) : desk::TImage(Owner) {
    SetWidth(1);
    SetHeight(1);
    SetAutoSize(true);
    BgrBackBitmap = std::make_unique<TBitmap>();
    BgrWorkBitmap = std::make_unique<TBitmap>();
    BgrBackBitmap.Mutable()->SetWidth(Width());
    BgrBackBitmap.Mutable()->SetHeight(Height());
    BgrWorkBitmap.Mutable()->SetWidth(Width());
    BgrWorkBitmap.Mutable()->SetHeight(Height());
    BgrRunning = true;
    BgrRespondToMouse = true;
    BgrSearchSprts = true;
    OnMouseDown = DownHandler(*this);
    OnMouseMove = MoveHandler(*this);
    OnMouseUp = UpHandler(*this);
    SetControlStyle(ControlStyle() | desk::csOpaque);
    BgrRateStart = desk::Time();
    JoinIdleChain();
}

TZynSpriteBgr::~TZynSpriteBgr() {
    life_.EndLife();
    LeaveIdleChain();
    BgrWorkBitmap = nullptr;
    BgrBackBitmap = nullptr;
    BgrBuffersReady = false;
    // Unbind the listed sprites while both are whole; a sprite bound without
    // being watched learns it from the notification.
    const int count = std::min<int>(BgrSpriteCount, MaxSprites);
    for (int i = 1; i <= count; ++i) {
        TZynSprite* sprite = BgrSprites[i];
        if (!sprite) continue;
        if (sprite->SprBgr == this) sprite->Unbind();
        RemoveFreeNotification(sprite);
    }
    // A sprite the list has let go (CollectSprites) may still be bound here.
    for (const TWatch& watch : watched_) {
        if (watch.Sprite->SprBgr == this) watch.Sprite->Unbind();
        RemoveFreeNotification(watch.Sprite);
    }
}

void TZynSpriteBgr::BuildBuffers() {
    // A ready procedure that erases or presents comes back here before
    // BgrBuffersReady is set; the bitmaps are sized by then.
    if (building_) return;
    building_ = true;
    struct TDone {
        TZynSpriteBgr& stage;
        detail::TLifeWatch alive{stage.life_};
        ~TDone() {
            if (alive) stage.building_ = false;
        }
    } done{*this};
    BgrBackBitmap.Mutable()->SetWidth(Width());
    BgrBackBitmap.Mutable()->SetHeight(Height());
    BgrWorkBitmap.Mutable()->SetWidth(Width());
    BgrWorkBitmap.Mutable()->SetHeight(Height());
    BgrBackBitmap.Mutable()->Canvas().CopyMode = desk::SRCCOPY;
    BgrWorkBitmap.Mutable()->Canvas().CopyMode = desk::SRCCOPY;
    if (const desk::TGraphic* picture = Picture().Graphic()) {
        BgrBackBitmap.Mutable()->Canvas().Draw(0, 0, *picture);
        BgrWorkBitmap.Mutable()->Canvas().Draw(0, 0, *picture);
    }
    CollectSprites(Parent());
    if (BgrRespondToMouse) SetControlStyle(ControlStyle() | desk::csCaptureMouse);
    if (BgrOnReady) BgrOnReady();
    if (done.alive) BgrBuffersReady = true;
}

void TZynSpriteBgr::CollectSprites(TComponent* Container) {
    if (!BgrSearchSprts) return;
    // The new list is found first; the sprites that leave are taken off the
    // stage, then the new ones come in (off any other stage they were on).
    std::array<TZynSprite*, MaxSprites> found{};
    int count = 0;
    if (Container && Container->ComponentCount() > 0) {
        int stages = 0;
        for (int i = 0; i < Container->ComponentCount(); ++i)
            if (Container->Components(i)->Is<TZynSpriteBgr>()) ++stages;
        for (int i = 0; stages < 2 && i < Container->ComponentCount(); ++i) {
            auto* sprite = dynamic_cast<TZynSprite*>(Container->Components(i));
            if (sprite && count < MaxSprites) found[static_cast<std::size_t>(count++)] = sprite;
        }
    }
    const auto newPosition = [&found, count](const TZynSprite* sprite) {
        const auto end = found.begin() + count;
        const auto at = sprite ? std::find(found.begin(), end, sprite) : end;
        return at == end ? Word{0} : static_cast<Word>(at - found.begin() + 1);
    };
    const int old = std::min<int>(BgrSpriteCount, MaxSprites);
    for (int i = 1; i <= old; ++i) {
        TZynSprite* sprite = BgrSprites[i];
        if (!sprite || newPosition(sprite) != 0) continue;
        // It stays bound to this stage, off the stage picture.
        ForgetPicture(*sprite);
        sprite->LeaveStage();
        ForgetMouse(sprite);
    }
    for (int i = 1; i <= MaxSprites; ++i) BgrSprites.Entry(i) = nullptr;
    BgrSpriteCount = 0;
    gapsPending_ = false;
    // Walks that call the program's code see the list replaced and end; a
    // change while sprites are being drawn rebuilds their areas in list order.
    ++listGeneration_;
    if (advancing_) redrawListed_ = true;
    for (int k = 0; k < count; ++k) {
        TZynSprite* sprite = found[static_cast<std::size_t>(k)];
        ++BgrSpriteCount.Ref();
        BgrSprites.Entry(BgrSpriteCount) = sprite;
        FreeNotification(sprite);
        const auto known =
            std::find_if(watched_.begin(), watched_.end(), [sprite](const TWatch& w) { return w.Sprite == sprite; });
        if (known == watched_.end()) watched_.push_back({sprite, sprite});
        sprite->AttachToBgr(this);
        sprite->SprIndex = BgrSpriteCount;
    }
    // The mouse state follows its sprites to their new places; a dragged
    // sprite stays where the new list has it at the release.
    if (BgrPickedSprite) BgrPickedIndex = newPosition(BgrPickedSprite);
    if (BgrLastPicked) BgrLastPickedIndex = newPosition(BgrLastPicked);
    if (BgrDragSprite) BgrDragIndex = BgrSpriteCount;
    // With the list empty no frame follows that would take the pictures off.
    if (BgrSpriteCount == 0 && !BgrInFrame) FlushGoneAreaQuietly();
}

void TZynSpriteBgr::SwapSprites(Word A, Word B) {
    if (A < 1 || A > BgrSpriteCount || B < 1 || B > BgrSpriteCount || A == B) return;
    BgrBusy = true;
    const TFlagReset notBusy(BgrBusy.Ref());
    if (advancing_) redrawListed_ = true;
    BgrSwapTemp = BgrSprites[A];
    BgrSprites.Entry(A) = BgrSprites[B];
    Restack(BgrSprites[A], A);
    BgrSprites.Entry(B) = BgrSwapTemp;
    Restack(BgrSprites[B], B);
}

void TZynSpriteBgr::BringToTop(Word N) {
    if (N >= 1 && N < BgrSpriteCount) SwapSprites(N, BgrSpriteCount);
}

// ---------------------------------------------------------------------------
// Destroyed sprites

void TZynSpriteBgr::Unlink(TZynSprite& Sprite) {
    ForgetPicture(Sprite);
    std::erase_if(watched_, [&Sprite](const TWatch& w) { return w.Sprite == &Sprite; });
    RemoveFreeNotification(&Sprite);
    DropFromList(&Sprite);
}

void TZynSpriteBgr::Release(TZynSprite& Sprite) {
    Unlink(Sprite);
    Sprite.LeaveStage();
}

void TZynSpriteBgr::Notification(TComponent* AComponent, desk::TOperation Operation) {
    desk::TImage::Notification(AComponent, Operation);
    if (Operation != desk::TOperation::opRemove) return;
    const auto watch = std::find_if(watched_.begin(), watched_.end(),
                                    [AComponent](const TWatch& w) { return w.Component == AComponent; });
    if (watch == watched_.end()) return;
    const TZynSprite* gone = watch->Sprite;
    watched_.erase(watch);
    DropFromList(gone);
}

void TZynSpriteBgr::DropFromList(const TZynSprite* Sprite) {
    const int count = std::min<int>(BgrSpriteCount, MaxSprites);
    bool listed = false;
    for (int i = 1; i <= count; ++i) {
        if (BgrSprites[i] != Sprite) continue;
        BgrSprites.Entry(i) = nullptr;
        listed = true;
    }
    ForgetMouse(Sprite);
    if (!listed) return;
    if (BgrInFrame)
        gapsPending_ = true;
    else
        CloseGaps();
}

void TZynSpriteBgr::ForgetMouse(const TZynSprite* Sprite) {
    if (BgrSwapTemp == Sprite) BgrSwapTemp = nullptr;
    if (BgrPickedSprite == Sprite) {
        BgrPickedSprite = nullptr;
        BgrPickedIndex = 0;
    }
    if (BgrLastPicked == Sprite) {
        BgrLastPicked = nullptr;
        BgrLastPickedIndex = 0;
    }
    if (BgrDragSprite == Sprite) {
        BgrDragSprite = nullptr;
        BgrDragIndex = 0;
        BgrDragging = false;
    }
    if (!BgrPickedSprite && !BgrDragging) {
        BgrPicking = false;
        BgrGrabOffset = TPoint{};
    }
}

void TZynSpriteBgr::CloseGaps() {
    gapsPending_ = false;
    const int count = std::min<int>(BgrSpriteCount, MaxSprites);
    const auto emptyAt = [this, count](int position) {
        return position >= 1 && position <= count && !BgrSprites[position];
    };
    const auto lowered = [this, count](Word& position) {
        int gaps = 0;
        for (int i = 1; i < position && i <= count; ++i)
            if (!BgrSprites[i]) ++gaps;
        position = static_cast<Word>(position - gaps);
    };
    // The sprite that made room for the dragged one is gone: the dragged
    // sprite stays on top at the release.
    const bool dragPlaceGone = BgrDragging && emptyAt(BgrDragIndex);
    lowered(BgrPickedIndex.Ref());
    lowered(BgrLastPickedIndex.Ref());
    lowered(BgrDragIndex.Ref());
    int kept = 0;
    for (int i = 1; i <= count; ++i) {
        TZynSprite* sprite = BgrSprites[i];
        if (!sprite) continue;
        ++kept;
        if (kept == i) continue;
        BgrSprites.Entry(kept) = sprite;
        Restack(sprite, static_cast<Word>(kept));
    }
    for (int i = kept + 1; i <= count; ++i) BgrSprites.Entry(i) = nullptr;
    BgrSpriteCount = static_cast<Word>(BgrSpriteCount - (count - kept));
    if (dragPlaceGone) BgrDragIndex = BgrSpriteCount;
    // With the list empty no frame follows that would take the pictures off.
    if (BgrSpriteCount == 0 && !BgrInFrame) FlushGoneAreaQuietly();
}

// ---------------------------------------------------------------------------
// Frame loop

void TZynSpriteBgr::BgrIdle(desk::TObject* /*Sender*/, bool& Done) {
    if (inPass_) {
        // Entered again from within its own pass: no frame inside a frame.
        if (BgrSavedIdle.Get()) BgrSavedIdle.Get()(this, Done);
        return;
    }
    // The program's code may destroy this stage at any step; what the pass
    // goes on to then is kept in the link.
    const std::shared_ptr<detail::TIdleLink> link = link_;
    const detail::TLifeWatch alive(life_);
    inPass_ = true;
    try {
        if (!BgrBuffersReady) BuildBuffers();
    } catch (...) {
        if (alive) inPass_ = false;
        throw;
    }
    if (!alive) return detail::PassOn(*link, Done);
    try {
        if (BgrRunning && !BgrBusy && BgrSpriteCount > 0) {
            BgrInFrame = true;
            Done = false;
            EraseAll();
            const double T = desk::Time();
            CollisionPass(T);
            if (alive) AdvanceAll(T);
            if (alive) PresentAll();
        }
    } catch (...) {
        if (!alive) {
            detail::PassOn(*link, Done);
            throw;
        }
        KeepPendingAreas();
        CloseIdle(Done);
        throw;
    }
    if (!alive) return detail::PassOn(*link, Done);
    CloseIdle(Done);
}

void TZynSpriteBgr::CloseIdle(bool& Done) {
    MeasureRate(desk::Time());
    BgrInFrame = false;
    advancing_ = false;
    inPass_ = false;
    // A list emptied in a frame that an error ended: no frame follows that
    // would take the pictures off.
    if (gapsPending_)
        CloseGaps();
    else if (BgrSpriteCount == 0)
        FlushGoneAreaQuietly();
    if (BgrSavedIdle.Get()) BgrSavedIdle.Get()(this, Done);
}

void TZynSpriteBgr::MeasureRate(double Now) {
    const long double seconds = desk::DaysToSeconds(static_cast<long double>(Now) - BgrRateStart);
    if (BgrFrameCount < 100) {
        ++BgrFrameCount.Ref();
        if (BgrFrameCount >= 10 && seconds > 1.0L) BgrFramesPerSec = static_cast<double>(BgrFrameCount / seconds);
    } else if (seconds > 1.0L) {
        BgrFramesPerSec = static_cast<double>((BgrFrameCount + rateOverflow_) / seconds);
        BgrRateStart = Now;
        BgrFrameCount = 1;
        rateOverflow_ = 0;
    } else {
        // A full window that closed within a second would never give a figure
        // at more than 100 passes a second: it stays open, counting on, until
        // more than a second has passed.
        ++rateOverflow_;
    }
}

void TZynSpriteBgr::EraseAll() {
    RestoreGoneArea();
    // The walks read the list and its count afresh at every step: the
    // program's code may rearrange, empty or refill it meanwhile.
    for (int i = 1; i <= std::min<int>(BgrSpriteCount, MaxSprites); ++i)
        if (TZynSprite* sprite = BgrSprites[i]) sprite->EraseOld();
}

void TZynSpriteBgr::AdvanceAll(double T) {
    const detail::TLifeWatch alive(life_);
    advancing_ = true;
    redrawListed_ = false;
    // A sprite drawn already in this frame (the list changed under the walk)
    // is not advanced twice.
    for (int i = 1; i <= std::min<int>(BgrSpriteCount, MaxSprites); ++i) {
        TZynSprite* sprite = BgrSprites[i];
        if (!sprite || sprite->SprDrawn) continue;
        sprite->Advance(T);
        if (!alive) return;  // a path function destroyed the stage
    }
    advancing_ = false;
    if (redrawListed_) RedrawListed();
    MendGoneArea();
}

void TZynSpriteBgr::PresentAll() {
    for (int i = 1; i <= std::min<int>(BgrSpriteCount, MaxSprites); ++i)
        if (TZynSprite* sprite = BgrSprites[i]) PresentRects(sprite->GetRects());
    if (BgrSpriteCount == 0)
        FlushGoneArea();
    else
        PresentGoneArea();
}

// ---------------------------------------------------------------------------
// Compositing

void TZynSpriteBgr::EraseRect(const TRect& R) {
    if (!BgrBuffersReady) {
        const detail::TLifeWatch alive(life_);
        BuildBuffers();
        if (!alive) return;  // by the ready procedure
    }
    if (!HasImage(BgrWorkBitmap.get()) || !HasImage(BgrBackBitmap.get())) return;
    desk::TCanvas& work = BgrWorkBitmap.Mutable()->Canvas();
    work.CopyMode = desk::SRCCOPY;
    work.CopyRect(R, BgrBackBitmap->Canvas(), R);
}

void TZynSpriteBgr::BlitSprite(const TRect& R, const TBitmap* Mask, const TBitmap* Image) {
    if (!BgrWorkBitmap) return;
    desk::TCanvas& work = BgrWorkBitmap.Mutable()->Canvas();
    if (Mask && Image) {
        // Both passes in one: the same pixels as AND with the mask, then OR
        // with the image; the work buffer's copy mode ends as after them.
        work.SpriteDraw(R, *Mask, *Image);
        work.CopyMode = desk::SRCPAINT;
        return;
    }
    if (Mask) {
        work.CopyMode = desk::SRCAND;
        work.StretchDraw(R, *Mask);
    }
    if (Image) {
        work.CopyMode = desk::SRCPAINT;
        work.StretchDraw(R, *Image);
    }
}

void TZynSpriteBgr::PresentRects(const desk::TSprRectPair& Rects) {
    if (!BgrBuffersReady) {
        const detail::TLifeWatch alive(life_);
        BuildBuffers();
        if (!alive) return;
    }
    // A mirrored sprite's rectangles are reversed: compare and copy the
    // pixels they cover, so that overlapping ones make one copy as well.
    const TRect oldRect = desk::NormalisedRect(Rects.OldRect);
    const TRect newRect = desk::NormalisedRect(Rects.NewRect);
    TRect overlap;
    if (desk::IntersectRect(overlap, oldRect, newRect)) {
        TRect both;
        desk::UnionRect(both, oldRect, newRect);
        if (!HasImage(BgrWorkBitmap.get())) return;
        desk::TCanvas& visible = Canvas();
        visible.CopyMode = desk::SRCCOPY;
        visible.CopyRect(both, BgrWorkBitmap->Canvas(), both);
        return;
    }
    if (!HasImage(BgrWorkBitmap.get())) return;
    if (!RectNonZero(oldRect) && !RectNonZero(newRect)) return;
    desk::TCanvas& visible = Canvas();
    visible.CopyMode = desk::SRCCOPY;
    if (RectNonZero(oldRect)) visible.CopyRect(oldRect, BgrWorkBitmap->Canvas(), oldRect);
    if (RectNonZero(newRect)) visible.CopyRect(newRect, BgrWorkBitmap->Canvas(), newRect);
}

bool TZynSpriteBgr::RectNonZero(const TRect& R) { return R.left != 0 || R.top != 0 || R.right != 0 || R.bottom != 0; }

bool TZynSpriteBgr::PointInRect(TPoint P, const TRect& R) {
    const auto between = [](int v, int a, int b) { return a < b ? a <= v && v <= b : b <= v && v <= a; };
    return between(P.x, R.left, R.right) && between(P.y, R.top, R.bottom);
}

// ---------------------------------------------------------------------------
// Collision pass

namespace {

/// One mark per list position, 1 to 100.
class TCollisionMarks {
public:
    bool& operator[](int Position) {
        if (Position < 1 || Position > MaxSprites) throw desk::ERangeError();
        return marks_[static_cast<std::size_t>(Position - 1)];
    }

private:
    std::array<bool, MaxSprites> marks_{};
};

}  // namespace

void TZynSpriteBgr::CollisionPass(double T) {
    const int count = BgrSpriteCount;
    if (count < 2) return;
    TCollisionMarks marks;
    for (int i = 1; i <= count; ++i) marks[i] = false;
    // Every use reads the list again: a callback may have rearranged it, or
    // destroyed sprites (their places are empty) or the stage itself. A list
    // emptied or refilled ends the pass; the frame goes on with the new list.
    const detail::TLifeWatch alive(life_);
    const std::uint64_t generation = listGeneration_;
    const auto ended = [&] { return !alive || listGeneration_ != generation; };
    for (int i = count; i >= 2; --i) {
        bool stop = false;
        if (TZynSprite* self = BgrSprites[i]; self && self->SprColliding) {
            // A sprite that its path function destroys touches no border.
            if (self->SprOnBorder && self->TouchesBorder(T) && !ended() && self->SprOnBorder) self->SprOnBorder(T);
            if (ended()) return;
            for (int j = i - 1; j >= 1; --j) {
                TZynSprite* s = BgrSprites[i];
                TZynSprite* o = BgrSprites[j];
                if (!s || !o) continue;
                const bool collide = s->CollidesWith(o, T);
                if (ended()) return;
                if (!collide) continue;
                marks[i] = true;
                marks[j] = true;
                s = BgrSprites[i];
                o = BgrSprites[j];
                if (s && s->SprOnCollision)
                    s->SprOnCollision(o, T);
                else if (o && o->SprOnCollision)
                    o->SprOnCollision(s, T);
                if (ended()) return;
                s = BgrSprites[i];
                o = BgrSprites[j];
                if ((s && s->SprCollStop) || (o && o->SprCollStop)) {
                    stop = true;
                    break;
                }
            }
            TZynSprite* s = BgrSprites[i];
            if (!marks[i] && s && s->SprOnNoCollision) s->SprOnNoCollision(T);
            if (ended()) return;
        }
        if (stop) return;
        if (i == 2) {
            TZynSprite* first = BgrSprites[1];
            if (!marks[1] && first && first->SprColliding && first->SprOnNoCollision) first->SprOnNoCollision(T);
        }
    }
}

// ---------------------------------------------------------------------------
// Mouse picking and dragging

void TZynSpriteBgr::ZynSpriteBgrMouseDown(desk::TObject* /*Sender*/, desk::TMouseButton Button,
                                          desk::TShiftState /*Shift*/, desk::Integer X, desk::Integer Y) {
    if (BgrSpriteCount == 0 || !BgrRespondToMouse || Button != desk::TMouseButton::mbLeft) return;
    const TPoint p{X, Y};
    for (int i = BgrSpriteCount; i >= 1; --i) {
        TZynSprite* sprite = BgrSprites[i];
        if (sprite && sprite->HitTest(p)) {
            BgrPickedSprite = sprite;
            BgrLastPicked = sprite;
            BgrPickedIndex = static_cast<Word>(i);
            BgrLastPickedIndex = static_cast<Word>(i);
            BgrGrabOffset = sprite->GrabOffset(p);
            BgrPicking = true;
            break;
        }
    }
    if (BgrPickedSprite && BgrPickedSprite->SprDragable) {
        BgrDragSprite = BgrPickedSprite;
        BgrDragIndex = BgrPickedIndex;
        BgrDragging = true;
        BringToTop(BgrPickedIndex);
        BgrPickedSprite->SprDragging = true;
    }
}

void TZynSpriteBgr::ZynSpriteBgrMouseMove(desk::TObject* /*Sender*/, desk::TShiftState /*Shift*/, desk::Integer X,
                                          desk::Integer Y) {
    if (!BgrDragging || !BgrDragSprite) return;
    BgrDragSprite->DragTo({desk::Sub16(X, BgrGrabOffset->x), desk::Sub16(Y, BgrGrabOffset->y)});
}

void TZynSpriteBgr::ZynSpriteBgrMouseUp(desk::TObject* /*Sender*/, desk::TMouseButton Button,
                                        desk::TShiftState /*Shift*/, desk::Integer /*X*/, desk::Integer /*Y*/) {
    if (Button != desk::TMouseButton::mbLeft || !BgrPicking) return;
    BgrPickedSprite = nullptr;
    BgrPickedIndex = 0;
    BgrGrabOffset = TPoint{};
    BgrPicking = false;
    if (!BgrDragging) return;
    if (BgrDragIndex < BgrSpriteCount) SwapSprites(BgrSpriteCount, BgrDragIndex);
    if (BgrDragSprite) BgrDragSprite->SprDragging = false;
    BgrDragging = false;
    BgrDragSprite = nullptr;
    BgrDragIndex = 0;
}

// ---------------------------------------------------------------------------
// Published class facts

namespace {

using desk::InheritedProp;
using desk::TPropValue;
using desk::TReader;

TZynSpriteBgr& Stage(TComponent& c) { return static_cast<TZynSpriteBgr&>(c); }

/// Writes a mouse event: the stage's own handler when form data names it,
/// otherwise the base's handling (a method of the form).
template <desk::TPropName Event>
void WriteMouseEvent(TComponent& c, const TPropValue& v, TReader& reader) {
    if (const auto* ident = std::get_if<desk::TIdent>(&v)) {
        TZynSpriteBgr& stage = Stage(c);
        const std::string_view name = ident->Name;
        if (Event.View() == "OnMouseDown" && desk::SameName(name, "ZynSpriteBgrMouseDown")) {
            stage.OnMouseDown = DownHandler(stage);
            return;
        }
        if (Event.View() == "OnMouseMove" && desk::SameName(name, "ZynSpriteBgrMouseMove")) {
            stage.OnMouseMove = MoveHandler(stage);
            return;
        }
        if (Event.View() == "OnMouseUp" && desk::SameName(name, "ZynSpriteBgrMouseUp")) {
            stage.OnMouseUp = UpHandler(stage);
            return;
        }
    }
    desk::WriteInherited<desk::TImage, Event>(c, v, reader);
}

// The stage's picture as form data: the background the program gave it (what
// erasing restores), not the visible picture with the sprites drawn in. Once
// the buffers are built the background is the back buffer, which covers the
// stage; the picture keeps its own size, and where it reaches past the stage
// nothing ever draws on it.
std::optional<TPropValue> ReadStagePicture(const TComponent& c, desk::TWriter& writer) {
    const auto& stage = static_cast<const TZynSpriteBgr&>(c);
    const TBitmap* visible = stage.Picture().Bitmap();
    const TBitmap* back = stage.BgrBackBitmap.get();
    if (!stage.BgrBuffersReady || !visible || visible->Empty() || !back || back->Empty())
        return desk::ReadInherited<desk::TImage, "Picture">(c, writer);
    TBitmap background(*visible);
    const TRect both{0, 0, static_cast<desk::Integer>(std::min(visible->Width(), back->Width())),
                     static_cast<desk::Integer>(std::min(visible->Height(), back->Height()))};
    background.Canvas().CopyMode = desk::SRCCOPY;
    background.Canvas().CopyRect(both, back->Canvas(), both);
    return TPropValue{desk::TPictureData{writer.Keep(background.SaveToPngMemory())}};
}

// Stored defaults as the stage publishes them: Visible, BgrRespondToMouse
// and BgrSearchSprts True. AutoSize is always written: its published default
// (False) is not what the constructor gives (True), so a stage saved without
// the entry would read back with AutoSize on. A mouse event is stored when it
// holds a published method of the form; the stage's own handlers are not.
const desk::TPropInfo StageProps[] = {
    // First: the picture keeps its place in stored order, before the size.
    {"Picture", &desk::WriteInherited<desk::TImage, "Picture">, &ReadStagePicture},
    InheritedProp<desk::TImage, "Visible">(true),
    InheritedProp<desk::TImage, "Height">(),
    InheritedProp<desk::TImage, "Width">(),
    InheritedProp<desk::TImage, "Left">(),
    InheritedProp<desk::TImage, "Top">(),
    InheritedProp<desk::TImage, "AutoSize">(),
    {"OnMouseDown", &WriteMouseEvent<"OnMouseDown">, &desk::ReadInherited<desk::TImage, "OnMouseDown">},
    {"OnMouseMove", &WriteMouseEvent<"OnMouseMove">, &desk::ReadInherited<desk::TImage, "OnMouseMove">},
    {"OnMouseUp", &WriteMouseEvent<"OnMouseUp">, &desk::ReadInherited<desk::TImage, "OnMouseUp">},
    desk::FieldProp<&TZynSpriteBgr::BgrRespondToMouse, "BgrRespondToMouse">(true),
    desk::FieldProp<&TZynSpriteBgr::BgrSearchSprts, "BgrSearchSprts">(true),
};

// Form data creates stages owned by the form, which frees them.
TComponent* CreateStage(TComponent* owner) { return new TZynSpriteBgr(owner); }

}  // namespace

const desk::TClassInfo TZynSpriteBgr::StaticClassInfo{
    "TZynSpriteBgr", &desk::TImage::StaticClassInfo, CreateStage, StageProps, {}, {}};

const desk::TClassInfo& TZynSpriteBgr::ClassInfo() const { return StaticClassInfo; }

}  // namespace zyn
