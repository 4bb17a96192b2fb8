// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Balls: the scene's start, the balls' runs, their bounces and the release of
// a dragged ball.
#include "Balls.h"

#include "BallsFile.h"  // Balls.form and its pictures, compiled in

#include "desk/FormFile.h"
#include "desk/Forms.h"

#include <cmath>
#include <numbers>
#include <string_view>
#include <vector>

namespace Balls {

TForm1* Form1 = nullptr;
TRun Runs[3];

namespace {

// The clock counts days; one second is this much of a day.
constexpr double kSecond = 1.0 / 24 / 60 / 60;

zyn::TZynSprite* Ball(int i) {
    zyn::TZynSprite* const balls[] = {Form1->RedBall, Form1->BlueBall, Form1->GreenBall};
    return balls[i];
}

int BallIndex(const zyn::TZynSprite* sprite) {
    for (int i = 0; i < 3; ++i)
        if (sprite && Ball(i) == sprite) return i;
    return -1;
}

// Where ball i's run has taken it at time T.
double RunX(int i, double T) { return Runs[i].X + Runs[i].Vx * (T - Runs[i].Start) / kSecond; }
double RunY(int i, double T) { return Runs[i].Y + Runs[i].Vy * (T - Runs[i].Start) / kSecond; }

// The kit's callbacks are plain functions that are not told their sprite, so
// each ball gets its own instance of these three templates.

/// Path function: the ball's place on its run. The kit calls it several
/// times in a frame, always with the frame's time, so it only reads.
template <int I>
desk::TPoint BallPath(double T) {
    return {desk::Round16(RunX(I, T)), desk::Round16(RunY(I, T))};
}

/// Border callback: the collision ellipse touches an edge. The ball turns
/// round on that axis, unless it is on its way back already.
template <int I>
void BallBorder(double T) {
    const desk::TPoint p = BallPath<I>(T);  // the place the kit tested
    const zyn::TZynSprite& ball = *Ball(I);
    const int w = Form1->ZynSpriteBgr1->ClientWidth(), h = Form1->ZynSpriteBgr1->ClientHeight();
    double vx = Runs[I].Vx, vy = Runs[I].Vy;
    if ((p.x - ball.SprRadiusX <= 0 && vx < 0) || (p.x + ball.SprRadiusX >= w && vx > 0)) vx = -vx;
    if ((p.y - ball.SprRadiusY <= 0 && vy < 0) || (p.y + ball.SprRadiusY >= h && vy > 0)) vy = -vy;
    if (vx == Runs[I].Vx && vy == Runs[I].Vy) return;
    Launch(I, RunX(I, T), RunY(I, T), vx, vy, T);
    desk::MessageBeep(0);
}

/// Collision callback: two balls meet. Balls of equal mass exchange the
/// parts of their velocities along the line between their centres; balls
/// that are already moving apart are left alone.
template <int I>
void BallHit(zyn::TZynSprite* Other, double T) {
    const int j = BallIndex(Other);
    if (j < 0) return;
    const double ax = RunX(I, T), ay = RunY(I, T), bx = RunX(j, T), by = RunY(j, T);
    const double d = std::hypot(bx - ax, by - ay);
    if (d == 0) return;
    const double nx = (bx - ax) / d, ny = (by - ay) / d;
    const double va = Runs[I].Vx * nx + Runs[I].Vy * ny, vb = Runs[j].Vx * nx + Runs[j].Vy * ny;
    if (va <= vb) return;
    Launch(I, ax, ay, Runs[I].Vx + (vb - va) * nx, Runs[I].Vy + (vb - va) * ny, T);
    Launch(j, bx, by, Runs[j].Vx + (va - vb) * nx, Runs[j].Vy + (va - vb) * ny, T);
    desk::MessageBeep(desk::MB_ICONASTERISK);
}

/// The star's path: it stands at the stage's centre, its size pulsing
/// between 0.75 and 1.25 once every two seconds.
desk::TPoint StarPath(double T) {
    const double seconds = (T - Form1->Star->SprStartTime) / kSecond;
    Form1->Star->SetSprScale(1 + 0.25 * std::sin(seconds * std::numbers::pi));
    return {static_cast<desk::Integer>(Form1->ZynSpriteBgr1->ClientWidth() / 2),
            static_cast<desk::Integer>(Form1->ZynSpriteBgr1->ClientHeight() / 2)};
}

const desk::TClassInfo* const kClasses[] = {&zyn::TZynSpriteBgr::StaticClassInfo, &zyn::TZynSprite::StaticClassInfo};

}  // namespace

ZYN_FORM_CLASS(TForm1, desk::TForm, (FormCreate, FormMouseUp),
               (ZynSpriteBgr1, Star, RedBall, BlueBall, GreenBall, Label1));

TForm1::TForm1(desk::TComponent* Owner) : desk::TForm(Owner) {
    // The form file names its pictures relative to itself; they are compiled
    // in under those names.
    desk::TFormTextOptions options;
    options.FileName = "Balls.form";
    options.Classes = kClasses;
    options.Pictures = [](std::string_view name) {
        const std::span<const std::uint8_t> bytes = BallsFile(name);
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    };
    const std::span<const std::uint8_t> text = BallsFile("Balls.form");
    desk::ReadFormText(*this, StaticClassInfo,
                       std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), options);
}

void TForm1::FormCreate(desk::TObject* /*Sender*/) {
    Star->SprPathFunc = StarPath;
    Star->StartTimed(-1);  // unbounded

    zyn::TZynSprite* balls[] = {RedBall, BlueBall, GreenBall};
    const zyn::TSprPathFunc paths[] = {BallPath<0>, BallPath<1>, BallPath<2>};
    const zyn::TSprTimeProc borders[] = {BallBorder<0>, BallBorder<1>, BallBorder<2>};
    const zyn::TSprCollisionProc hits[] = {BallHit<0>, BallHit<1>, BallHit<2>};
    for (int i = 0; i < 3; ++i) {
        balls[i]->SprPathFunc = paths[i];
        balls[i]->SprOnBorder = borders[i];
        balls[i]->SprOnCollision = hits[i];
    }
    const double now = desk::Time();
    Launch(0, 60, 60, 70, 45, now);
    Launch(1, 250, 70, -55, 65, now);
    Launch(2, 160, 190, 40, -75, now);
    for (zyn::TZynSprite* ball : balls) ball->StartTimed(-1);
}

void TForm1::FormMouseUp(desk::TObject* Sender, desk::TMouseButton Button, desk::TShiftState Shift, desk::Integer X,
                         desk::Integer Y) {
    zyn::TZynSprite* dropped = ZynSpriteBgr1->BgrDragging ? ZynSpriteBgr1->BgrDragSprite.Get() : nullptr;
    ZynSpriteBgr1->ZynSpriteBgrMouseUp(Sender, Button, Shift, X, Y);
    // While it was dragged its path went on; a new run from the drop point
    // keeps it where it was let go.
    if (const int i = BallIndex(dropped); i >= 0)
        Launch(i, dropped->SprPos->x, dropped->SprPos->y, Runs[i].Vx, Runs[i].Vy, desk::Time());
}

void Launch(int Ball, double X, double Y, double Vx, double Vy, double Time) { Runs[Ball] = {X, Y, Vx, Vy, Time}; }

}  // namespace Balls
