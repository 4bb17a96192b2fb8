// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Balls: the form unit of the Balls example.
//
// Three balls run in straight lines across a star-lit stage. They bounce off
// the stage's edges (the sprites' border callback, with the default sound)
// and off each other (the collision callback, with the asterisk sound), and
// the red one can be picked up with the mouse and thrown. A star stands in
// the middle and pulses.
//
// The window and everything on it come from the form file Balls.form, which
// the build compiles into the program with its pictures; FormCreate only
// installs the callbacks and starts the motions.
#pragma once

#include "zyn/ZynSpBg.h"
#include "zyn/ZynSprt.h"

#include "desk/Classes.h"
#include "desk/Controls.h"
#include "desk/Types.h"

namespace Balls {

class TForm1 : public desk::TForm {
public:
    /// Reads the form file into the new form.
    explicit TForm1(desk::TComponent* Owner);

    // Published fields, set by name when the form file is read.
    zyn::TZynSpriteBgr* ZynSpriteBgr1 = nullptr;
    zyn::TZynSprite* Star = nullptr;
    zyn::TZynSprite* RedBall = nullptr;
    zyn::TZynSprite* BlueBall = nullptr;
    zyn::TZynSprite* GreenBall = nullptr;
    desk::TLabel* Label1 = nullptr;

    // Published methods, named by the form file.

    /// OnCreate: the star pulses at the centre, the balls start moving.
    void FormCreate(desk::TObject* Sender);
    /// The stage's OnMouseUp: the stage's own release, then a ball that was
    /// dragged goes on from where it was dropped.
    void FormMouseUp(desk::TObject* Sender, desk::TMouseButton Button, desk::TShiftState Shift, desk::Integer X,
                     desk::Integer Y);

    [[nodiscard]] const desk::TClassInfo& ClassInfo() const override { return StaticClassInfo; }
    static const desk::TClassInfo StaticClassInfo;
};

/// The program's one form; null until it is created.
extern TForm1* Form1;

/// A ball's straight run: where it was at clock time Start (days) and its
/// velocity in pixels per second. Its path function reads it; a bounce or a
/// throw starts a new run from the ball's place at that moment.
struct TRun {
    double X = 0, Y = 0;
    double Vx = 0, Vy = 0;
    double Start = 0;
};

/// The runs of the red, blue and green ball.
extern TRun Runs[3];

/// Starts ball `Ball` (0 red, 1 blue, 2 green) at (X, Y) with velocity
/// (Vx, Vy) pixels per second from clock time `Time`.
void Launch(int Ball, double X, double Y, double Vx, double Vy, double Time);

}  // namespace Balls
