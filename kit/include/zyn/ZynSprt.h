// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
/// \file
/// \ingroup zyn_kit
/// ZynSprt: the sprite component of the sprite kit.
///
/// A sprite is a windowless control that never paints itself. It carries a
/// picture with a transparent colour, the image and mask built from them, a
/// reference point, scales and a collision ellipse, and a motion (at rest, a
/// timed straight move, or a path given by a plain function of time). Its stage
/// (TZynSpriteBgr, unit ZynSpBg) draws it into the stage's work buffer once per
/// frame; nothing is drawn outside a frame: operations set flags (SprMoved,
/// SprGeometryChanged, SprShowing) that the next frame acts on.
///
/// Coordinates are signed 16-bit stage pixels; every sum, difference and
/// rounding that becomes a coordinate is checked ("Integer overflow",
/// "Range check error"), and an operation that fails keeps what it had written
/// before the failing step.
///
/// Times are clock readings in days (desk::Time()); durations are given in
/// seconds.
#pragma once

#include "desk/Cxx20.h"
#if ZYNSPRITE_CXX20

#include "zyn/Export.h"
#include "zyn/ZynLife.h"

#include "desk/Classes.h"
#include "desk/Controls.h"
#include "desk/Graphics.h"
#include "desk/ReadOnly.h"
#include "desk/Types.h"

#include <cstdint>
#include <memory>

namespace zyn {

/// \addtogroup zyn_kit
/// @{

class TZynSprite;
class TZynSpriteBgr;

/// A sprite's field that programs read and only the kit writes: the values
/// published with a write method (SetSprScaleX, SetSprTrColor ...) and the
/// sprite's own state (SprIndex, SprOnStage ...). Reads as a plain field;
/// an assignment outside the kit does not compile.
template <class T>
using TSprState = desk::TReadOnly<T, TZynSprite, TZynSpriteBgr>;
/// A stage's field that programs read and only the kit writes
/// (BgrSpriteCount, BgrInFrame ...).
template <class T>
using TBgrState = desk::TReadOnly<T, TZynSpriteBgr, TZynSprite>;

/// Path function: the stage position of the sprite's reference point at clock
/// time `Time` (days, the absolute reading). May be called several times in
/// one frame with the same time.
using TSprPathFunc = desk::TPoint (*)(double Time);
/// Collision procedure: `Other` is the other sprite of the colliding pair.
using TSprCollisionProc = void (*)(TZynSprite* Other, double Time);
/// Border and no-collision procedure.
using TSprTimeProc = void (*)(double Time);

/// The sprite component.
///
/// Published properties, in the order form data lists and applies them
/// (stored default in brackets; form data leaves a default value out):
/// Left, Top, Width [1], Height [1], Visible [True] (all from the base),
/// SprSpriteBitmap, SprTrColor, SprHideAfter [False], SprScaleX, SprScaleY,
/// SprRefX, SprRefY, SprColliding, SprRadiusX, SprRadiusY,
/// SprGuessBgr [False], SprDragable [False].
/// Reading a form loads the stored picture straight into SprSpriteBitmap,
/// then SetSprTrColor builds image and mask (and resets scales, reference
/// point and radii), then the later values are applied, so the stored scale,
/// reference point and radii are the ones that remain.
///
/// Fields of type TSprState are read-only outside the kit: the published
/// values with a write method (SprSpriteBitmap, SprTrColor, SprScaleX,
/// SprScaleY, SprRefX, SprRefY) change only through it, and the sprite's own
/// state only through the kit's operations. They read as plain fields;
/// a point's or rectangle's members read through `->` (`SprPos->x`), the
/// pictures as const bitmaps. The other fields (SprHideAfter, SprDragable,
/// SprColliding, SprCollStop, SprRadiusX, SprRadiusY, SprGuessBgr, the path
/// function and the three procedures) are a program's to set.
class ZYN_KIT_API TZynSprite : public desk::TGraphicControl {
public:
    // --- fields, in declaration order ---------------------------------------

    /// The stage the sprite is bound to; not owned. Null until bound, and
    /// again once that stage has been destroyed.
    TSprState<TZynSpriteBgr*> SprBgr{nullptr};
    /// SprBgr is settled; while false the stage is guessed again when needed.
    TSprState<bool> SprBgrKnown{false};
    /// Published picture: always the sprite's own bitmap (empty when new).
    TSprState<std::unique_ptr<desk::TBitmap>> SprSpriteBitmap;
    /// Published transparent colour (write: SetSprTrColor).
    TSprState<desk::TColor> SprTrColor{0};
    /// The picture with every transparent pixel black; absent while
    /// SprImagesReady is false.
    TSprState<std::unique_ptr<desk::TBitmap>> SprImage;
    /// White where the picture has the transparent colour, black elsewhere;
    /// absent while SprImagesReady is false.
    TSprState<std::unique_ptr<desk::TBitmap>> SprMask;
    /// SprImage and SprMask are built.
    TSprState<bool> SprImagesReady{false};
    /// The first-use preparation (EnsureReady) has run.
    TSprState<bool> SprReady{false};
    /// The sprite is part of the stage picture: a frame drew it and no frame
    /// has removed it since. False again as soon as it leaves the stage's
    /// picture otherwise: its stage's list let it go (CollectSprites), it was
    /// attached to another stage, or its stage was destroyed.
    TSprState<bool> SprOnStage{false};
    /// The sprite's image lies in the stage's work buffer at SprDrawRect.
    TSprState<bool> SprDrawn{false};
    /// The sprite is to be shown; each frame draws it while this is set.
    TSprState<bool> SprShowing{false};
    /// The stage has exchanged the sprite's place in its list (never cleared).
    TSprState<bool> SprRestacked{false};
    /// A motion (path or straight move) is running.
    TSprState<bool> SprMoving{false};
    /// The stage's mouse handling is dragging the sprite; the motion then
    /// leaves the position where the drag puts it.
    TSprState<bool> SprDragging{false};
    /// The running motion follows SprPathFunc.
    TSprState<bool> SprOnPath{false};
    /// Start point of the last straight move.
    TSprState<desk::TPoint> SprStartPt;
    /// End point of the last straight move; where an expired motion settles.
    TSprState<desk::TPoint> SprEndPt;
    /// Stage position of the reference point as last placed.
    TSprState<desk::TPoint> SprPos;
    /// A placement or a change of scale or reference point is pending.
    TSprState<bool> SprMoved{false};
    /// Stage rectangle the image is drawn into: the bounds as last set.
    /// Reversed along an axis with a negative scale.
    TSprState<desk::TRect> SprDrawRect;
    /// Stage area to refresh where the sprite was drawn before.
    TSprState<desk::TRect> SprOldRect;
    /// Stage area to refresh where the sprite is drawn now; all zero once it
    /// has been taken off the stage.
    TSprState<desk::TRect> SprNewRect;
    /// Duration of the running motion in days; negative means unbounded.
    TSprState<double> SprDuration{0.0};
    /// Published: take the sprite off the stage once its motion is stopped
    /// or its bounded time is up.
    bool SprHideAfter = false;
    /// Frame time minus SprStartTime, written by Advance.
    TSprState<double> SprElapsed{0.0};
    /// Clock reading at which the current motion started.
    TSprState<double> SprStartTime{0.0};
    /// Time of the last placement.
    TSprState<double> SprLastTime{0.0};
    /// SprEndPt minus SprStartPt.
    TSprState<desk::TPoint> SprDelta;
    /// Path function of the sprite, or none.
    TSprPathFunc SprPathFunc = nullptr;
    /// Place in the stage's list, 1..100 (1 is drawn first); 0 until listed.
    TSprState<desk::Word> SprIndex{0};
    /// Published: the mouse may drag the sprite.
    bool SprDragable = false;
    /// Published horizontal scale, negative mirrors (write: SetSprScaleX).
    TSprState<double> SprScaleX{0.0};
    /// Published vertical scale (write: SetSprScaleY).
    TSprState<double> SprScaleY{0.0};
    /// Scale or reference point changed; the next frame re-places the sprite.
    TSprState<bool> SprGeometryChanged{false};
    /// Published: x of the reference point in picture pixels (write: SetSprRefX).
    TSprState<desk::Integer> SprRefX{0};
    /// Published: y of the reference point in picture pixels (write: SetSprRefY).
    TSprState<desk::Integer> SprRefY{0};
    /// Published: the sprite takes part in collision tests.
    bool SprColliding = false;
    /// Either sprite of a colliding pair having this set ends the pass.
    bool SprCollStop = false;
    /// Published: horizontal half-axis of the collision ellipse (picture
    /// pixels); negative on both sprites of a pair means a rectangle test.
    desk::Integer SprRadiusX = 0;
    /// Published: vertical half-axis of the collision ellipse.
    desk::Integer SprRadiusY = 0;
    /// Published: find the stage automatically among the parent's components.
    bool SprGuessBgr = false;
    /// Called for a colliding pair (see the stage's collision pass).
    TSprCollisionProc SprOnCollision = nullptr;
    /// Called when the collision reach touches the stage's edge.
    TSprTimeProc SprOnBorder = nullptr;
    /// Called in a pass in which the sprite, taking part, collided with nothing.
    TSprTimeProc SprOnNoCollision = nullptr;

    // --- construction ---------------------------------------------------------

    /// Invisible, with an empty picture, scales 1.0, SprGuessBgr true.
    explicit TZynSprite(desk::TComponent* Owner);
    /// Releases the pictures (stopping a motion), frees the picture, and lets
    /// the stage forget the sprite: it leaves the list (within a frame, once
    /// that frame is over) and its picture is taken off the stage by the
    /// frame running, or else by the next one. A sprite may be destroyed from
    /// any callback or path function, also its own: the operation that called
    /// the program's code ends without touching it.
    ~TZynSprite() override;

    // --- binding and state (stage component) ----------------------------------

    /// Binds the sprite to `Bgr` and prepares it (EnsureReady). A sprite bound
    /// to another stage leaves it first: that stage's list drops it and its
    /// next frame erases the sprite's picture; the sprite is then off any
    /// stage until a frame of `Bgr` draws it (once `Bgr` lists it).
    void AttachToBgr(TZynSpriteBgr* Bgr);
    /// First-use preparation: guesses the stage, builds missing pictures.
    void EnsureReady();
    /// Looks for a stage among the parent's owned components (first one wins).
    void GuessBgr();
    /// Takes a shown sprite off the stage at the next frame; a sprite that is
    /// to be shown but not drawn yet is not affected.
    void Hide();
    /// Ends a running motion (hiding the sprite when SprHideAfter is set).
    void StopMotion();

    // --- pictures ---------------------------------------------------------------

    /// Copies `Value` into the sprite's own picture and rebuilds image and
    /// mask. The sprite never keeps `Value` itself.
    void SetSprSpriteBitmap(const desk::TBitmap& Value);
    /// Stores the transparent colour and rebuilds image and mask (also for the
    /// same value). "Range check error" for a value outside the colour range.
    void SetSprTrColor(desk::TColor Value);
    /// BuildPictures from SprSpriteBitmap and SprTrColor.
    void RebuildPictures();
    /// Releases, then builds image and mask from `Bitmap`; resets scales to
    /// 1.0 and reference point and radii to the picture's centre. An error
    /// while building leaves the sprite without pictures and is not passed on.
    void BuildPictures(const desk::TBitmap& Bitmap, desk::TColor TrColor);
    /// Builds SprMask from SprImage (exact in every pixel format).
    void BuildMask(desk::TColor TrColor);
    /// Turns every transparent pixel of SprImage black.
    void BlankTrColor(desk::TColor TrColor);
    /// Stops a motion, hides the sprite if shown, frees image and mask.
    void ReleasePictures();
    /// Scale and reference setters: store the value and set SprMoved and
    /// SprGeometryChanged; the effect shows at the next frame.
    void SetSprScaleX(double Value);
    void SetSprScaleY(double Value);       ///< SprScaleY; see SetSprScaleX
    void SetSprScale(double Value);        ///< both scales; see SetSprScaleX
    void SetSprRefX(desk::Integer Value);  ///< SprRefX; see SetSprScaleX
    void SetSprRefY(desk::Integer Value);  ///< SprRefY; see SetSprScaleX

    // --- motion -----------------------------------------------------------------

    /// Puts the reference point at P without starting anything; a shown
    /// sprite is taken off the stage.
    void PlaceAt(desk::TPoint P);
    /// Ends any motion, puts the reference point at P and shows the sprite.
    void ShowAt(desk::TPoint P);
    /// Places the sprite at P for the stage's mouse drag. A sprite running a
    /// path keeps it: its path function goes on being called (so its scale
    /// and mirroring follow the path), its position stays P while SprDragging
    /// is set, and after the release it comes from the path again. Any other
    /// sprite is placed with ShowAt, which ends its motion, so it stays where
    /// it is dropped.
    void DragTo(desk::TPoint P);
    /// Starts a straight move from FromPt to ToPt over `Seconds` and shows
    /// the sprite; it stays at ToPt afterwards.
    void MoveLinear(desk::TPoint FromPt, desk::TPoint ToPt, double Seconds);
    /// Starts the path motion (SprPathFunc) for `Seconds` (negative:
    /// unbounded) and shows the sprite.
    void StartTimed(double Seconds);
    /// Position of the reference point for time T. Ends an expired bounded
    /// path; calls the path function (a sprite the path function destroys
    /// yields the function's point).
    desk::TPoint PosAt(double T);
    /// One frame step: brings the sprite to time T, re-places and draws it
    /// into the stage's work buffer, records SprOldRect and SprNewRect.
    void Advance(double T);
    /// First frame step: restores the background where the sprite was drawn.
    void EraseOld();
    /// Last frame step: SprOldRect and SprNewRect.
    [[nodiscard]] desk::TSprRectPair GetRects() const;
    /// Top-left corner of the drawn picture for position P.
    [[nodiscard]] desk::TPoint PosToTopLeft(desk::TPoint P) const;
    /// Position for top-left corner Q.
    [[nodiscard]] desk::TPoint TopLeftToPos(desk::TPoint Q) const;

    // --- geometry tests -----------------------------------------------------------

    /// Stage point P lies on an opaque, non-black pixel of the drawn sprite.
    [[nodiscard]] bool HitTest(desk::TPoint P) const;
    /// P minus the stage position of the reference point, or (0, 0) on a miss.
    [[nodiscard]] desk::TPoint GrabOffset(desk::TPoint P) const;
    /// The collision ellipses of both sprites overlap at time T. False when a
    /// path function called for the test destroys either sprite.
    [[nodiscard]] bool CollidesWith(TZynSprite* Other, double T);
    /// The collision reach touches an edge of the stage at time T. False when
    /// the path function destroys the sprite.
    [[nodiscard]] bool TouchesBorder(double T);

    // --- published class facts ------------------------------------------------------

    [[nodiscard]] const desk::TClassInfo& ClassInfo() const override;
    /// Published class facts: the properties listed above, creatable by form data.
    static const desk::TClassInfo StaticClassInfo;

protected:
    /// Drops SprBgr when the stage goes first.
    void Notification(desk::TComponent* AComponent, desk::TOperation Operation) override;

private:
    friend class TZynSpriteBgr;
    /// Form data's SprSpriteBitmap: the stored picture straight into the
    /// sprite's own bitmap, without SetSprSpriteBitmap.
    static void LoadStoredPicture(desk::TComponent& c, const desk::TPropValue& v, desk::TReader& reader);
    /// The published properties' table (StaticClassInfo's).
    static const desk::TPropInfo StoredProps[17];
    void BindTo(TZynSpriteBgr* Bgr);
    /// Forgets the stage and the picture on it (the stage is going).
    void Unbind();
    /// The sprite is no longer part of its stage's picture (it left the list
    /// or went to another stage; the stage has noted its areas).
    void LeaveStage();
    /// What the scale and reference setters note after storing their value.
    void GeometryChanged();
    /// Re-places the bounds and SprDrawRect for position P (Advance steps).
    void PlaceBounds(desk::TPoint P);
    /// Where the sprite's picture lies in the stage's work buffer and on the
    /// visible picture: SprDrawRect at the last draw. It differs from
    /// SprDrawRect only after a rebuild of the pictures moved SprDrawRect
    /// between frames.
    desk::TRect drawnRect_;
    /// SprBgr as a component, taken while the stage was whole: the
    /// notification of its going is matched against this address.
    const desk::TComponent* bgrLink_ = nullptr;
    /// Counts LeaveStage: a frame step that called the program's code sees
    /// from it whether the sprite left the stage's picture meanwhile.
    std::uint32_t stageLeaves_ = 0;
    /// Tells the kit code that called a program's code whether the sprite
    /// is still there.
    detail::TLife life_;
};

/// @}

}  // namespace zyn

/// \file
/// \par Usage
/// \code
/// // In the form's OnCreate handler, after the form has been read:
/// desk::TPoint CometPath(double T) {
///     double a = (T - Form1->ZynSprite2->SprStartTime) * 24 * 60 * 60 / 20 * 2 * std::numbers::pi;
///     return desk::Point(desk::Round16(200 + 150 * std::sin(a)),
///                        desk::Round16(200 + 190 * std::cos(a)));
/// }
/// void CometHit(zyn::TZynSprite* Other, double) { desk::MessageBeep(0); }
///
/// Form1->ZynSprite1->ShowAt(desk::Point(200, 200));          // stand still
/// Form1->ZynSprite2->SprPathFunc = CometPath;
/// Form1->ZynSprite2->SprColliding = true;
/// Form1->ZynSprite2->SprOnCollision = CometHit;
/// Form1->ZynSprite2->StartTimed(-1);                          // path, unbounded
/// Form1->ZynSprite3->SprHideAfter = true;
/// Form1->ZynSprite3->MoveLinear(desk::Point(0, 380), desk::Point(400, 0), 8);
/// Form1->ZynSprite3->SetSprScale(0.5);                        // from the next frame
/// \endcode

#endif  // ZYNSPRITE_CXX20
