// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// PathDrag: a sprite dragged along a path.
//
// A bead runs round an oval track drawn on the stage. Pressed with the left
// mouse button it stops and, while the button is held, follows the pointer
// along the track, to the point of the track in the pointer's direction from
// the centre; let go, it runs on from there. The form handles the stage's
// mouse events itself: the path function reads where the bead was left or
// where the pointer holds it, so the bead never leaves its track.
//
// One file: the form unit, then main() with the Qt host. The example's
// headless test and the snapshot tool compile it with ZYN_EXAMPLE_NO_MAIN.
// The picture beside it, PathDrag.png, is made by the snapshot tool:
//
//     build/tools/snapshot pathdrag --down 269,101 --at 0.04 --move 230,40 --at 0.4 --move 120,20 --at 0.8 --seconds 1.2 --out examples/pathdrag/PathDrag.png
#include <desk/Classes.h>
#include <desk/Controls.h>
#include <desk/Forms.h>
#include <desk/Graphics.h>
#include <zyn/ZynSpBg.h>
#include <zyn/ZynSprt.h>

#include <cmath>
#include <numbers>

namespace PathDrag {

constexpr double kSecond = desk::SecondsToDays(1.0);
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr int kCentreX = 150, kCentreY = 100, kRadiusX = 120, kRadiusY = 70;
constexpr double kTurnsPerSecond = 0.125;

/// The track: the point at angle `a` (radians, clockwise from the right).
desk::TPoint OnTrack(double a) {
    return desk::Point(desk::Round16(kCentreX + kRadiusX * std::cos(a)),
                       desk::Round16(kCentreY + kRadiusY * std::sin(a)));
}

/// Where the bead is: the angle it had at clock time `Since`, and whether the
/// mouse holds it there.
struct TBead {
    double Angle = 0;
    double Since = 0;
    bool Held = false;
};
TBead Where;

/// The bead's angle at time T: held, where the pointer put it; else running
/// on from where it was left.
double BeadAngle(double T) {
    if (Where.Held) return Where.Angle;
    return Where.Angle + (T - Where.Since) / kSecond * kTurnsPerSecond * kTwoPi;
}

desk::TPoint BeadPath(double T) { return OnTrack(BeadAngle(T)); }

class TForm1 : public desk::TForm {
public:
    explicit TForm1(desk::TComponent* Owner);

    zyn::TZynSpriteBgr* Stage = nullptr;
    zyn::TZynSprite* Bead = nullptr;

    // The stage's mouse events, in its client coordinates.
    void StageMouseDown(desk::TObject* Sender, desk::TMouseButton Button, desk::TShiftState Shift, desk::Integer X,
                        desk::Integer Y);
    void StageMouseMove(desk::TObject* Sender, desk::TShiftState Shift, desk::Integer X, desk::Integer Y);
    void StageMouseUp(desk::TObject* Sender, desk::TMouseButton Button, desk::TShiftState Shift, desk::Integer X,
                      desk::Integer Y);
};

TForm1* Form1 = nullptr;

TForm1::TForm1(desk::TComponent* Owner) : desk::TForm(Owner) {
    SetCaption("A bead on its track");
    SetClientWidth(300);
    SetClientHeight(200);

    Stage = new zyn::TZynSpriteBgr(this);  // owned by the form
    Stage->SetParent(this);
    Stage->SetBounds(0, 0, 300, 200);
    desk::TCanvas& canvas = Stage->Canvas();
    canvas.Brush.Color = desk::clGreen;
    canvas.FillRect(desk::Rect(0, 0, 300, 200));
    canvas.Brush.Color = desk::clSilver;  // the track, a dot every few degrees
    for (int k = 0; k < 180; ++k) {
        const desk::TPoint p = OnTrack(k * kTwoPi / 180);
        canvas.FillRect(desk::Rect(p.x - 1, p.y - 1, p.x + 2, p.y + 2));
    }

    desk::TBitmap bead(24, 24);  // a red disc on black, the transparent colour
    bead.Canvas().Brush.Color = desk::clBlack;
    bead.Canvas().FillRect(desk::Rect(0, 0, 24, 24));
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            if ((x - 11.5) * (x - 11.5) + (y - 11.5) * (y - 11.5) < 12 * 12) bead.Canvas().SetPixel(x, y, desk::clRed);
    Bead = new zyn::TZynSprite(this);
    Bead->SetParent(this);
    Bead->SetSprSpriteBitmap(bead);

    // The form's handlers in place of the stage's own picking and dragging.
    Stage->OnMouseDown = [this](desk::TObject* s, desk::TMouseButton b, desk::TShiftState sh, desk::Integer x,
                                desk::Integer y) { StageMouseDown(s, b, sh, x, y); };
    Stage->OnMouseMove = [this](desk::TObject* s, desk::TShiftState sh, desk::Integer x, desk::Integer y) {
        StageMouseMove(s, sh, x, y);
    };
    Stage->OnMouseUp = [this](desk::TObject* s, desk::TMouseButton b, desk::TShiftState sh, desk::Integer x,
                              desk::Integer y) { StageMouseUp(s, b, sh, x, y); };

    Where = TBead{0, desk::Time(), false};
    Bead->SprPathFunc = BeadPath;
    Bead->StartTimed(-1);
}

void TForm1::StageMouseDown(desk::TObject*, desk::TMouseButton Button, desk::TShiftState, desk::Integer X,
                            desk::Integer Y) {
    if (Button != desk::TMouseButton::mbLeft || !Bead->HitTest(desk::Point(X, Y))) return;
    Where = TBead{BeadAngle(desk::Time()), desk::Time(), true};
}

void TForm1::StageMouseMove(desk::TObject*, desk::TShiftState, desk::Integer X, desk::Integer Y) {
    if (!Where.Held || (X == kCentreX && Y == kCentreY)) return;
    // The track's point in the pointer's direction: the angle on the oval
    // scaled to a circle.
    Where.Angle = std::atan2(double(Y - kCentreY) / kRadiusY, double(X - kCentreX) / kRadiusX);
}

void TForm1::StageMouseUp(desk::TObject*, desk::TMouseButton Button, desk::TShiftState, desk::Integer, desk::Integer) {
    if (Button != desk::TMouseButton::mbLeft || !Where.Held) return;
    Where.Held = false;
    Where.Since = desk::Time();
}

}  // namespace PathDrag

#ifndef ZYN_EXAMPLE_NO_MAIN
#include <desk/QtHost.h>

int main(int argc, char** argv) {
    desk::TQtHost host(argc, argv);
    desk::TApplication app(host);
    app.CreateForm(PathDrag::Form1);
    return app.Run();
}
#endif
