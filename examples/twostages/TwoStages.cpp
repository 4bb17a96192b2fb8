// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// TwoStages: two stages in one window, each with its own sprites.
//
// A stage collects the sprites that its parent owns, and none when that
// parent owns more than one stage, so each stage here sits in a panel of its
// own (a plain TWinControl) that owns the stage and its sprites. Both stages
// run from the same idle time, one chained behind the other: on the left a
// ball bounces on the floor, on the right a moon circles a planet. Each
// stage's mouse handling is its own; the moon can be dragged off its orbit
// for as long as the button is held.
//
// One file: the form unit, then main() with the Qt host. The example's
// headless test and the snapshot tool compile it with ZYN_EXAMPLE_NO_MAIN.
// The picture beside it, TwoStages.png, is made by the snapshot tool:
//
//     build/tools/snapshot twostages --seconds 3.1 --window --out examples/twostages/TwoStages.png
#include <desk/Classes.h>
#include <desk/Controls.h>
#include <desk/Forms.h>
#include <desk/Graphics.h>
#include <zyn/ZynSpBg.h>
#include <zyn/ZynSprt.h>

#include <cmath>
#include <numbers>

namespace TwoStages {

constexpr double kSecond = desk::SecondsToDays(1.0);

/// A disc of one colour on black, the sprites' transparent colour.
desk::TBitmap Disc(int size, desk::TColor color) {
    desk::TBitmap disc(size, size);
    disc.Canvas().Brush.Color = desk::clBlack;
    disc.Canvas().FillRect(desk::Rect(0, 0, size, size));
    const double r = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if ((x + 0.5 - r) * (x + 0.5 - r) + (y + 0.5 - r) * (y + 0.5 - r) < r * r)
                disc.Canvas().SetPixel(x, y, color);
    return disc;
}

/// One panel: a stage of `width` x `height` filled with `background`,
/// owned by the panel and shown in it.
zyn::TZynSpriteBgr* StageIn(desk::TWinControl& panel, int width, int height, desk::TColor background) {
    auto* stage = new zyn::TZynSpriteBgr(&panel);  // owned by the panel
    stage->SetParent(&panel);
    stage->SetBounds(0, 0, width, height);
    stage->Canvas().Brush.Color = background;
    stage->Canvas().FillRect(desk::Rect(0, 0, width, height));
    return stage;
}

/// A sprite owned by the panel, the picture given.
zyn::TZynSprite* SpriteIn(desk::TWinControl& panel, const desk::TBitmap& picture) {
    auto* sprite = new zyn::TZynSprite(&panel);
    sprite->SetParent(&panel);
    sprite->SetSprSpriteBitmap(picture);
    return sprite;
}

class TForm1 : public desk::TForm {
public:
    explicit TForm1(desk::TComponent* Owner);

    desk::TWinControl* LeftPanel = nullptr;
    desk::TWinControl* RightPanel = nullptr;
    zyn::TZynSpriteBgr* LeftStage = nullptr;
    zyn::TZynSpriteBgr* RightStage = nullptr;
    zyn::TZynSprite* Ball = nullptr;
    zyn::TZynSprite* Planet = nullptr;
    zyn::TZynSprite* Moon = nullptr;
};

TForm1* Form1 = nullptr;

/// The ball: up and down in a parabola, a bounce every 1.2 seconds.
desk::TPoint BallPath(double T) {
    const double t = std::fmod((T - Form1->Ball->SprStartTime) / kSecond, 1.2) / 1.2;  // 0 .. 1
    return desk::Point(100, desk::Round16(160 - 560 * t * (1 - t)));
}

/// The moon: round the planet at the stage's centre, once in five seconds.
desk::TPoint MoonPath(double T) {
    const double a = (T - Form1->Moon->SprStartTime) / kSecond / 5 * 2 * std::numbers::pi;
    return desk::Point(desk::Round16(100 + 70 * std::cos(a)), desk::Round16(90 + 55 * std::sin(a)));
}

TForm1::TForm1(desk::TComponent* Owner) : desk::TForm(Owner) {
    SetCaption("Two stages");
    SetClientWidth(430);
    SetClientHeight(200);

    LeftPanel = new desk::TWinControl(this);  // owned by the form
    LeftPanel->SetParent(this);
    LeftPanel->SetBounds(10, 10, 200, 180);
    LeftStage = StageIn(*LeftPanel, 200, 180, desk::clMaroon);
    LeftStage->Canvas().Brush.Color = desk::clOlive;  // the floor
    LeftStage->Canvas().FillRect(desk::Rect(0, 174, 200, 180));
    Ball = SpriteIn(*LeftPanel, Disc(28, desk::clYellow));

    RightPanel = new desk::TWinControl(this);
    RightPanel->SetParent(this);
    RightPanel->SetBounds(220, 10, 200, 180);
    RightStage = StageIn(*RightPanel, 200, 180, desk::clNavy);
    Planet = SpriteIn(*RightPanel, Disc(50, desk::clAqua));
    Moon = SpriteIn(*RightPanel, Disc(18, desk::clSilver));
    Moon->SprDragable = true;

    Ball->SprPathFunc = BallPath;
    Ball->StartTimed(-1);
    Planet->ShowAt(desk::Point(100, 90));
    Moon->SprPathFunc = MoonPath;
    Moon->StartTimed(-1);
}

}  // namespace TwoStages

#ifndef ZYN_EXAMPLE_NO_MAIN
#include <desk/QtHost.h>

int main(int argc, char** argv) {
    desk::TQtHost host(argc, argv);
    desk::TApplication app(host);
    app.CreateForm(TwoStages::Form1);
    return app.Run();
}
#endif
