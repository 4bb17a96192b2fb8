// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Sound behaviour where the plain steps would leave a dangling sprite, build
// the buffers twice, or leave a stale picture on the stage.
#include "KitSupport.h"

namespace kittest {
namespace {

using desk::TMouseButton;
using desk::TPoint;
using zyn::TZynSprite;
using zyn::TZynSpriteBgr;

// Loads small scenes, then frees sprites or stages, or rebuilds pictures, at awkward moments and
// checks the list, mouse state and picture that remain. LoadFour ends with a frame, so its
// pictures are already on the stage and a forgotten erase shows up when MatchesRecomposite is
// asked. Handlers here reach the form through the pointer below, which must be set after the load
// and before they run.
TKitForm* form1 = nullptr;

class MendTest : public KitTest {
protected:
    /// Sprites A..D (32 x 32) overlapping on a 120 x 120 stage, drawn once.
    void LoadFour() {
        LoadNamed(120, 120, {"A", "B", "C", "D"}, 32);
        form1 = form.get();
        const TPoint places[] = {{40, 40}, {55, 45}, {70, 50}, {100, 100}};
        int i = 0;
        for (const char* name : {"A", "B", "C", "D"}) Spr(name).ShowAt(places[i++]);
        Frame();
    }
    /// Frees a sprite the stage still lists.
    void Destroy(const char* name) { std::unique_ptr<TZynSprite> gone(&Spr(name)); }
};

// --- a listed sprite destroyed

TEST_F(MendTest, DestroyedSpriteLeavesTheListAndTheStage) {
    LoadFour();
    Destroy("B");
    EXPECT_EQ(Order(), "A,C,D");
    // Places count from 1 and close up over the gap: C goes from 3 to 2 and D from 4 to 3. Both
    // are marked as restacked; A, below the gap, is not.
    EXPECT_EQ(Spr("C").SprIndex, 2);
    EXPECT_EQ(Spr("D").SprIndex, 3);
    EXPECT_TRUE(Spr("C").SprRestacked && Spr("D").SprRestacked);
    EXPECT_FALSE(Spr("A").SprRestacked);
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(MatchesRecomposite(Stage())) << "no picture of B remains";
    Stage().SwapSprites(1, 3);
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(MatchesRecomposite(Stage()));
}

TEST_F(MendTest, LastSpriteDestroyedIsTakenOffAtOnce) {
    LoadFour();
    for (const char* name : {"A", "B", "C"}) Destroy(name);
    Frame();
    EXPECT_TRUE(MatchesRecomposite(Stage())) << "the next frame restores";
    // This empties the list, and a pass over an empty list draws nothing, so the destruction
    // itself has to put the background back.
    Destroy("D");
    EXPECT_EQ(Stage().BgrSpriteCount, 0);
    EXPECT_TRUE(SamePixels(*Stage().Picture().Bitmap(), *Stage().BgrBackBitmap))
        << "no frame follows with an empty list";
    EXPECT_TRUE(Frame());
}

TEST_F(MendTest, DestroyedPickedOrDraggedSpriteClearsTheMouseState) {
    LoadFour();
    Spr("B").SprDragable = true;
    // The point lies in both A and B; B is later in the list and is picked. The press swaps it
    // with the last sprite, so A,B,C,D becomes A,D,C,B.
    host.MouseDown(Stage(), TMouseButton::mbLeft, 50, 40);
    ASSERT_EQ(Stage().BgrDragSprite, &Spr("B"));
    ASSERT_EQ(Order(), "A,D,C,B");
    Destroy("B");
    EXPECT_EQ(Stage().BgrPickedSprite, nullptr);
    EXPECT_EQ(Stage().BgrLastPicked, nullptr);
    EXPECT_EQ(Stage().BgrDragSprite, nullptr);
    EXPECT_EQ(Stage().BgrPickedIndex, 0);
    EXPECT_EQ(Stage().BgrLastPickedIndex, 0);
    EXPECT_EQ(Stage().BgrDragIndex, 0);
    EXPECT_FALSE(Stage().BgrDragging);
    EXPECT_FALSE(Stage().BgrPicking);
    // The drag has lost its sprite, so the release must not swap anything back.
    host.MouseMove(Stage(), 10, 10);
    host.MouseUp(Stage(), TMouseButton::mbLeft, 10, 10);
    EXPECT_EQ(Order(), "A,D,C");
    Frame();
    EXPECT_TRUE(MatchesRecomposite(Stage()));
}

TEST_F(MendTest, SpriteDestroyedDuringADragOfAnotherKeepsTheReleaseRight) {
    LoadFour();
    Spr("B").SprDragable = true;
    host.MouseDown(Stage(), TMouseButton::mbLeft, 50, 40);  // order A,D,C,B
    Destroy("A");                                           // below the drag's place: the place moves down with it
    // B came from place 2, which is place 1 now that A is gone. The release swaps places 3 and 1,
    // turning D,C,B into B,C,D; an index left at 2 would give D,B,C.
    EXPECT_EQ(Stage().BgrDragIndex, 1);
    EXPECT_EQ(Stage().BgrLastPickedIndex, 1);
    host.MouseUp(Stage(), TMouseButton::mbLeft, 50, 40);
    EXPECT_EQ(Order(), "B,C,D");
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(Stage().BgrSprites[i]->SprIndex, i);
}

TEST_F(MendTest, SpriteDestroyedByACallbackDuringTheFrame) {
    LoadFour();
    Spr("C").SprColliding = Spr("B").SprColliding = true;
    // Other is B here, so a listed sprite is freed while the stage's frame is still running.
    Spr("C").SprOnCollision = [](TZynSprite* Other, double) { std::unique_ptr<TZynSprite> gone(Other); };
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(host.Errors().empty());
    EXPECT_EQ(Order(), "A,C,D");
    EXPECT_TRUE(MatchesRecomposite(Stage()));
}

TEST_F(MendTest, StageDestroyedFirstLeavesItsSpritesUnbound) {
    LoadFour();
    TZynSprite& a = Spr("A");
    { std::unique_ptr<TZynSpriteBgr> gone(&Stage()); }
    form->ZynSpriteBgr1 = nullptr;
    EXPECT_EQ(a.SprBgr, nullptr);
    EXPECT_FALSE(a.SprOnStage);
    a.ShowAt({10, 10});
    a.Advance(host.Now());
    a.EraseOld();
    EXPECT_FALSE(a.TouchesBorder(host.Now()));
    EXPECT_TRUE(Frame()) << "no stage left to draw";
}

// --- the ready procedure erases and presents

TEST_F(MendTest, ReadyProcedureThatDrawsDoesNotBuildTheBuffersAgain) {
    static int readyCalls;
    // A static keeps its value when the test is repeated in one process, so it is reset here.
    readyCalls = 0;
    TFormData data;
    data.Stage(80, 80).Sprite("A", Figure(16, 16)).Sprite("B", Figure(16, 16));
    Load(data);
    form1 = form.get();
    Stage().BgrOnReady = [] {
        ++readyCalls;
        TZynSpriteBgr& stage = *form1->ZynSpriteBgr1;
        // Both calls work on buffers that have just been built. If they took them for missing, the
        // build would start over and the count would pass 1.
        stage.EraseRect(desk::Rect(0, 0, 80, 80));
        stage.PresentRects({desk::Rect(0, 0, 80, 80), {}});
    };
    Spr("A").ShowAt({20, 20});
    Frame();
    EXPECT_EQ(readyCalls, 1);
    EXPECT_EQ(Order(), "A,B");
    EXPECT_TRUE(Stage().BgrBuffersReady);
    EXPECT_TRUE(MatchesRecomposite(Stage()));
    EXPECT_TRUE(SamePixels(*Stage().BgrBackBitmap, Background(80, 80)));
}

// --- stale pictures

TEST_F(MendTest, RebuildOfAScaledSpriteOnTheStageLeavesNoPictureBehind) {
    LoadFour();
    TZynSprite& c = Spr("C");
    c.SetSprScale(2.0);
    Frame();
    // At scale 2 the picture on the stage is 64 pixels square, the rebuilt rectangle only 32.
    // Erasing just the new rectangle would leave the rest behind.
    c.SetSprTrColor(desk::clBlack);  // back to the unscaled rectangle at its bounds
    Frame();
    EXPECT_FALSE(c.SprOnStage);
    EXPECT_TRUE(MatchesRecomposite(Stage()));
    c.SetSprScaleX(-1.0);
    c.ShowAt({70, 50});
    Frame();
    c.SetSprTrColor(desk::clBlack);
    c.ShowAt(c.SprPos);  // shown again right away, at the rebuilt rectangle's place
    Frame();
    EXPECT_TRUE(c.SprOnStage);
    EXPECT_TRUE(MatchesRecomposite(Stage()));
}

// --- stages destroyed out of their chain order

TEST_F(MendTest, EarlierStageDestroyedFirstLeavesTheChainWhole) {
    static int previousCalls;
    previousCalls = 0;
    app.OnIdle = [](desk::TObject*, bool&) { ++previousCalls; };
    TFormData first;
    first.Stage(60, 60).Sprite("A", Figure(8, 8));
    Load(first);
    std::unique_ptr<TKitForm> formA = std::move(form);
    TFormData second;
    second.Stage(60, 60).Sprite("B", Figure(8, 8));
    Load(second);
    Spr("B").ShowAt({30, 30});
    // The second stage was hooked in after this one, so the idle chain must close over the gap: a
    // frame still has to reach the second stage and, once, the handler set above.
    formA.reset();
    EXPECT_FALSE(Frame());
    EXPECT_EQ(previousCalls, 1);
    EXPECT_TRUE(Spr("B").SprOnStage);
    form.reset();
    Frame();
    EXPECT_EQ(previousCalls, 2) << "the host's handler is back";
}

}  // namespace
}  // namespace kittest
