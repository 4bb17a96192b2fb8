// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
/// \file
/// \ingroup zyn_kit
/// ZynSpBg: the stage of the sprite kit.
///
/// The stage is an image control whose picture is both the background the
/// designer loads and the visible picture the animation is shown on. Around it
/// the stage keeps two off-screen bitmaps of its own size (an unchanged copy of
/// the background and a work buffer), the list of its sprites in drawing order,
/// the mouse picking and dragging state and a frame-rate measurement.
///
/// It runs the animation from the application's idle time: constructing a
/// stage saves the installed idle handler and installs the stage's own
/// (BgrIdle), which draws one frame per call and then calls the saved handler,
/// so several stages chain. One frame: EraseAll, one clock reading T,
/// CollisionPass(T), AdvanceAll(T), PresentAll. Only the sprites' own
/// rectangles are restored, drawn and copied to the visible picture.
///
/// Lifetime and re-entry. Each stage knows which stage, if any, saved its idle
/// handler, so a stage destroyed in any order takes itself out of the chain:
/// the installed one puts its saved handler back, a saved one hands its saved
/// handler to the stage that saved it. A copy of a stage's handler kept by the
/// program (a handler of its own that chains by hand) stays safe to call after
/// the stage is gone: it passes the call on to the handler the stage had saved.
/// The program's code may destroy any sprite or stage from any callback, path
/// function or the ready procedure, also the stage whose frame is running: the
/// frame then ends at once without touching the stage, and the pass goes on to
/// the handler the stage had saved. An idle pass that comes back into a stage
/// while its own pass runs (a callback's modal dialog runs a message loop)
/// draws no frame there, is not counted by the rate measurement, and goes on
/// to the saved handler, so other stages and the program's handlers keep
/// running while the dialog is open.
#pragma once

#include "desk/Cxx20.h"
#if ZYNSPRITE_CXX20

#include "zyn/Export.h"
#include "zyn/ZynLife.h"
#include "zyn/ZynSprt.h"

#include "desk/Classes.h"
#include "desk/Controls.h"
#include "desk/Forms.h"
#include "desk/Graphics.h"
#include "desk/Types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace zyn {

namespace detail {
struct TIdleLink;
}  // namespace detail

/// \addtogroup zyn_kit
/// @{

/// Procedure without arguments (BgrOnReady).
using TBgrReadyProc = void (*)();

/// Maximum number of sprites a stage lists.
inline constexpr int MaxSprites = 100;

/// The sprite list of a stage: positions 1 to 100. Every read or write checks
/// the position ("Range check error" outside 1..100).
/// Programs read it; only the stage writes it.
class ZYN_KIT_API TZynSpriteList {
public:
    /// An empty list.
    TZynSpriteList() = default;
    /// The sprite at `Position`, or null.
    [[nodiscard]] TZynSprite* operator[](int Position) const;

private:
    friend class TZynSpriteBgr;
    TZynSpriteList(const TZynSpriteList&) = default;
    TZynSpriteList& operator=(const TZynSpriteList&) = default;
    /// The entry at `Position`, for writing.
    [[nodiscard]] TZynSprite*& Entry(int Position);

    std::array<TZynSprite*, MaxSprites> entries_{};
};

/// The stage component.
///
/// Published properties (stored default in brackets; form data leaves a
/// default value out): Visible [True], Height, Width, Left, Top,
/// AutoSize [False], OnMouseDown, OnMouseMove, OnMouseUp (inherited, published
/// again), BgrRespondToMouse [True], BgrSearchSprts [True]; the image base's
/// Picture, Center, Stretch ... unchanged. The constructor sets AutoSize true,
/// so form data without an AutoSize entry gives true.
/// Published methods: ZynSpriteBgrMouseDown, ZynSpriteBgrMouseMove,
/// ZynSpriteBgrMouseUp (form data may name them as handlers).
///
/// A program sets BgrRunning, BgrOnReady, BgrRespondToMouse and
/// BgrSearchSprts. Every other field is the stage's own state (TBgrState,
/// and the list BgrSprites), read-only outside the kit: the list changes
/// through CollectSprites, SwapSprites and BringToTop, the rest through the
/// frame loop and the mouse handlers.
class ZYN_KIT_API TZynSpriteBgr : public desk::TImage {
public:
    // --- fields, in declaration order ---------------------------------------

    /// The idle handler installed when the stage was constructed; called at the
    /// end of every BgrIdle and put back when the stage is destroyed.
    TBgrState<desk::TIdleEvent> BgrSavedIdle;
    /// The off-screen bitmaps have been built (BuildBuffers).
    TBgrState<bool> BgrBuffersReady{false};
    /// Unchanged copy of the background; source for restoring it.
    TBgrState<std::unique_ptr<desk::TBitmap>> BgrBackBitmap;
    /// Work buffer in which each frame is composited.
    TBgrState<std::unique_ptr<desk::TBitmap>> BgrWorkBitmap;
    /// Frames run only while set (the host may clear it to freeze).
    bool BgrRunning = false;
    /// Set while SwapSprites rearranges the list; no frame starts meanwhile.
    TBgrState<bool> BgrBusy{false};
    /// Published: mouse picking and dragging on or off.
    bool BgrRespondToMouse = false;
    /// Idle passes counted in the current measuring window, 1 to 100. A window
    /// of 100 that fills within one second stays open until a second has
    /// passed, so that fast hosts get a figure too.
    TBgrState<desk::Word> BgrFrameCount{0};
    /// Clock time at which the current measuring window began (days).
    TBgrState<double> BgrRateStart{0.0};
    /// Last measured rate in idle passes per second; 0 until measured.
    TBgrState<double> BgrFramesPerSec{0.0};
    /// The sprites in drawing order: position 1 first, BgrSpriteCount on top.
    TZynSpriteList BgrSprites;
    /// Number of used positions, 0 to 100.
    TBgrState<desk::Word> BgrSpriteCount{0};
    /// Scratch slot of SwapSprites.
    TBgrState<TZynSprite*> BgrSwapTemp{nullptr};
    /// Sprite hit by the current left-button press, or null.
    TBgrState<TZynSprite*> BgrPickedSprite{nullptr};
    /// Sprite hit by the most recent left-button press; kept after release.
    TBgrState<TZynSprite*> BgrLastPicked{nullptr};
    /// List position of BgrPickedSprite at the press; 0 when none.
    TBgrState<desk::Word> BgrPickedIndex{0};
    /// List position of BgrLastPicked at its press.
    TBgrState<desk::Word> BgrLastPickedIndex{0};
    /// Offset of the press point from the picked sprite's reference point.
    TBgrState<desk::TPoint> BgrGrabOffset;
    /// A left press hit a sprite and has not been released.
    TBgrState<bool> BgrPicking{false};
    /// Sprite being dragged, or null.
    TBgrState<TZynSprite*> BgrDragSprite{nullptr};
    /// List position the dragged sprite had when the drag began.
    TBgrState<desk::Word> BgrDragIndex{0};
    /// A drag is in progress.
    TBgrState<bool> BgrDragging{false};
    /// Published: fill the sprite list automatically when the buffers are built.
    bool BgrSearchSprts = false;
    /// Called once the buffers are built and the sprites collected.
    TBgrReadyProc BgrOnReady = nullptr;
    /// True while the steps of one frame run.
    TBgrState<bool> BgrInFrame{false};

    // --- construction (stage component) -----------------------------------------

    /// 1 x 1, AutoSize, running, mouse handlers bound, opaque, idle hook
    /// installed (the previous handler saved in BgrSavedIdle).
    explicit TZynSpriteBgr(desk::TComponent* Owner);
    /// Takes the stage out of the idle chain, frees the bitmaps and unbinds
    /// the sprites bound to it (each then reads SprBgr null and SprOnStage
    /// false). Allowed from any of the program's code that the stage's own
    /// frame runs.
    ///
    /// The idle chain (a change from the original behaviour, which always put
    /// BgrSavedIdle back as the application's idle handler):
    /// - the installed stage (the application's OnIdle is its handler) puts
    ///   BgrSavedIdle back as the application's idle handler;
    /// - a stage that another stage saved hands BgrSavedIdle to that stage,
    ///   which calls it from then on;
    /// - any other stage takes only itself out of the chain: a handler of the
    ///   program's installed above it stays installed, and the copy of this
    ///   stage's handler that it calls passes each call on to BgrSavedIdle.
    /// So stages may go in any order, and a program's own handler is never
    /// replaced behind its back (docs/BEHAVIOUR.md).
    ~TZynSpriteBgr() override;

    /// Sizes and fills the off-screen bitmaps from Picture, collects the
    /// sprites from the parent, calls BgrOnReady. Runs once (at the first idle
    /// pass, erase or present); a call from within BgrOnReady does nothing.
    void BuildBuffers();
    /// Fills the list from the sprites `Container` owns, in their order (at
    /// most 100; none when the container owns two or more stages; none for a
    /// null container). Each listed sprite is attached to this stage (taken
    /// off any other stage); a sprite that leaves the list stays bound here
    /// and is taken off the stage picture (by the next frame, or at once when
    /// the list is now empty). Allowed from any of the program's code, also
    /// inside a frame: the collision pass then ends, the advance walk goes on
    /// over the new list, and the next frame draws the whole new list.
    void CollectSprites(desk::TComponent* Container);
    /// Exchanges the sprites at positions A and B (both 1..BgrSpriteCount,
    /// different; otherwise nothing changes).
    void SwapSprites(desk::Word A, desk::Word B);
    /// Exchanges the sprite at N with the topmost one (N below the count).
    void BringToTop(desk::Word N);

    // --- frame loop ----------------------------------------------------------------

    /// The idle handler: builds the buffers if needed, draws one frame while
    /// running, not busy and with sprites (then Done := false), measures the
    /// rate and calls BgrSavedIdle with this stage as Sender. An error in the
    /// frame reaches the caller after those closing steps. Called again while
    /// its pass runs (a nested message loop), it only calls BgrSavedIdle.
    void BgrIdle(desk::TObject* Sender, bool& Done);
    /// EraseOld of every listed sprite.
    void EraseAll();
    /// Advance(T) of every listed sprite.
    void AdvanceAll(double T);
    /// GetRects of every listed sprite, handed to PresentRects.
    void PresentAll();

    // --- compositing -----------------------------------------------------------------

    /// Restores rectangle R of the work buffer from the background copy.
    void EraseRect(const desk::TRect& R);
    /// Draws a sprite into R of the work buffer: AND with Mask, then OR with
    /// Image, both stretched (mirrored along a reversed axis). Absent bitmaps
    /// are skipped.
    void BlitSprite(const desk::TRect& R, const desk::TBitmap* Mask, const desk::TBitmap* Image);
    /// Copies a sprite's old and new rectangles from the work buffer to the
    /// visible picture: one copy of their union when they overlap. Reversed
    /// rectangles (a mirrored sprite's) count as the pixels they cover.
    void PresentRects(const desk::TSprRectPair& Rects);
    /// False only for (0, 0, 0, 0).
    [[nodiscard]] static bool RectNonZero(const desk::TRect& R);
    /// P lies in R, all four edges included, reversed rectangles too.
    [[nodiscard]] static bool PointInRect(desk::TPoint P, const desk::TRect& R);

    // --- collision pass --------------------------------------------------------------

    /// Tests pairs (from the higher position) and the border, and calls the
    /// sprites' collision, border and no-collision procedures in fixed order.
    void CollisionPass(double T);

    // --- mouse (published methods) ---------------------------------------------------

    /// Left press: picks the topmost sprite hit; a draggable one comes to the
    /// top for the drag.
    void ZynSpriteBgrMouseDown(desk::TObject* Sender, desk::TMouseButton Button, desk::TShiftState Shift,
                               desk::Integer X, desk::Integer Y);
    /// While dragging: the dragged sprite follows (DragTo), keeping its grab
    /// offset; a sprite on a path keeps running it, any other one stops.
    void ZynSpriteBgrMouseMove(desk::TObject* Sender, desk::TShiftState Shift, desk::Integer X, desk::Integer Y);
    /// Left release: ends the pick, puts a dragged sprite back in its place.
    void ZynSpriteBgrMouseUp(desk::TObject* Sender, desk::TMouseButton Button, desk::TShiftState Shift, desk::Integer X,
                             desk::Integer Y);

    // --- published class facts ----------------------------------------------------------

    [[nodiscard]] const desk::TClassInfo& ClassInfo() const override;
    /// Published class facts: the properties listed above, creatable by form data.
    static const desk::TClassInfo StaticClassInfo;

protected:
    /// A sprite this stage listed went while bound to another stage: it
    /// leaves the list. (A sprite bound to this stage leaves it itself.)
    void Notification(desk::TComponent* AComponent, desk::TOperation Operation) override;

private:
    friend class TZynSprite;

    // --- sprite list and frame ---
    /// Numbers a sprite that the list has moved to `position`; empty places
    /// (a sprite gone during a frame) have nothing to number.
    static void Restack(TZynSprite* sprite, desk::Word position);
    /// A sprite the stage listed, with its component address taken while it
    /// was whole: a notification of its going can then be matched without
    /// converting a pointer to the half-destroyed sprite.
    struct TWatch {
        const desk::TComponent* Component;
        TZynSprite* Sprite;
    };
    void CloseIdle(bool& Done);
    void MeasureRate(double Now);
    /// Called by a bound sprite's destructor, while the sprite is whole: notes
    /// where its picture lies and takes it out of the list.
    void Unlink(TZynSprite& Sprite);
    /// Called when a bound sprite is attached to another stage: as Unlink,
    /// and the sprite is off this stage's picture.
    void Release(TZynSprite& Sprite);
    /// Takes a sprite out of the list and the mouse state. Within a frame its
    /// place is only emptied, so that the walks in progress keep their
    /// positions; the list closes up after the frame (CloseGaps).
    void DropFromList(const TZynSprite* Sprite);
    /// Takes a sprite out of the mouse state.
    void ForgetMouse(const TZynSprite* Sprite);
    /// Moves the sprites above empty places down, renumbered and restacked,
    /// and lowers the count and the mouse state's positions to match.
    void CloseGaps();
    std::vector<TWatch> watched_;
    /// A sprite left the list during a frame; CloseGaps runs after it.
    bool gapsPending_ = false;
    /// Moves on whenever CollectSprites replaces the list: a walk that calls
    /// the program's code ends when it has moved.
    std::uint64_t listGeneration_ = 0;
    /// The advance walk runs; a list change meanwhile sets redrawListed_.
    bool advancing_ = false;
    bool redrawListed_ = false;
    bool building_ = false;
    /// The stage's own part of an idle pass runs (buffers, frame, rate).
    bool inPass_ = false;
    /// Tells the frame code, after each call of the program's code, whether
    /// the stage is still there.
    detail::TLife life_;
    /// Calls counted beyond BgrFrameCount's 100 in a window kept open because
    /// it filled within one second.
    std::uint64_t rateOverflow_ = 0;

    // --- idle chain (IdleChain.cpp) ---
    /// Installs the stage's idle handler, the installed one saved in BgrSavedIdle.
    void JoinIdleChain();
    /// Takes the stage out of the chain, whichever place it has there.
    void LeaveIdleChain();
    /// The stage as its idle handler knows it; shared with every copy of the
    /// handler, it outlives the stage.
    std::shared_ptr<detail::TIdleLink> link_;

    // --- areas vacated by sprites (VacatedAreas.cpp) ---
    /// Notes the picture of a sprite that is being destroyed, so that it is
    /// taken off the stage: within a frame by that frame, otherwise by the next.
    void ForgetPicture(const TZynSprite& Sprite);
    /// Notes the refresh areas of every listed sprite after an error ended a
    /// frame before all of them were presented; the next frame presents them.
    void KeepPendingAreas();
    /// Removes from the work buffer the picture of a sprite destroyed after
    /// it was drawn in this frame: restores the area and redraws, in list
    /// order, the sprites drawn into it; the area is presented with the rest.
    void MendGoneArea();
    /// After the list changed order or content, or a drawn sprite's pictures
    /// changed, while the advance walk drew sprites: notes the areas of the drawn ones for MendGoneArea (which
    /// redraws them in list order), and takes a sprite that was erased but
    /// came to its place after its turn off the picture until the next frame.
    void RedrawListed();
    /// A drawn sprite's pictures are about to change (released or rebuilt):
    /// during the advance walk its area is drawn again after the walk.
    void PicturesChanged();
    /// Restores goneErase_ in the work buffer; it is presented with gonePresent_.
    void RestoreGoneArea();
    /// Presents gonePresent_.
    void PresentGoneArea();
    /// Restores and presents both areas at once (nothing to do before the
    /// buffers are built).
    void FlushGoneArea();
    /// FlushGoneArea outside a frame, where an error has nobody to reach.
    void FlushGoneAreaQuietly();
    /// Areas of destroyed sprites still to restore in the work buffer, and
    /// areas still to present, of destroyed sprites or of a frame an error
    /// ended (normalised unions; (0, 0, 0, 0) for none).
    desk::TRect goneErase_;
    desk::TRect gonePresent_;
};

/// @}

}  // namespace zyn

/// \file
/// \par Usage
/// \code
/// // The stage and its sprites come from form data; the first idle pass
/// // builds the buffers and collects the sprites in component order.
/// void Ready() { Form1->ZynSpriteBgr1->BringToTop(1); }
///
/// Form1->ZynSpriteBgr1->BgrOnReady = Ready;
/// Form1->ZynSprite1->ShowAt(desk::Point(200, 200));
/// app.Run();                                  // the stage animates in idle time
///
/// // From a collision procedure: exchange the drawing order of two sprites.
/// auto* stage = Form1->ZynSpriteBgr1;
/// stage->SwapSprites(Form1->ZynSprite2->SprIndex, Form1->ZynSprite3->SprIndex);
///
/// // Freeze and resume the animation; read the measured rate.
/// stage->BgrRunning = false;
/// double fps = stage->BgrFramesPerSec;
/// \endcode

#endif  // ZYNSPRITE_CXX20
