// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Untdemo2: the form unit of ORBIX2.
//
// One window with a 400 x 400 star-field stage and three sprites: the sun
// standing at the centre (ZynSprite1), a comet on a tall ellipse
// (ZynSprite2) and the Earth on a circle (ZynSprite3). Both orbits take one
// minute. The program beeps when comet and Earth first touch and again when
// they part, and while they touch it keeps the Earth in front of the comet on
// the left half of the stage and behind it on the right half.
//
// Everything the form holds comes from its stored form (Untdemo2Form.cpp);
// FormCreate only installs the path functions and callbacks and starts the
// motions. The path functions and callbacks are plain functions: they reach
// the stage and the sprites through the global Form1.
#pragma once

#include "zyn/ZynSpBg.h"
#include "zyn/ZynSprt.h"

#include "desk/Classes.h"
#include "desk/Controls.h"
#include "desk/Types.h"

namespace Untdemo2 {

class TForm1 : public desk::TForm {
public:
    /// Reads the stored form: the window, then the stage and the three sprites.
    explicit TForm1(desk::TComponent* Owner);

    zyn::TZynSpriteBgr* ZynSpriteBgr1 = nullptr;  ///< the stage
    zyn::TZynSprite* ZynSprite1 = nullptr;        ///< the sun
    zyn::TZynSprite* ZynSprite2 = nullptr;        ///< the comet
    zyn::TZynSprite* ZynSprite3 = nullptr;        ///< the Earth

    /// OnCreate: installs the paths and the Earth's callbacks, starts both
    /// orbits and puts the sun at the stage's centre.
    void FormCreate(desk::TObject* Sender);

    [[nodiscard]] const desk::TClassInfo& ClassInfo() const override { return StaticClassInfo; }
    static const desk::TClassInfo StaticClassInfo;
};

/// The stored form that the constructor reads.
extern const desk::TStoredForm Form1Data;

// Program state. Both start as below when the program starts; a host that
// creates the form again (tests) sets them back to these values first.

/// The program's one form; null until it is created.
extern TForm1* Form1;
/// The comet touches the Earth: set at the first frame of a contact, cleared
/// at the first frame in which the Earth touches nothing.
extern bool Touching;

/// The Earth's reference point at clock time `Time` (days): one turn a
/// minute counter-clockwise on a circle of radius W/3 round the stage's
/// centre, starting at the top. Sets the Earth's scale to 1 - sin t (0 at
/// the top, 2 at the bottom).
desk::TPoint EarthPath(double Time);
/// The comet's reference point: one turn a minute clockwise on an ellipse
/// with half-axes W/3 and 0.55 W, starting at the bottom. Sets its scales to
/// +-(1 - sin t), the signs mirroring the picture so that the tail points
/// away from the centre.
desk::TPoint CometPath(double Time);
/// The Earth's collision procedure: beeps (asterisk) at the first contact
/// with the comet and sets the drawing order for the Earth's half.
void EarthCollision(zyn::TZynSprite* Other, double Time);
/// The Earth's no-collision procedure: beeps (default sound) once when the
/// contact has just ended.
void EarthNoCollision(double Time);

}  // namespace Untdemo2
