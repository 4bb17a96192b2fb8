// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Untdemo2: the scene's start, the two orbits and the contact callbacks.
#include "Untdemo2.h"

#include "desk/Forms.h"

#include <cmath>
#include <numbers>

namespace Untdemo2 {

TForm1* Form1 = nullptr;
bool Touching = false;

namespace {

constexpr double TwoPi = 2 * std::numbers::pi;
constexpr double HalfPi = std::numbers::pi / 2;

// The stage's client size, read afresh at every use.
int W() { return Form1->ZynSpriteBgr1->ClientWidth(); }
int H() { return Form1->ZynSpriteBgr1->ClientHeight(); }

}  // namespace

ZYN_FORM_CLASS(TForm1, desk::TForm, (FormCreate), (ZynSpriteBgr1, ZynSprite1, ZynSprite2, ZynSprite3));

TForm1::TForm1(desk::TComponent* Owner) : desk::TForm(Owner) {
    desk::ReadComponents(*this, StaticClassInfo, Form1Data);
}

void TForm1::FormCreate(desk::TObject* /*Sender*/) {
    ZynSprite3->SprPathFunc = EarthPath;
    ZynSprite2->SprPathFunc = CometPath;
    ZynSprite3->SprOnCollision = EarthCollision;
    ZynSprite3->SprOnNoCollision = EarthNoCollision;
    ZynSprite3->StartTimed(-1.0);
    ZynSprite2->StartTimed(-1.0);
    ZynSprite1->ShowAt(desk::Point(W() / 2, H() / 2));
}

desk::TPoint EarthPath(double Time) {
    const double d = Time - Form1->ZynSprite3->SprStartTime;
    const double t = d * TwoPi * 24 * 60 + HalfPi;
    const double x = W() / 2.0 + (W() / 3.0) * std::cos(t);
    const double y = H() / 2.0 - (W() / 3.0) * std::sin(t);
    const desk::TPoint p{desk::Round16(x), desk::Round16(y)};
    Form1->ZynSprite3->SetSprScale(1 - 1.0 * std::sin(t));
    return p;
}

desk::TPoint CometPath(double Time) {
    const double d = Time - Form1->ZynSprite2->SprStartTime;
    const double t = d * -TwoPi * 24 * 60 + -HalfPi;
    const double x = W() / 2.0 + (W() / 3.0) * std::cos(t);
    const double y = 0.5 * H() - (0.55 * W()) * std::sin(t);
    const desk::TPoint p{desk::Round16(x), desk::Round16(y)};
    const double m = 1 - 1.0 * std::sin(t);
    Form1->ZynSprite2->SetSprScaleX(x > W() / 2 ? m : -m);
    Form1->ZynSprite2->SetSprScaleY(y < H() / 2 ? m : -m);
    return p;
}

void EarthCollision(zyn::TZynSprite* Other, double /*Time*/) {
    zyn::TZynSprite* earth = Form1->ZynSprite3;
    zyn::TZynSprite* comet = Form1->ZynSprite2;
    if (Other != comet) return;
    if (!Touching) {
        desk::MessageBeep(desk::MB_ICONASTERISK);
        Touching = true;
    }
    // Earth in front (drawn later) on the left half, the comet in front on the right.
    const bool earthLeft = earth->SprPos->x < W() / 2;
    if (earthLeft ? earth->SprIndex < comet->SprIndex : earth->SprIndex > comet->SprIndex)
        Form1->ZynSpriteBgr1->SwapSprites(earth->SprIndex, comet->SprIndex);
}

void EarthNoCollision(double /*Time*/) {
    // Touching must be tested before it is cleared, or the parting beep would never sound.
    if (Touching) desk::MessageBeep(0);
    Touching = false;
}

}  // namespace Untdemo2
