// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The error paths as a user meets them: an error raised in a frame or in a
// mouse handler shows its text in the program's message box and ends the
// program with exit code 1; a damaged picture in form data gives its clear
// error, and the half-read form is freed.
#include "KitSupport.h"
#include "Orbix3Support.h"

#include <optional>
#include <string>
#include <vector>

namespace {

using desk::TPoint;

// ---------------------------------------------------------------------------
// ORBIX3: dragging the rocket to the edge of the 16-bit coordinates

class Orbix3Errors : public orbix3test::Orbix3Test {
protected:
    /// A pixel that grabs the shown rocket with a grab offset whose x lies in
    /// low .. high.
    std::optional<TPoint> Grip(int low, int high) {
        const desk::TRect r = Rocket().SprDrawRect;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const TPoint p = desk::Point(x, y);
                if (!Rocket().HitTest(p)) continue;
                const TPoint offset = Rocket().GrabOffset(p);
                if (offset.x >= low && offset.x <= high) return p;
            }
        return std::nullopt;
    }
};

struct TDragCase {
    const char* Name;
    int OffsetLow, OffsetHigh;  // the grab offset's x
    bool RaisedByTheFrame;      // else by the mouse move itself
};
void PrintTo(const TDragCase& c, std::ostream* os) { *os << c.Name; }

class RocketDraggedAway : public Orbix3Errors, public ::testing::WithParamInterface<TDragCase> {};

// Dropped 32760 pixels to the right, the rocket's rectangle ends beyond
// 32767 and the next frame raises; a mouse point whose grab offset would put
// the rocket beyond it raises in the move already.
TEST_P(RocketDraggedAway, ShowsTheErrorAndEndsTheProgram) {
    const TDragCase& c = GetParam();
    host.Click(*Form().Button2);  // "Rocket"
    RunFor(5);
    ASSERT_TRUE(Rocket().SprOnStage);
    const std::optional<TPoint> grip = Grip(c.OffsetLow, c.OffsetHigh);
    ASSERT_TRUE(grip) << "no pixel grabs the rocket with that offset";
    host.MouseDown(Stage(), desk::TMouseButton::mbLeft, grip->x, grip->y);
    ASSERT_EQ(Stage().BgrDragSprite, &Rocket());
    const int offset = Rocket().GrabOffset(*grip).x;
    host.MouseMove(Stage(), c.RaisedByTheFrame ? 32760 + offset : 32767, grip->y);
    EXPECT_EQ(host.Errors().empty(), c.RaisedByTheFrame);
    host.AdvanceSeconds(0.05);
    host.Idle();

    EXPECT_EQ(host.Errors(), std::vector<std::string>{"Integer overflow"}) << "one message box, with the text";
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(app.ExitCode(), 1);
    EXPECT_FALSE(Stage().BgrInFrame) << "the frame's closing steps ran";
    EXPECT_EQ(app.Run(), 1) << "the program ends with exit code 1";
}

INSTANTIATE_TEST_SUITE_P(Orbix3, RocketDraggedAway,
                         ::testing::Values(TDragCase{"InTheFrame", 0, 7, true},
                                           TDragCase{"InTheMouseMove", -16, -1, false}),
                         [](const auto& tested) { return std::string(tested.param.Name); });

// ---------------------------------------------------------------------------
// A damaged picture in form data

/// The stage's picture as ORBIX3 stores it.
std::vector<std::uint8_t> StoredStarField() {
    for (const desk::TStoredComponent& c : Untdemo3::Form1Data.Components)
        for (const desk::TStoredProp& p : c.Props)
            if (p.Name == "Picture") {
                const auto bytes = std::get<desk::TPictureData>(p.Value).Bytes;
                return {bytes.begin(), bytes.end()};
            }
    return {};
}

/// A form that reads `Data` in its constructor, as a program's form does.
class TDamagedForm : public kittest::TKitForm {
public:
    explicit TDamagedForm(desk::TComponent* owner) : TKitForm(owner) {
        desk::ReadComponents(*this, StaticClassInfo, Data->Data());
    }
    static inline const kittest::TFormData* Data = nullptr;
};

struct TDamage {
    const char* Name;
    bool OnTheStage;  // else on a sprite
    void (*Apply)(std::vector<std::uint8_t>&);
    const char* Message;  // the start of the error's text
};
void PrintTo(const TDamage& c, std::ostream* os) { *os << c.Name; }

class DamagedPicture : public ::testing::TestWithParam<TDamage> {};

TEST_P(DamagedPicture, GivesItsClearErrorAndFreesTheHalfReadForm) {
    const TDamage& d = GetParam();
    std::vector<std::uint8_t> bytes = StoredStarField();
    ASSERT_GT(bytes.size(), 100u);
    d.Apply(bytes);
    kittest::TFormData data;
    const desk::TPictureData damaged{bytes};
    if (d.OnTheStage) {
        data.Component(&zyn::TZynSpriteBgr::StaticClassInfo, "ZynSpriteBgr1", {{"Picture", damaged}});
    } else {
        data.Stage(40, 40);
        data.Component(&zyn::TZynSprite::StaticClassInfo, "ZynSprite1",
                       {{"SprSpriteBitmap", damaged}, {"SprTrColor", desk::TIdent{"clBlack"}}});
    }
    TDamagedForm::Data = &data;

    desk::THeadlessHost host;
    desk::TApplication app(host);
    TDamagedForm* form = nullptr;
    app.CreateForm(form);
    ASSERT_EQ(host.Errors().size(), 1u) << "the error is shown in the message box";
    EXPECT_EQ(host.Errors()[0].rfind(d.Message, 0), 0u) << host.Errors()[0];
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(app.ExitCode(), 1);
    EXPECT_EQ(app.Run(), 1) << "the program ends with the error's exit code";
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(app.MainForm(), nullptr);
    EXPECT_EQ(app.ComponentCount(), 0) << "the half-read form is freed";
}

INSTANTIATE_TEST_SUITE_P(
    FormData, DamagedPicture,
    ::testing::Values(TDamage{"TruncatedStageBackground", true,
                              [](std::vector<std::uint8_t>& b) { b.resize(b.size() / 2); }, "Truncated PNG data"},
                      TDamage{"SpritePictureWithABadChecksum", false,
                              [](std::vector<std::uint8_t>& b) { b[b.size() - 20] ^= 0x55; }, "Damaged PNG data: "},
                      TDamage{"SpritePictureThatIsNoPicture", false, [](std::vector<std::uint8_t>& b) { b[0] = 'G'; },
                              "Unsupported picture format"}),
    [](const auto& tested) { return std::string(tested.param.Name); });

}  // namespace
