// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Untdemo3: the ORBIX3 scene, its paths, its collision callbacks and its
// event handlers.
#include "Untdemo3.h"

#include "desk/Forms.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Untdemo3 {

TForm1* Form1 = nullptr;
bool Touching = false;
bool Exploded = false;

namespace {

constexpr double TwoPi = 2 * std::numbers::pi;
constexpr double HalfPi = std::numbers::pi / 2;

/// Length of the supernova's motion, started by NovaCollision.
constexpr double NovaSeconds = 20.0;

// The stage's client size, read afresh at every use.
int W() { return Form1->ZynSpriteBgr1->ClientWidth(); }
int H() { return Form1->ZynSpriteBgr1->ClientHeight(); }
desk::TPoint Centre() { return desk::Point(W() / 2, H() / 2); }

}  // namespace

// ---------------------------------------------------------------------------
// Paths

desk::TPoint CometPath(double Time) {
    zyn::TZynSprite& comet = *Form1->ZynSprite3;
    const double d = Time - comet.SprStartTime;
    const double t = d * (-TwoPi) * 24 * 60 + (-HalfPi);
    const double x = W() / 2.0 + (W() / 3.0) * std::cos(t);
    const double y = 0.5 * H() - (0.55 * W()) * std::sin(t);
    const desk::TPoint p{desk::Round16(x), desk::Round16(y)};
    const double m = 1 - 1.0 * std::sin(t);
    // Mirror along each axis so that the tail points away from the centre.
    comet.SetSprScaleX(x > W() / 2 ? m : -m);
    comet.SetSprScaleY(y < H() / 2 ? m : -m);
    return p;
}

desk::TPoint EarthPath(double Time) {
    zyn::TZynSprite& earth = *Form1->ZynSprite4;
    const double d = Time - earth.SprStartTime;
    const double t = d * TwoPi * 24 * 60 + HalfPi;
    const double x = W() / 2.0 + (W() / 3.0) * std::cos(t);
    const double y = H() / 2.0 - (W() / 3.0) * std::sin(t);
    const desk::TPoint p{desk::Round16(x), desk::Round16(y)};
    earth.SetSprScale(1 - 0.9 * std::sin(t));
    return p;
}

desk::TPoint NovaPath(double Time) {
    zyn::TZynSprite& nova = *Form1->ZynSprite6;
    const desk::TPoint p = Centre();
    const double e = Time - nova.SprStartTime;
    // The growth is taken over the motion's own span only: a reading before
    // the start (a clock that went back) counts as the start, and one after
    // the motion's end as its end, so the scaled bounds always fit 16 bits.
    const double grown = std::clamp(e, 0.0, NovaSeconds / 60 / 60 / 24);
    nova.SetSprScale(grown * 1.25 * 24 * 60 * 60 * 5);
    if (e * 24 * 60 * 60 > 17) nova.Hide();
    return p;
}

// ---------------------------------------------------------------------------
// Collision callbacks

void EarthCollision(zyn::TZynSprite* Other, double /*Time*/) {
    TForm1& form = *Form1;
    if (Other != form.ZynSprite3) return;
    if (!Touching) {
        desk::MessageBeep(desk::MB_ICONASTERISK);
        Touching = true;
    }
    zyn::TZynSprite& earth = *form.ZynSprite4;
    zyn::TZynSprite& comet = *form.ZynSprite3;
    if (earth.SprPos->x < W() / 2) {
        // Left half: the Earth in front.
        if (earth.SprIndex < comet.SprIndex) form.ZynSpriteBgr1->SwapSprites(earth.SprIndex, comet.SprIndex);
    } else if (earth.SprIndex > comet.SprIndex) {
        // Right half: the comet in front.
        form.ZynSpriteBgr1->SwapSprites(earth.SprIndex, comet.SprIndex);
    }
}

void EarthNoCollision(double /*Time*/) {
    if (Touching) desk::MessageBeep(0);
    Touching = false;
}

void NovaCollision(zyn::TZynSprite* Other, double /*Time*/) {
    TForm1& form = *Form1;
    // Tested before arming, so the frame that sets the supernova off removes
    // nothing.
    if (Exploded) {
        Other->StopMotion();
        Other->Hide();
    } else if (Other == form.ZynSprite1) {
        Exploded = true;
        form.ZynSprite2->SprColliding = true;
        form.ZynSprite5->SprColliding = true;
        form.ZynSprite6->StartTimed(NovaSeconds);
    }
}

// ---------------------------------------------------------------------------
// The form

TForm1::TForm1(desk::TComponent* Owner) : desk::TForm(Owner) {
    desk::ReadComponents(*this, StaticClassInfo, Form1Data);
}

void TForm1::FormCreate(desk::TObject* /*Sender*/) {
    Exploded = false;
    ZynSprite2->ShowAt(Centre());
    ZynSprite3->SprPathFunc = CometPath;
    ZynSprite4->SprPathFunc = EarthPath;
    ZynSprite6->SprPathFunc = NovaPath;
    ZynSprite6->SprHideAfter = true;
    ZynSprite6->SprOnCollision = NovaCollision;
    ZynSprite4->SprOnCollision = EarthCollision;
    ZynSprite4->SprOnNoCollision = EarthNoCollision;
    ZynSprite3->StartTimed(-1.0);
    ZynSprite4->StartTimed(-1.0);
    // The supernova waits hidden at the centre, not collidable.
    ZynSprite6->PlaceAt(Centre());
}

void TForm1::Button1Click(desk::TObject* /*Sender*/) {
    Exploded = false;
    ZynSprite6->SetSprScale(0.2);
    ZynSprite6->PlaceAt(Centre());
    ZynSprite1->SprColliding = true;
    ZynSprite6->SprColliding = true;
    ZynSprite1->MoveLinear(desk::Point(W(), 0), Centre(), 5.0);
}

void TForm1::Button2Click(desk::TObject* /*Sender*/) {
    // A rocket launched during or after an explosion is not removed by it.
    ZynSprite5->SprColliding = false;
    ZynSprite5->SprHideAfter = true;
    ZynSprite5->MoveLinear(desk::Point(W(), H()), desk::Point(0, 0), 20.0);
}

void TForm1::Button3Click(desk::TObject* /*Sender*/) {
    Exploded = false;
    ZynSprite1->SprColliding = false;
    ZynSprite2->SprColliding = false;
    ZynSprite5->SprColliding = false;
    ZynSprite6->SprColliding = false;
    ZynSprite6->Hide();
    ZynSprite5->SprHideAfter = true;
    ZynSprite2->ShowAt(Centre());
    ZynSprite3->StartTimed(-1.0);
    ZynSprite4->StartTimed(-1.0);
}

void TForm1::FormMouseDown(desk::TObject* Sender, desk::TMouseButton Button, desk::TShiftState Shift, desk::Integer X,
                           desk::Integer Y) {
    ZynSpriteBgr1->ZynSpriteBgrMouseDown(Sender, Button, Shift, X, Y);
    if (ZynSpriteBgr1->BgrPickedSprite == ZynSprite5) {
        // Cleared first, so that stopping does not hide the grabbed rocket.
        ZynSprite5->SprHideAfter = false;
        ZynSprite5->StopMotion();
    }
}

ZYN_FORM_CLASS(TForm1, desk::TForm, (FormCreate, Button1Click, Button2Click, Button3Click, FormMouseDown),
               (ZynSpriteBgr1, ZynSprite1, ZynSprite2, ZynSprite3, ZynSprite4, ZynSprite5, ZynSprite6, Label1, Label2,
                Button1, Button2, Button3));

}  // namespace Untdemo3
