// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Untdemo3: the form unit of ORBIX3.
//
// A 400 by 400 star-field stage with six sprites (red dot, sun, comet, Earth,
// rocket, supernova), two hint labels and three buttons. FormCreate sets the
// scene up: the sun stands at the centre, the Earth circles it
// counter-clockwise and the comet runs clockwise on a tall ellipse, both once
// a minute. "Super Nova" sends the red dot to the centre, where it sets off a
// growing supernova that removes whatever it reaches; "Rocket" flies the
// rocket across the stage; "Restart" brings sun, comet and Earth back. The
// comet and the rocket can be dragged with the left mouse button.
//
// The path functions and collision callbacks are plain procedures of the
// unit; they reach the stage and the sprites through the global Form1.
#pragma once

#include "zyn/ZynSpBg.h"
#include "zyn/ZynSprt.h"

#include "desk/Classes.h"
#include "desk/Controls.h"
#include "desk/Types.h"

namespace Untdemo3 {

class TForm1 : public desk::TForm {
public:
    // Published fields: the form's components, set by name from the stored form.
    zyn::TZynSpriteBgr* ZynSpriteBgr1 = nullptr;  ///< the stage
    zyn::TZynSprite* ZynSprite1 = nullptr;        ///< red dot
    zyn::TZynSprite* ZynSprite2 = nullptr;        ///< sun
    zyn::TZynSprite* ZynSprite3 = nullptr;        ///< comet
    zyn::TZynSprite* ZynSprite4 = nullptr;        ///< Earth
    zyn::TZynSprite* ZynSprite5 = nullptr;        ///< rocket
    zyn::TZynSprite* ZynSprite6 = nullptr;        ///< supernova
    desk::TLabel* Label1 = nullptr;
    desk::TLabel* Label2 = nullptr;
    desk::TButton* Button1 = nullptr;  ///< "Super Nova"
    desk::TButton* Button2 = nullptr;  ///< "Rocket"
    desk::TButton* Button3 = nullptr;  ///< "Restart"

    /// Reads the stored form (Form1Data) into the new form.
    explicit TForm1(desk::TComponent* Owner);

    // Published methods, named by the stored form.

    /// OnCreate: installs paths and callbacks and starts the two orbits.
    void FormCreate(desk::TObject* Sender);
    /// "Super Nova": arms the supernova and sends the red dot to the centre.
    void Button1Click(desk::TObject* Sender);
    /// "Rocket": flies the rocket from the lower-right to the upper-left corner.
    void Button2Click(desk::TObject* Sender);
    /// "Restart": sun, comet and Earth back on their paths, supernova put away.
    void Button3Click(desk::TObject* Sender);
    /// The stage's OnMouseDown: the stage's own press handling, then a grabbed
    /// rocket stops its flight and stays visible.
    void FormMouseDown(desk::TObject* Sender, desk::TMouseButton Button, desk::TShiftState Shift, desk::Integer X,
                       desk::Integer Y);

    [[nodiscard]] const desk::TClassInfo& ClassInfo() const override { return StaticClassInfo; }
    static const desk::TClassInfo StaticClassInfo;
};

/// The stored form: the window's values, then the stage, the six sprites, the
/// two labels and the three buttons in creation order.
extern const desk::TStoredForm Form1Data;

// Program state, initialised at program start.

/// The program's one form; null until the application creates it.
extern TForm1* Form1;
/// The comet is touching the Earth.
extern bool Touching;
/// The red dot has set the supernova off.
extern bool Exploded;

// Path functions (TSprPathFunc): the reference-point position at clock time
// Time (days); each also sets its sprite's scale and depends only on the time
// and the sprite's SprStartTime, so repeated calls in one frame agree.

/// Comet: clockwise on an ellipse of half-axes W/3 and 0.55 W, one turn a
/// minute, starting below the stage; size 2 at the bottom, 0 at the top, and
/// mirrored so that the tail points away from the centre.
desk::TPoint CometPath(double Time);
/// Earth: counter-clockwise on a circle of radius W/3, one turn a minute,
/// starting at the top; scale 0.1 at the top, 1.9 at the bottom.
desk::TPoint EarthPath(double Time);
/// Supernova: at the centre, growing 6.25 times its size per second; hidden
/// after 17 seconds.
desk::TPoint NovaPath(double Time);

// Collision callbacks.

/// Earth's SprOnCollision: sounds at the first contact with the comet and
/// keeps the Earth in front of the comet on the left half, behind it on the
/// right half.
void EarthCollision(zyn::TZynSprite* Other, double Time);
/// Earth's SprOnNoCollision: sounds once when the comet has just left.
void EarthNoCollision(double Time);
/// Supernova's SprOnCollision: the red dot sets it off; once it has gone off,
/// everything it reaches is stopped and hidden.
void NovaCollision(zyn::TZynSprite* Other, double Time);

}  // namespace Untdemo3
