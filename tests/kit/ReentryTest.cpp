// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Idle passes run from inside a frame, as a callback's nested message loop
// (a modal dialog) runs them: the stage draws no nested frame, the rest of the
// chain still runs, the outer frame completes, and the rate counts no call
// that drew nothing because its frame was already running.
#include "KitSupport.h"

#include <utility>

namespace kittest {
namespace {

using desk::TPoint;
using zyn::TZynSprite;

struct TNested {
    desk::THeadlessHost* host = nullptr;
    TKitForm* form = nullptr;
    bool armed = false;
    bool done = false;         // what the nested pass returned
    bool inFrame = false;      // BgrInFrame seen by the nested pass's caller
    int previousInNested = 0;  // the program's handler, called from the nested pass
    int framesCounted = -1;    // BgrFrameCount across the nested pass (0: not counted)
};
TNested nested;
int previousCalls = 0;

/// The nested idle pass: half a second later, so that the rocket has moved
/// far beyond its own size.
void NestedPass() {
    if (!std::exchange(nested.armed, false)) return;
    zyn::TZynSpriteBgr& stage = *nested.form->ZynSpriteBgr1;
    nested.inFrame = stage.BgrInFrame;
    const int calls = previousCalls;
    const int count = stage.BgrFrameCount;
    nested.host->AdvanceSeconds(0.5);
    nested.done = nested.host->Idle();
    nested.previousInNested = previousCalls - calls;
    nested.framesCounted = stage.BgrFrameCount - count;
}

struct NestCase {
    const char* name;
    void (*arm)(TZynSprite& a, TZynSprite& b);  // A and B overlap at (40, 40) and (50, 45)
};

class NestedIdleTest : public KitTest, public ::testing::WithParamInterface<NestCase> {};

TEST_P(NestedIdleTest, NoNestedFrameAndThePictureStaysWhole) {
    previousCalls = 0;
    app.OnIdle = [](desk::TObject*, bool&) { ++previousCalls; };
    LoadNamed(160, 120, {"A", "B", "R"}, 16);
    nested = TNested{&host, form.get()};
    TZynSprite& a = Spr("A");
    TZynSprite& b = Spr("B");
    TZynSprite& rocket = Spr("R");
    a.ShowAt({40, 40});
    b.ShowAt({50, 45});
    rocket.MoveLinear({10, 100}, {150, 100}, 1.0);
    ASSERT_FALSE(Frame());
    GetParam().arm(a, b);
    nested.armed = true;
    const int count = Stage().BgrFrameCount;
    EXPECT_FALSE(Frame(0.1));
    EXPECT_FALSE(nested.armed) << "the callback ran";
    EXPECT_TRUE(host.Errors().empty());
    EXPECT_TRUE(nested.inFrame);
    EXPECT_TRUE(nested.done) << "the nested pass drew nothing";
    EXPECT_EQ(nested.previousInNested, 1) << "the nested pass went on along the chain";
    EXPECT_EQ(nested.framesCounted, 0);
    EXPECT_EQ(Stage().BgrFrameCount, count + 1);
    EXPECT_EQ(previousCalls, 3);
    EXPECT_FALSE(Stage().BgrInFrame);
    EXPECT_TRUE(MatchesRecomposite(Stage()));
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(MatchesRecomposite(Stage()));
    EXPECT_TRUE(SamePixels(*Stage().BgrWorkBitmap, Recomposite(Stage())));
    EXPECT_GT(rocket.SprPos->x, 80) << "the rocket went on";
}

INSTANTIATE_TEST_SUITE_P(Callbacks, NestedIdleTest,
                         ::testing::Values(NestCase{"Collision",
                                                    [](TZynSprite& a, TZynSprite& b) {
                                                        a.SprColliding = b.SprColliding = true;
                                                        b.SprOnCollision = [](TZynSprite*, double) { NestedPass(); };
                                                    }},
                                           NestCase{"NoCollision",
                                                    [](TZynSprite& a, TZynSprite& b) {
                                                        a.SprColliding = b.SprColliding = true;
                                                        a.ShowAt({120, 20});
                                                        b.SprOnNoCollision = [](double) { NestedPass(); };
                                                    }},
                                           NestCase{"Border",
                                                    [](TZynSprite&, TZynSprite& b) {
                                                        b.SprColliding = true;
                                                        b.ShowAt({5, 5});
                                                        b.SprOnBorder = [](double) { NestedPass(); };
                                                    }},
                                           NestCase{"PathInPairTest",
                                                    [](TZynSprite& a, TZynSprite& b) {
                                                        a.SprColliding = b.SprColliding = true;
                                                        a.SprPathFunc = [](double) {
                                                            NestedPass();
                                                            return TPoint{40, 40};
                                                        };
                                                        a.StartTimed(-1);
                                                    }},
                                           NestCase{"PathInAdvance",
                                                    [](TZynSprite& a, TZynSprite&) {
                                                        a.SprPathFunc = [](double) {
                                                            NestedPass();
                                                            return TPoint{40, 40};
                                                        };
                                                        a.StartTimed(-1);
                                                    }}),
                         [](const ::testing::TestParamInfo<NestCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace kittest
