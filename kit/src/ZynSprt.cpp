// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The sprite of the sprite kit: record, binding to the stage, pictures,
// motion and geometry tests.
#include "zyn/ZynSprt.h"

#include "desk/Properties.h"
#include "zyn/ZynSpBg.h"

#include "desk/Forms.h"

#include <cmath>
#include <cstdlib>

namespace zyn {

using desk::Add16;
using desk::Integer;
using desk::Range16;
using desk::Round16;
using desk::Round32;
using desk::Sub16;
using desk::TBitmap;
using desk::TColor;
using desk::TPoint;
using desk::TRect;

namespace {

/// The bounds of a control as a rectangle; the sums are checked.
TRect BoundsRect(const desk::TControl& c) {
    return {c.Left(), c.Top(), Add16(c.Left(), c.Width()), Add16(c.Top(), c.Height())};
}

/// Reach of a half-axis at a scale: its absolute scaled length.
double Reach(Integer radius, double scale) { return std::fabs(radius * scale); }

/// Reach toward a direction at angle theta from the horizontal.
double ReachToward(double rx, double ry, double theta) {
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    return std::sqrt(rx * rx * s * s + ry * ry * c * c);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and binding

TZynSprite::TZynSprite(desk::TComponent* Owner) : desk::TGraphicControl(Owner) {
    SetVisible(false);
    SprSpriteBitmap = std::make_unique<TBitmap>();
    SprDrawRect = BoundsRect(*this);
    SprStartTime = desk::Time();
    SprPos = {Left(), Top()};
    SprGuessBgr = true;
    SprScaleX = 1.0;
    SprScaleY = 1.0;
}

TZynSprite::~TZynSprite() {
    life_.EndLife();
    ReleasePictures();
    SprSpriteBitmap = nullptr;
    // Leave the stage while this sprite is whole: it notes where the picture
    // lies and takes the sprite out of its list.
    if (SprBgr) SprBgr->Unlink(*this);
}

void TZynSprite::BindTo(TZynSpriteBgr* Bgr) {
    SprBgr = Bgr;
    SprBgrKnown = true;
    bgrLink_ = Bgr;
    // The sprite learns when the stage goes first.
    if (Bgr) FreeNotification(Bgr);
}

void TZynSprite::Unbind() {
    // The stage and its buffers are gone; so is the sprite's picture on it.
    SprBgr = nullptr;
    bgrLink_ = nullptr;
    LeaveStage();
}

void TZynSprite::LeaveStage() {
    ++stageLeaves_;
    SprOnStage = false;
    SprDrawn = false;
    SprOldRect = TRect{};
    SprNewRect = TRect{};
}

void TZynSprite::Notification(desk::TComponent* AComponent, desk::TOperation Operation) {
    desk::TGraphicControl::Notification(AComponent, Operation);
    if (Operation == desk::TOperation::opRemove && bgrLink_ && AComponent == bgrLink_) Unbind();
}

void TZynSprite::AttachToBgr(TZynSpriteBgr* Bgr) {
    if (SprBgr && SprBgr != Bgr) SprBgr->Release(*this);
    BindTo(Bgr);
    EnsureReady();
}

void TZynSprite::EnsureReady() {
    if (!SprBgrKnown) GuessBgr();
    if (!SprImagesReady) RebuildPictures();
    SprReady = true;
}

void TZynSprite::GuessBgr() {
    if (!SprGuessBgr) return;
    const desk::TWinControl* parent = Parent();
    if (!parent || parent->ComponentCount() == 0) return;
    for (int i = 0; i < parent->ComponentCount(); ++i) {
        if (auto* bgr = dynamic_cast<TZynSpriteBgr*>(parent->Components(i))) {
            BindTo(bgr);
            return;
        }
    }
}

void TZynSprite::Hide() {
    if (SprOnStage) SprShowing = false;
}

void TZynSprite::StopMotion() {
    SprOnPath = false;
    if (SprMoving) {
        if (SprHideAfter) Hide();
        SprMoving = false;
    }
}

// ---------------------------------------------------------------------------
// Pictures

void TZynSprite::SetSprSpriteBitmap(const TBitmap& Value) {
    const int w = Value.Width();
    const int h = Value.Height();
    SetWidth(w);
    SetHeight(h);
    if (&Value != SprSpriteBitmap.get()) {
        SprSpriteBitmap.Mutable()->SetWidth(w);
        SprSpriteBitmap.Mutable()->SetHeight(h);
        desk::TCanvas& canvas = SprSpriteBitmap.Mutable()->Canvas();
        canvas.CopyMode = desk::SRCCOPY;
        canvas.Draw(0, 0, Value);
    }
    RebuildPictures();
}

void TZynSprite::SetSprTrColor(TColor Value) {
    desk::CheckColor(Value);
    SprTrColor = Value;
    RebuildPictures();
}

void TZynSprite::RebuildPictures() { BuildPictures(*SprSpriteBitmap, SprTrColor); }

void TZynSprite::BuildPictures(const TBitmap& Bitmap, TColor TrColor) {
    if (!SprBgrKnown) GuessBgr();
    try {
        ReleasePictures();
        SprTrColor = TrColor;
        if (Bitmap.Empty()) return;
        SetWidth(Bitmap.Width());
        SetHeight(Bitmap.Height());
        SprImage = std::make_unique<TBitmap>();
        SprMask = std::make_unique<TBitmap>();
        SprImage.Mutable()->SetWidth(Bitmap.Width());
        SprImage.Mutable()->SetHeight(Bitmap.Height());
        SprMask.Mutable()->SetWidth(Bitmap.Width());
        SprMask.Mutable()->SetHeight(Bitmap.Height());
        SprImage.Mutable()->Canvas().Draw(0, 0, Bitmap);
        BuildMask(TrColor);
        BlankTrColor(TrColor);
        // Lets the stage's blit copy only the opaque runs of this pair.
        desk::IndexSpriteRuns(*SprMask.Mutable(), *SprImage.Mutable());
        SprScaleX = 1.0;
        SprScaleY = 1.0;
        SprRefX = static_cast<Integer>(Width() / 2);
        SprRefY = static_cast<Integer>(Height() / 2);
        SprRadiusX = static_cast<Integer>(Width() / 2);
        SprRadiusY = static_cast<Integer>(Height() / 2);
        SprDrawRect = BoundsRect(*this);
        SprPos = TopLeftToPos({Left(), Top()});
        SprImagesReady = true;
    } catch (...) {
        // A failed build leaves the sprite without pictures; the error is not
        // the caller's to handle.
        ReleasePictures();
    }
}

void TZynSprite::BuildMask(TColor TrColor) {
    // The transparent colour as the display stores it, complemented: drawn
    // into a 1 x 1 bitmap, then XORed onto a white one.
    TColor complement = 0;
    {
        TBitmap t1;
        t1.SetWidth(1);
        t1.SetHeight(1);
        TBitmap t2;
        t2.SetWidth(1);
        t2.SetHeight(1);
        t1.Canvas().SetPixel(0, 0, TrColor);
        t2.Canvas().CopyMode = desk::SRCINVERT;
        t2.Canvas().Draw(0, 0, t1);
        complement = t2.Canvas().Pixel(0, 0);
    }
    // Mask := image with transparent pixels set to the complement, XOR image:
    // all bits set where transparent, 0 elsewhere.
    desk::TCanvas& mask = SprMask.Mutable()->Canvas();
    mask.Brush.Color = complement;
    mask.BrushCopy(desk::Rect(0, 0, SprMask->Width(), SprMask->Height()), *SprImage,
                   desk::Rect(0, 0, SprImage->Width(), SprImage->Height()), TrColor);
    mask.CopyMode = desk::SRCINVERT;
    mask.Draw(0, 0, *SprImage);
}

void TZynSprite::BlankTrColor(TColor TrColor) {
    desk::TCanvas& image = SprImage.Mutable()->Canvas();
    image.CopyMode = desk::SRCCOPY;
    image.Brush.Color = desk::clBlack;
    const TRect whole = desk::Rect(0, 0, SprImage->Width(), SprImage->Height());
    image.BrushCopy(whole, *SprImage, whole, TrColor);
}

void TZynSprite::ReleasePictures() {
    // None of these steps can fail, so SprImagesReady is always cleared.
    if (SprDrawn && SprBgr) SprBgr->PicturesChanged();
    if (SprMoving) StopMotion();
    if (SprOnStage) Hide();
    SprMask = nullptr;
    SprImage = nullptr;
    SprImagesReady = false;
}

void TZynSprite::GeometryChanged() {
    SprGeometryChanged = true;
    SprMoved = true;
}

void TZynSprite::SetSprScaleX(double Value) {
    SprScaleX = Value;
    GeometryChanged();
}

void TZynSprite::SetSprScaleY(double Value) {
    SprScaleY = Value;
    GeometryChanged();
}

void TZynSprite::SetSprScale(double Value) {
    SprScaleX = Value;
    SprScaleY = Value;
    GeometryChanged();
}

void TZynSprite::SetSprRefX(Integer Value) {
    SprRefX = Value;
    GeometryChanged();
}

void TZynSprite::SetSprRefY(Integer Value) {
    SprRefY = Value;
    GeometryChanged();
}

// ---------------------------------------------------------------------------
// Motion

void TZynSprite::PlaceAt(TPoint P) {
    SprOnPath = false;
    if (SprMoving) StopMotion();
    Hide();
    SprPos = P;
    SprLastTime = desk::Time();
    SprMoved = true;
}

void TZynSprite::ShowAt(TPoint P) {
    SprOnPath = false;
    if (!SprReady) EnsureReady();
    if (SprMoving) StopMotion();
    SprPos = P;
    SprMoved = true;
    SprShowing = true;
    SprLastTime = desk::Time();
}

void TZynSprite::DragTo(TPoint P) {
    if (!SprMoving || !SprOnPath) {
        ShowAt(P);
        return;
    }
    // ShowAt without ending the path: PosAt keeps SprPos while dragged.
    SprPos = P;
    SprMoved = true;
    SprShowing = true;
    SprLastTime = desk::Time();
}

void TZynSprite::MoveLinear(TPoint FromPt, TPoint ToPt, double Seconds) {
    SprOnPath = false;
    if (!SprReady) EnsureReady();
    if (SprMoving) StopMotion();
    SprStartPt = FromPt;
    SprEndPt = ToPt;
    SprDuration = Seconds / 60 / 60 / 24;
    SprDelta.Ref().x = Sub16(ToPt.x, FromPt.x);
    SprDelta.Ref().y = Sub16(ToPt.y, FromPt.y);
    SprStartTime = desk::Time();
    SprShowing = true;
    SprMoving = true;
}

void TZynSprite::StartTimed(double Seconds) {
    if (!SprReady) EnsureReady();
    if (SprMoving) StopMotion();
    SprDuration = Seconds / 60 / 60 / 24;
    SprStartTime = desk::Time();
    SprOnPath = true;
    SprShowing = true;
    SprMoving = true;
}

TPoint TZynSprite::PosAt(double T) {
    const double e = T - SprStartTime;
    if (!SprMoving) return SprMoved ? SprPos.Get() : TopLeftToPos({Left(), Top()});
    if (SprOnPath && SprDuration >= 0 && e > SprDuration) SprOnPath = false;
    if (SprOnPath && SprPathFunc && (SprDuration < 0 || e < SprDuration)) {
        const detail::TLifeWatch alive(life_);
        const TPoint p = SprPathFunc(T);
        if (!alive) return p;
        return SprDragging ? SprPos.Get() : p;
    }
    if (SprDragging) return SprPos;
    if (e <= 0) return SprStartPt;
    if (SprDuration > 0 && e < SprDuration) {
        const double f = e / SprDuration;
        return {Add16(SprStartPt->x, desk::Trunc16(f * SprDelta->x)),
                Add16(SprStartPt->y, desk::Trunc16(f * SprDelta->y))};
    }
    return SprEndPt;
}

void TZynSprite::PlaceBounds(TPoint P) {
    const TPoint topLeft = PosToTopLeft(P);
    SetLeft(topLeft.x);
    SetTop(topLeft.y);
    // A sprite without pictures has nothing to draw: it is placed with no size.
    SetWidth(Round16((SprImage ? SprImage->Width() : 0) * SprScaleX));
    SetHeight(Round16((SprImage ? SprImage->Height() : 0) * SprScaleY));
    SprDrawRect = BoundsRect(*this);
}

void TZynSprite::Advance(double T) {
    if (!SprReady) EnsureReady();
    const detail::TLifeWatch alive(life_);
    if (SprShowing) {
        const TRect previous = drawnRect_;
        const std::uint32_t leaves = stageLeaves_;
        SprElapsed = T - SprStartTime;
        const TPoint p = PosAt(T);
        if (!alive) return;  // destroyed by its path function
        // Its path function destroyed the stage, emptied or refilled its list
        // or attached the sprite to another stage: it stays off the stage
        // until a frame of the stage that lists it draws it.
        if (stageLeaves_ != leaves) return;
        SprMoved = false;
        // A rebuild of the pictures between frames moves SprDrawRect away from
        // the drawn place; such a sprite is re-placed like a moved one.
        const bool unchanged = SprOnStage && Add16(Left(), SprRefX) == p.x && Add16(Top(), SprRefY) == p.y &&
                               !SprGeometryChanged && SprDrawRect == drawnRect_;
        if (!unchanged) {
            PlaceBounds(p);
            SprGeometryChanged = false;
            SprPos = p;
            SprLastTime = T;
        }
        if (SprBgr) SprBgr->BlitSprite(SprDrawRect, SprMask.get(), SprImage.get());
        SprDrawn = true;
        drawnRect_ = SprDrawRect;
        if (!unchanged) {
            if (SprOnStage) SprOldRect = previous;
            SprNewRect = SprDrawRect;
        } else if (SprRestacked) {
            SprNewRect = SprDrawRect;
        }
        SprOnStage = true;
        if (SprHideAfter && SprDuration > 0 && T - SprStartTime > SprDuration) SprShowing = false;
    } else if (SprOnStage) {
        SprOldRect = drawnRect_;
        SprNewRect = TRect{};
        SprOnStage = false;
    } else if (SprMoving) {
        SprElapsed = T - SprStartTime;
        const TPoint p = PosAt(T);
        if (!alive) return;
        SprMoved = false;
        PlaceBounds(p);
        SprPos = p;
        SprLastTime = T;
    }
}

void TZynSprite::EraseOld() {
    if (!SprBgrKnown) GuessBgr();
    if (SprDrawn && SprBgr) {
        // The first erase builds the stage's buffers, and its ready
        // procedure may destroy this sprite.
        const detail::TLifeWatch alive(life_);
        SprBgr->EraseRect(drawnRect_);
        if (!alive) return;
    }
    SprDrawn = false;
}

desk::TSprRectPair TZynSprite::GetRects() const { return {SprOldRect, SprNewRect}; }

TPoint TZynSprite::PosToTopLeft(TPoint P) const {
    return {Range16(P.x - static_cast<long long>(Round32(SprRefX * SprScaleX))),
            Range16(P.y - static_cast<long long>(Round32(SprRefY * SprScaleY)))};
}

TPoint TZynSprite::TopLeftToPos(TPoint Q) const {
    return {Range16(Q.x + static_cast<long long>(Round32(SprRefX * SprScaleX))),
            Range16(Q.y + static_cast<long long>(Round32(SprRefY * SprScaleY)))};
}

// ---------------------------------------------------------------------------
// Geometry tests

namespace {

/// P relative to the sprite's scaled reference point, in stage pixels.
TPoint OffsetFromRef(const TZynSprite& s, TPoint P) {
    return {Range16(Sub16(P.x, s.Left()) - static_cast<long long>(Round32(s.SprRefX * s.SprScaleX))),
            Range16(Sub16(P.y, s.Top()) - static_cast<long long>(Round32(s.SprRefY * s.SprScaleY)))};
}

/// The picture pixel under a stage pixel `offset` pixels from the reference
/// point. Along a mirrored axis the stage pixel [offset, offset + 1) shows the
/// picture at the mirrored offset -(offset + 1), as the blit draws it.
Integer SamplePoint(Integer ref, Integer offset, double scale) {
    const long long d = scale < 0 ? -(offset + 1LL) : offset;
    return Range16(ref + static_cast<long long>(Round32(static_cast<double>(d) / std::fabs(scale))));
}

/// A pixel of an optional bitmap; absent bitmaps read like outside points.
TColor PixelOf(const TBitmap* b, int x, int y) { return b ? b->Canvas().Pixel(x, y) : -1; }

}  // namespace

bool TZynSprite::HitTest(TPoint P) const {
    if (!SprOnStage) return false;
    if (!TZynSpriteBgr::PointInRect(P, SprDrawRect)) return false;
    if (SprScaleX == 0 || SprScaleY == 0) return true;
    const TPoint d = OffsetFromRef(*this, P);
    const Integer px = SamplePoint(SprRefX, d.x, SprScaleX);
    const Integer py = SamplePoint(SprRefY, d.y, SprScaleY);
    if (PixelOf(SprMask.get(), px, py) != 0) return false;
    return PixelOf(SprImage.get(), px, py) != 0;
}

TPoint TZynSprite::GrabOffset(TPoint P) const {
    if (!HitTest(P)) return {};
    return OffsetFromRef(*this, P);
}

bool TZynSprite::CollidesWith(TZynSprite* Other, double T) {
    if (!SprColliding || !Other->SprColliding) return false;
    // Either position may call a path function, which may destroy either sprite.
    const detail::TLifeWatch thisAlive(life_);
    const detail::TLifeWatch otherAlive(Other->life_);
    const TPoint a = PosAt(T);
    if (!thisAlive || !otherAlive) return false;
    const TPoint b = Other->PosAt(T);
    if (!thisAlive || !otherAlive) return false;
    const Integer dx = Sub16(a.x, b.x);
    if (Reach(SprRadiusX, SprScaleX) + Reach(Other->SprRadiusX, Other->SprScaleX) < desk::Check16(std::abs(dx)))
        return false;
    const Integer dy = Sub16(a.y, b.y);
    if (Reach(SprRadiusY, SprScaleY) + Reach(Other->SprRadiusY, Other->SprScaleY) < desk::Check16(std::abs(dy)))
        return false;
    if (SprRadiusX < 0 && Other->SprRadiusX < 0) return true;
    const double d = std::sqrt(double(dx) * dx + double(dy) * dy + 0.000001);
    const double theta = dx == 0 ? 0.0 : std::atan(std::fabs(double(dy) / dx));
    const double mine = ReachToward(Reach(SprRadiusX, SprScaleX), Reach(SprRadiusY, SprScaleY), theta);
    const double other =
        ReachToward(Reach(Other->SprRadiusX, Other->SprScaleX), Reach(Other->SprRadiusY, Other->SprScaleY), theta);
    return mine + other > d;
}

bool TZynSprite::TouchesBorder(double T) {
    if (!SprColliding) return false;
    const detail::TLifeWatch alive(life_);
    const TPoint p = PosAt(T);
    if (!alive) return false;
    // Without a stage there is no edge to touch.
    if (!SprBgr) return false;
    const double rx = Reach(SprRadiusX, SprScaleX);
    const double ry = Reach(SprRadiusY, SprScaleY);
    return p.x - rx <= 0 || p.x + rx >= SprBgr->ClientWidth() || p.y - ry <= 0 || p.y + ry >= SprBgr->ClientHeight();
}

// ---------------------------------------------------------------------------
// Published class facts

namespace {

using desk::FieldProp;
using desk::InheritedProp;
using desk::SetterProp;
using desk::TComponent;
using desk::TPropValue;
using desk::TReader;

TZynSprite& Sprite(TComponent& c) { return static_cast<TZynSprite&>(c); }

/// Transparent colour from form data: a colour name or a number.
TColor StoredColor(const TPropValue& v) {
    if (const auto* ident = std::get_if<desk::TIdent>(&v)) {
        std::int32_t color = 0;
        if (!desk::IdentToColor(ident->Name, color))
            throw desk::EInvalidOperation("Invalid property value for SprTrColor: " + std::string(ident->Name) +
                                          " is no colour name (clBlack, clFuchsia, clBtnFace ...)");
        return color;
    }
    const std::int64_t n = desk::PropInt(v, "SprTrColor");
    if (n < INT32_MIN || n > INT32_MAX) throw desk::ERangeError(INT32_MIN, INT32_MAX);
    return static_cast<TColor>(n);
}

/// Transparent colour as form data stores it: its name if it has one.
std::optional<TPropValue> StoredColorValue(const TComponent& c, desk::TWriter&) {
    const TColor color = static_cast<const TZynSprite&>(c).SprTrColor;
    const std::string_view name = desk::ColorToIdent(color);
    if (!name.empty()) return TPropValue{desk::TIdent{name}};
    return TPropValue{std::int64_t{color}};
}

std::optional<TPropValue> StoredPicture(const TComponent& c, desk::TWriter& writer) {
    const desk::TBitmap& picture = *static_cast<const TZynSprite&>(c).SprSpriteBitmap;
    if (picture.Empty()) return std::nullopt;
    return TPropValue{desk::TPictureData{writer.Keep(picture.SaveToPngMemory())}};
}

// Form data creates sprites owned by the form, which frees them.
TComponent* CreateSprite(TComponent* owner) { return new TZynSprite(owner); }

}  // namespace

void TZynSprite::LoadStoredPicture(TComponent& c, const TPropValue& v, TReader&) {
    // Straight into the sprite's own bitmap; SprTrColor builds the pictures.
    Sprite(c).SprSpriteBitmap.Mutable()->LoadFromMemory(desk::PropPicture(v, "SprSpriteBitmap").Bytes);
}

// Stored defaults as the sprite publishes them: Width and Height 1,
// Visible True, SprHideAfter and SprDragable False. SprGuessBgr is always
// written: its published default (False) is not what the constructor gives
// (True), so a sprite saved without the entry would read back True.
const desk::TPropInfo TZynSprite::StoredProps[] = {
    desk::InheritedProp<desk::TGraphicControl, "Left">(),
    desk::InheritedProp<desk::TGraphicControl, "Top">(),
    desk::InheritedProp<desk::TGraphicControl, "Width">(std::int64_t{1}),
    desk::InheritedProp<desk::TGraphicControl, "Height">(std::int64_t{1}),
    desk::InheritedProp<desk::TGraphicControl, "Visible">(true),
    {"SprSpriteBitmap", &TZynSprite::LoadStoredPicture, &StoredPicture},
    {"SprTrColor", [](TComponent& c, const TPropValue& v, TReader&) { Sprite(c).SetSprTrColor(StoredColor(v)); },
     &StoredColorValue},
    desk::FieldProp<&TZynSprite::SprHideAfter, "SprHideAfter">(false),
    desk::SetterProp<&TZynSprite::SetSprScaleX, &TZynSprite::SprScaleX, "SprScaleX">(),
    desk::SetterProp<&TZynSprite::SetSprScaleY, &TZynSprite::SprScaleY, "SprScaleY">(),
    desk::SetterProp<&TZynSprite::SetSprRefX, &TZynSprite::SprRefX, "SprRefX">(),
    desk::SetterProp<&TZynSprite::SetSprRefY, &TZynSprite::SprRefY, "SprRefY">(),
    desk::FieldProp<&TZynSprite::SprColliding, "SprColliding">(),
    desk::FieldProp<&TZynSprite::SprRadiusX, "SprRadiusX">(),
    desk::FieldProp<&TZynSprite::SprRadiusY, "SprRadiusY">(),
    desk::FieldProp<&TZynSprite::SprGuessBgr, "SprGuessBgr">(),
    desk::FieldProp<&TZynSprite::SprDragable, "SprDragable">(false),
};

const desk::TClassInfo TZynSprite::StaticClassInfo{
    "TZynSprite", &desk::TGraphicControl::StaticClassInfo, CreateSprite, StoredProps, {}, {}};

const desk::TClassInfo& TZynSprite::ClassInfo() const { return StaticClassInfo; }

}  // namespace zyn
