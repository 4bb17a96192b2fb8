// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// CodeForm: a form built in code, without a form file.
//
// The form's constructor makes everything a form file would hold: the stage
// with a background drawn on its canvas, two sprites with pictures drawn in
// code, a label and a button, each owned by the form (which frees them) and
// shown in it. A red block runs to and fro along the stage; the green one
// stands and can be dragged into its way with the mouse, and the two beep
// when they meet. The button pauses and resumes the animation.
//
// One file: the form unit, then main() with the Qt host. The example's
// headless test and the snapshot tool compile it with ZYN_EXAMPLE_NO_MAIN.
// The picture beside it, CodeForm.png, is made by the snapshot tool:
//
//     build/tools/snapshot codeform --drag 140,135-140,95 --at 1 --for 0.5 --seconds 2.2 --window --out examples/codeform/CodeForm.png
#include <desk/Classes.h>
#include <desk/Controls.h>
#include <desk/Forms.h>
#include <desk/Graphics.h>
#include <zyn/ZynSpBg.h>
#include <zyn/ZynSprt.h>

#include <cmath>
#include <string>

namespace CodeForm {

constexpr double kSecond = desk::SecondsToDays(1.0);

/// A square picture of one colour on black, the sprites' transparent colour.
desk::TBitmap Block(int size, desk::TColor color) {
    desk::TBitmap block(size, size);
    block.Canvas().Brush.Color = desk::clBlack;
    block.Canvas().FillRect(desk::Rect(0, 0, size, size));
    block.Canvas().Brush.Color = color;
    block.Canvas().FillRect(desk::Rect(2, 2, size - 2, size - 2));
    return block;
}

class TForm1 : public desk::TForm {
public:
    explicit TForm1(desk::TComponent* Owner);

    zyn::TZynSpriteBgr* Stage = nullptr;
    zyn::TZynSprite* Red = nullptr;
    zyn::TZynSprite* Green = nullptr;
    desk::TLabel* Hint1 = nullptr;
    desk::TButton* Pause = nullptr;
};

TForm1* Form1 = nullptr;

/// The red block's path: to and fro along the middle of the stage, one way
/// in three seconds.
desk::TPoint RedPath(double T) {
    const double phase = std::fmod((T - Form1->Red->SprStartTime) / kSecond / 3, 2.0);
    const double along = phase < 1 ? phase : 2 - phase;  // 0 .. 1 .. 0
    return desk::Point(desk::Round16(30 + along * 220), 85);
}

/// The two blocks touch: one beep per meeting (the pair is tested in every
/// frame, so a meeting counts only after a frame without one).
bool Touching = false;
void RedMeets(zyn::TZynSprite* /*Other*/, double /*T*/) {
    if (!Touching) desk::MessageBeep(desk::MB_ICONASTERISK);
    Touching = true;
}
void RedAlone(double /*T*/) { Touching = false; }

TForm1::TForm1(desk::TComponent* Owner) : desk::TForm(Owner) {
    SetCaption("A form built in code");
    SetClientWidth(300);
    SetClientHeight(230);

    // The stage: its canvas is a bitmap of the stage's size, the background.
    Stage = new zyn::TZynSpriteBgr(this);  // owned by the form
    Stage->Name = "Stage";
    Stage->SetParent(this);
    Stage->SetBounds(10, 10, 280, 170);
    desk::TCanvas& field = Stage->Canvas();
    for (int y = 0; y < 170; y += 10)
        for (int x = 0; x < 280; x += 10) {
            field.Brush.Color = (x + y) / 10 % 2 ? desk::clNavy : desk::clTeal;
            field.FillRect(desk::Rect(x, y, x + 10, y + 10));
        }

    // The sprites: a picture each, colliding, the green one draggable. The
    // stage collects the sprites its parent owns at its first frame.
    Red = new zyn::TZynSprite(this);
    Red->Name = "Red";
    Red->SetParent(this);
    Red->SetSprSpriteBitmap(Block(30, desk::clRed));
    Red->SprColliding = true;
    Red->SprOnCollision = RedMeets;
    Red->SprOnNoCollision = RedAlone;
    Green = new zyn::TZynSprite(this);
    Green->Name = "Green";
    Green->SetParent(this);
    Green->SetSprSpriteBitmap(Block(40, desk::clLime));
    Green->SprColliding = true;
    Green->SprDragable = true;

    Hint1 = new desk::TLabel(this);
    Hint1->Name = "Hint1";
    Hint1->SetParent(this);
    Hint1->SetBounds(10, 192, 190, 20);
    Hint1->SetCaption("Drag the green block.");

    Pause = new desk::TButton(this);
    Pause->Name = "Pause";
    Pause->SetParent(this);
    Pause->SetBounds(210, 188, 80, 28);
    Pause->SetCaption("Pause");
    Pause->OnClick = [this](desk::TObject*) {
        Stage->BgrRunning = !Stage->BgrRunning;
        Pause->SetCaption(Stage->BgrRunning ? "Pause" : "Go on");
    };

    Red->SprPathFunc = RedPath;
    Red->StartTimed(-1);  // unbounded
    Green->ShowAt(desk::Point(140, 135));
}

}  // namespace CodeForm

#ifndef ZYN_EXAMPLE_NO_MAIN
#include <desk/QtHost.h>

int main(int argc, char** argv) {
    desk::TQtHost host(argc, argv);
    desk::TApplication app(host);
    app.CreateForm(CodeForm::Form1);
    return app.Run();
}
#endif
