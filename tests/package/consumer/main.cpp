// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// A program of its own built against the ZynSprite package: one form with a
// stage and one sprite, run on the headless host. The sprite crosses the
// stage in one second; half-way through, the program reads the visible
// picture and checks that the sprite is drawn there and the background is
// back where it started. Exit code 0 when both hold.
//
// With ZYN_CONSUMER_QT (the build links ZynSprite::qt), `consumer --qt` runs
// the same form on the Qt host for ten frames and ends.
#include <desk/Classes.h>
#include <desk/Controls.h>
#include <desk/Forms.h>
#include <desk/Graphics.h>
#include <desk/HeadlessHost.h>
#include <zyn/ZynSpBg.h>
#include <zyn/ZynSprt.h>
#ifdef ZYN_CONSUMER_QT
#include <desk/QtHost.h>
#endif

#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

namespace {

// A picture as form data holds it: the bytes of a PNG file image.
std::vector<std::uint8_t> FilledPicture(int width, int height, desk::TColor color) {
    desk::TBitmap bitmap(width, height);
    bitmap.Canvas().Brush.Color = color;
    bitmap.Canvas().FillRect(desk::Rect(0, 0, width, height));
    return bitmap.SaveToPngMemory();
}

const std::vector<std::uint8_t> Background = FilledPicture(100, 60, desk::clNavy);
const std::vector<std::uint8_t> Square = FilledPicture(10, 10, desk::clRed);

class TMainForm : public desk::TForm {
public:
    explicit TMainForm(desk::TComponent* Owner);

    zyn::TZynSpriteBgr* ZynSpriteBgr1 = nullptr;
    zyn::TZynSprite* ZynSprite1 = nullptr;

    /// OnCreate: the sprite crosses the stage from left to right in one second.
    void FormCreate(desk::TObject*) { ZynSprite1->MoveLinear(desk::Point(10, 30), desk::Point(90, 30), 1.0); }

    [[nodiscard]] const desk::TClassInfo& ClassInfo() const override { return StaticClassInfo; }
    static const desk::TClassInfo StaticClassInfo;
};

ZYN_FORM_CLASS(TMainForm, desk::TForm, (FormCreate), (ZynSpriteBgr1, ZynSprite1));

const desk::TStoredForm MainFormData{
    "MainForm",
    {
        {"Caption", std::string_view{"Consumer"}},
        {"OnCreate", desk::TIdent{"FormCreate"}},
    },
    {
        {&zyn::TZynSpriteBgr::StaticClassInfo, "ZynSpriteBgr1", {{"Picture", desk::TPictureData{Background}}}},
        {&zyn::TZynSprite::StaticClassInfo,
         "ZynSprite1",
         {
             {"Width", std::int64_t{10}},
             {"Height", std::int64_t{10}},
             {"Visible", false},
             {"SprSpriteBitmap", desk::TPictureData{Square}},
             {"SprTrColor", desk::TIdent{"clBlack"}},
             {"SprRefX", std::int64_t{5}},
             {"SprRefY", std::int64_t{5}},
             {"SprGuessBgr", true},
         }},
    }};

TMainForm::TMainForm(desk::TComponent* Owner) : desk::TForm(Owner) {
    desk::ReadComponents(*this, StaticClassInfo, MainFormData);
}

TMainForm* MainForm = nullptr;

int RunHeadless() {
    desk::THeadlessHost host;
    desk::TApplication app(host);
    app.CreateForm(MainForm);
    host.Idle();             // the first frame, at the start of the move
    host.RunFor(0.5, 0.02);  // half-way: the square's centre at (50, 30)
    const desk::TBitmap* shown = host.VisiblePicture(*MainForm->ZynSpriteBgr1);
    const bool drawn = shown && shown->Canvas().Pixel(50, 30) == desk::clRed;
    const bool restored = shown && shown->Canvas().Pixel(10, 30) == desk::clNavy;
    std::printf("headless host: sprite at (%d, %d) %s, its start %s\n", MainForm->ZynSprite1->SprPos->x,
                MainForm->ZynSprite1->SprPos->y, drawn ? "drawn" : "NOT drawn", restored ? "restored" : "NOT restored");
    return drawn && restored && host.Errors().empty() ? 0 : 1;
}

#ifdef ZYN_CONSUMER_QT
int RunQt(int argc, char** argv) {
    desk::TQtHost host(argc, argv);
    desk::TApplication app(host);
    // Installed before the form, so the stage chains it after each frame.
    int frames = 0;
    app.OnIdle = [&](desk::TObject*, bool&) {
        if (++frames == 10) app.Terminate(0);
    };
    app.CreateForm(MainForm);
    const int code = app.Run();
    std::printf("Qt host: %d frames, exit code %d\n", frames, code);
    return code;
}
#endif

}  // namespace

int main(int argc, char** argv) {
#ifdef ZYN_CONSUMER_QT
    if (argc > 1 && std::string_view(argv[1]) == "--qt") return RunQt(argc, argv);
#endif
    return RunHeadless();
}
