// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The kit example of README.md, compiled from the README itself (the build
// takes the block out of it) inside a form unit of three sprites, and run on
// the headless host at a real window's frame rate and at 50 frames a second.
#include "KitSupport.h"

#include "desk/Forms.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace readme {

/// The form unit the example belongs to: a stage and three sprites read from
/// `FormData`, and the OnCreate handler that the example defines.
class TForm1 : public desk::TForm {
public:
    explicit TForm1(desk::TComponent* Owner);

    zyn::TZynSpriteBgr* ZynSpriteBgr1 = nullptr;
    zyn::TZynSprite* ZynSprite1 = nullptr;
    zyn::TZynSprite* ZynSprite2 = nullptr;
    zyn::TZynSprite* ZynSprite3 = nullptr;

    void FormCreate(desk::TObject* Sender);

    [[nodiscard]] const desk::TClassInfo& ClassInfo() const override { return StaticClassInfo; }
    static const desk::TClassInfo StaticClassInfo;
};

TForm1* Form1 = nullptr;
const desk::TStoredForm* FormData = nullptr;

ZYN_FORM_CLASS(TForm1, desk::TForm, (FormCreate), (ZynSpriteBgr1, ZynSprite1, ZynSprite2, ZynSprite3));

TForm1::TForm1(desk::TComponent* Owner) : desk::TForm(Owner) {
    desk::ReadComponents(*this, StaticClassInfo, *FormData);
}

#include "ReadmeKitExample.inc"

}  // namespace readme

namespace {

using kittest::Int;

class ReadmeKitExample : public ::testing::TestWithParam<double> {
protected:
    void SetUp() override {
        // A 400 x 400 stage and three discs of 50 pixels, the collision circle of
        // their size round their centre.
        data.Stage(400, 400);
        for (const char* name : {"ZynSprite1", "ZynSprite2", "ZynSprite3"})
            data.Sprite(name, kittest::Figure(50, 50), desk::TIdent{"clBlack"},
                        {{"SprScaleX", 1.0},
                         {"SprScaleY", 1.0},
                         {"SprRefX", Int(25)},
                         {"SprRefY", Int(25)},
                         {"SprRadiusX", Int(25)},
                         {"SprRadiusY", Int(25)}});
        stored = data.Data();
        stored.Props.push_back({"OnCreate", desk::TIdent{"FormCreate"}});
        readme::FormData = &stored;
        readme::Form1 = nullptr;
        readme::LastContact = -1;
        host.RecordRepaints = false;
        app.CreateForm(readme::Form1);
        ASSERT_NE(readme::Form1, nullptr);
        ASSERT_TRUE(host.Errors().empty()) << host.Errors().front();
    }

    kittest::TFormData data;
    desk::TStoredForm stored;
    desk::THeadlessHost host;
    desk::TApplication app{host};
};

// What the README says the code does: the first sprite stands at the centre,
// the comet circles it, the third crosses the stage in 8 s and vanishes, and
// the comet sounds once when the two touch (about 6.3 s in), however short
// the frames.
TEST_P(ReadmeKitExample, CometSoundsOnceWhenTheCrossingSpriteTouchesIt) {
    const double step = GetParam();
    const double start = host.Now();
    const auto seconds = [&] { return (host.Now() - start) * 24 * 60 * 60; };
    std::vector<double> sounds;
    const int checkEvery = step < 0.02 ? static_cast<int>(0.02 / step) : 1;  // the picture every 20 ms
    for (int frame = 1; seconds() < 9; ++frame) {
        host.AdvanceSeconds(step);
        host.Idle();
        ASSERT_TRUE(host.Errors().empty()) << host.Errors().front();
        if (sounds.size() < host.Beeps().size()) sounds.push_back(seconds());
        if (frame % checkEvery == 0) {
            ASSERT_TRUE(kittest::MatchesRecomposite(*readme::Form1->ZynSpriteBgr1));
        }
    }
    ASSERT_EQ(host.Beeps(), (std::vector<unsigned>{desk::MB_ICONASTERISK}))
        << "sounds at " << ::testing::PrintToString(sounds) << " s";
    EXPECT_NEAR(sounds.front(), 6.3, 0.2);
    EXPECT_EQ(readme::Form1->ZynSprite1->SprPos, desk::Point(200, 200));
    EXPECT_FALSE(readme::Form1->ZynSprite3->SprOnStage);
    EXPECT_TRUE(readme::Form1->ZynSprite2->SprMoving);
}

INSTANTIATE_TEST_SUITE_P(FrameSteps, ReadmeKitExample, ::testing::Values(0.001, 0.02),
                         [](const ::testing::TestParamInfo<double>& step) {
                             return step.param < 0.01 ? "OneMillisecond" : "TwentyMilliseconds";
                         });

}  // namespace
