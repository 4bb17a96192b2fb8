// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The stage component: construction, buffers, collecting sprites, drawing order.
#include "KitSupport.h"

#include <functional>

namespace kittest {
namespace {

using desk::TIdent;
using zyn::TZynSprite;
using zyn::TZynSpriteBgr;

// Follows a stage from construction through its first idle pass to changes in the drawing order.
// Loading a form leaves the buffers unbuilt and the list empty; the first idle pass builds the
// buffers, collects the sprites and then calls the ready procedure, so most tests load, run one
// pass and look at the result. The order tests start from four collected sprites and run a table
// of changes. This pointer lets a procedure without captures reach the form; a test sets it after
// Load and before the pass that needs it.
TKitForm* form1 = nullptr;  // for plain procedures, as the programs' Form1

class StageTest : public KitTest {
protected:
    /// A stage and sprites A, B, C, D (16 x 16) in that component order.
    void LoadFour() {
        LoadNamed(100, 100, {"A", "B", "C", "D"}, 16);
        // Fills the list, so positions 1 to 4 hold A to D before a test changes them.
        host.Idle();
    }
};

TEST_F(StageTest, ConstructionSetsDefaultsAndHooksIdle) {
    // Static, because the handler is a lambda without captures; it is reset below since a static
    // keeps its value when the test is repeated.
    static int previousCalls;
    previousCalls = 0;
    // Installed before Load: the stage saves the handler it finds when it hooks the idle event,
    // and calls that one later.
    app.OnIdle = [](desk::TObject*, bool&) { ++previousCalls; };
    TFormData data;
    data.Stage(120, 80);
    Load(data);
    TZynSpriteBgr& stage = Stage();
    EXPECT_TRUE(stage.AutoSize());
    EXPECT_TRUE(stage.BgrRunning);
    EXPECT_TRUE(stage.BgrRespondToMouse);
    EXPECT_TRUE(stage.BgrSearchSprts);
    EXPECT_FALSE(stage.BgrBuffersReady);
    EXPECT_TRUE(stage.ControlStyle() & desk::csOpaque);
    // The stage captures the mouse only from its first idle pass on.
    EXPECT_FALSE(stage.ControlStyle() & desk::csCaptureMouse);
    EXPECT_TRUE(stage.OnMouseDown && stage.OnMouseMove && stage.OnMouseUp);
    EXPECT_EQ(stage.BgrFrameCount, 0);
    EXPECT_EQ(stage.BgrRateStart, host.Now());
    host.Idle();
    EXPECT_TRUE(stage.BgrBuffersReady) << "the stage's handler is installed";
    EXPECT_EQ(previousCalls, 1) << "and calls the one it saved";
}

TEST_F(StageTest, BuffersTakeThePictureSizeAtTheFirstIdlePassNotBefore) {
    TFormData data;
    data.Stage(120, 80);
    Load(data);
    TZynSpriteBgr& stage = Stage();
    // AutoSize: the stage has the picture's size as soon as it is read.
    EXPECT_EQ(stage.Width(), 120);
    EXPECT_EQ(stage.Height(), 80);
    // Until the first pass the buffers are 1 x 1 placeholders, although the stage already has its
    // size.
    EXPECT_EQ(stage.BgrBackBitmap->Width(), 1);
    EXPECT_EQ(stage.BgrWorkBitmap->Height(), 1);
    host.Idle();
    EXPECT_TRUE(stage.BgrBuffersReady);
    EXPECT_TRUE(stage.ControlStyle() & desk::csCaptureMouse);
    // No sprite is loaded, so the work bitmap must equal the background too.
    EXPECT_TRUE(SamePixels(*stage.BgrBackBitmap, Background(120, 80)));
    EXPECT_TRUE(SamePixels(*stage.BgrWorkBitmap, Background(120, 80)));
    EXPECT_EQ(stage.BgrWorkBitmap->Width(), 120);
    EXPECT_EQ(stage.BgrBackBitmap->Height(), 80);
}

TEST_F(StageTest, StoredAutoSizeFalseKeepsTheStoredBounds) {
    TFormData data;
    data.Stage(120, 80, {{"AutoSize", false}, {"Width", Int(60)}, {"BgrRespondToMouse", false}});
    Load(data);
    host.Idle();
    EXPECT_FALSE(Stage().AutoSize());
    // The buffers follow the stage's bounds, 60, and not the picture's width of 120.
    EXPECT_EQ(Stage().BgrWorkBitmap->Width(), 60);
    // With the mouse response off, even the idle pass does not turn capturing on.
    EXPECT_FALSE(Stage().ControlStyle() & desk::csCaptureMouse);
}

TEST_F(StageTest, CollectsSpritesInComponentOrderAndIgnoresOtherComponents) {
    TFormData data;
    // A stands before the stage and a label stands between the others, so the list must depend
    // neither on the stage's own place nor on unbroken runs of sprites.
    data.Sprite("A", Figure(8, 8));
    data.Stage(100, 100);
    data.Component(&desk::TLabel::StaticClassInfo, "Label1", {});
    data.Sprite("B", Figure(8, 8));
    data.Sprite("C", Figure(8, 8));
    Load(data);
    host.Idle();
    EXPECT_EQ(Order(), "A,B,C");
    // List positions start at 1, and SprIndex repeats a sprite's position.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(Stage().BgrSprites[i]->SprIndex, i);
        EXPECT_EQ(Stage().BgrSprites[i]->SprBgr, &Stage());
        EXPECT_TRUE(Stage().BgrSprites[i]->SprReady);
    }
}

TEST_F(StageTest, ListsTheFirstHundredOfHundredAndOneSprites) {
    TFormData data;
    data.Stage(100, 100);
    // One more than the list can hold; the last sprite in component order is the one left out.
    for (int i = 1; i <= 101; ++i) data.Sprite("S" + std::to_string(i), Figure(4, 4));
    Load(data);
    host.Idle();
    ASSERT_EQ(Stage().BgrSpriteCount, 100);
    for (int i = 1; i <= 100; ++i) {
        EXPECT_EQ(Stage().BgrSprites[i], &Spr("S" + std::to_string(i)));
        EXPECT_EQ(Stage().BgrSprites[i]->SprIndex, i);
    }
    TZynSprite& extra = Spr("S101");
    // 0 is the index of a sprite that is not listed.
    EXPECT_EQ(extra.SprIndex, 0);
    extra.ShowAt(desk::Point(50, 50));
    Frame();
    EXPECT_FALSE(extra.SprOnStage) << "a sprite without a position takes part in nothing";
}

TEST_F(StageTest, TwoStagesOnOneContainerLeaveBothListsEmpty) {
    TFormData data;
    data.Stage(100, 100);
    data.Component(&TZynSpriteBgr::StaticClassInfo, "ZynSpriteBgr2", {});
    data.Sprite("A", Figure(8, 8));
    Load(data);
    Spr("A").ShowAt(desk::Point(10, 10));
    EXPECT_TRUE(host.Idle()) << "no frame: Done stays true";
    auto* second = dynamic_cast<TZynSpriteBgr*>(form->FindComponent("ZynSpriteBgr2"));
    EXPECT_EQ(Stage().BgrSpriteCount, 0);
    EXPECT_EQ(second->BgrSpriteCount, 0);
    // Only the collecting is given up; the buffers are built all the same.
    EXPECT_TRUE(second->BgrBuffersReady);
    EXPECT_FALSE(Spr("A").SprOnStage);
    EXPECT_EQ(Spr("A").SprBgr, &Stage()) << "the sprite's own guess takes the first stage";
}

TEST_F(StageTest, StoredSearchSprtsFalseLeavesTheListAlone) {
    TFormData data;
    data.Stage(100, 100, {{"BgrSearchSprts", false}});
    data.Sprite("A", Figure(8, 8));
    Load(data);
    host.Idle();
    EXPECT_EQ(Stage().BgrSpriteCount, 0);
}

TEST_F(StageTest, ReadyProcedureRunsOnceAfterCollecting) {
    static int calls;
    static int countSeen;
    calls = 0;
    // -1 tells a procedure that never ran from one that saw an empty list.
    countSeen = -1;
    TFormData data;
    data.Stage(50, 50);
    data.Sprite("A", Figure(8, 8));
    Load(data);
    // Set before the idle pass, because the procedure reads it there.
    form1 = form.get();
    Stage().BgrOnReady = [] {
        ++calls;
        countSeen = form1->ZynSpriteBgr1->BgrSpriteCount;
    };
    host.Idle();
    // The second pass shows that the procedure is not called again.
    host.Idle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(countSeen, 1) << "the list is filled before the procedure runs";
}

// A change to the list A,B,C,D with the order and the marks it must leave.
struct OrderCase {
    const char* name;
    std::function<void(TZynSpriteBgr&)> change;
    const char* order;
    // Names in the new drawing order, so D comes before C after BringToTop(3).
    const char* restacked;  // sprites whose SprRestacked is set afterwards
};
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

class DrawingOrderTest : public StageTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(DrawingOrderTest, ChangesOrderAndNumbering) {
    LoadFour();
    const OrderCase& c = GetParam();
    c.change(Stage());
    EXPECT_EQ(Order(), c.order);
    std::string restacked;
    for (int i = 1; i <= 4; ++i) {
        // The numbering must follow the new order, not only the list itself.
        EXPECT_EQ(Stage().BgrSprites[i]->SprIndex, i);
        if (Stage().BgrSprites[i]->SprRestacked) restacked += Stage().BgrSprites[i]->Name;
    }
    EXPECT_EQ(restacked, c.restacked);
    // A change must leave the stage free for the next frame.
    EXPECT_FALSE(Stage().BgrBusy);
}

// BringToTop exchanges the sprite with the top one and does not shift those between: position 1
// gives D,B,C,A, not B,C,D,A. Positions 0 and 5 lie outside the four listed sprites, and equal
// positions have nothing to exchange, so those cases change no order and mark no sprite.
INSTANTIATE_TEST_SUITE_P(
    Cases, DrawingOrderTest,
    ::testing::Values(OrderCase{"BringToTop3", [](TZynSpriteBgr& s) { s.BringToTop(3); }, "A,B,D,C", "DC"},
                      OrderCase{"BringToTop3Then4",
                                [](TZynSpriteBgr& s) {
                                    s.BringToTop(3);
                                    // Position 4 now holds C, which is already on top, so the
                                    // second call adds nothing.
                                    s.BringToTop(4);
                                },
                                "A,B,D,C", "DC"},
                      OrderCase{"BringToTop1", [](TZynSpriteBgr& s) { s.BringToTop(1); }, "D,B,C,A", "DA"},
                      OrderCase{"BringToTopOfTop", [](TZynSpriteBgr& s) { s.BringToTop(4); }, "A,B,C,D", ""},
                      OrderCase{"BringToTop0", [](TZynSpriteBgr& s) { s.BringToTop(0); }, "A,B,C,D", ""},
                      OrderCase{"BringToTop5", [](TZynSpriteBgr& s) { s.BringToTop(5); }, "A,B,C,D", ""},
                      OrderCase{"Swap2And4", [](TZynSpriteBgr& s) { s.SwapSprites(2, 4); }, "A,D,C,B", "DB"},
                      OrderCase{"Swap4And1", [](TZynSpriteBgr& s) { s.SwapSprites(4, 1); }, "D,B,C,A", "DA"},
                      OrderCase{"SwapSame", [](TZynSpriteBgr& s) { s.SwapSprites(2, 2); }, "A,B,C,D", ""},
                      OrderCase{"SwapZero", [](TZynSpriteBgr& s) { s.SwapSprites(0, 1); }, "A,B,C,D", ""},
                      OrderCase{"SwapBeyond", [](TZynSpriteBgr& s) { s.SwapSprites(1, 5); }, "A,B,C,D", ""}),
    [](const ::testing::TestParamInfo<OrderCase>& c) { return std::string(c.param.name); });

TEST_F(StageTest, PositionsBeyondHundredRaiseTheRangeError) {
    LoadFour();
    // Forces the count past the array's 100 places, so that position 101 is within the count but
    // not within the array. With the true count of 4 it would simply be ignored, as in the
    // SwapBeyond case.
    desk::TReadOnlyTesting::Set(Stage().BgrSpriteCount, 101);
    EXPECT_THROW(Stage().SwapSprites(101, 1), desk::ERangeError);
    // The busy flag must be cleared although the swap ended with an exception.
    EXPECT_FALSE(Stage().BgrBusy);
    // Drops earlier records, so that the single error below belongs to this frame.
    host.ClearRecords();
    Frame();
    // The count is still 101, so the frame's own walk through the list runs into the same error,
    // which the host records instead of letting it out.
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_EQ(host.Errors()[0], "Range check error");
    // Positions start at 1, so 0 is out of range as well.
    EXPECT_THROW((void)Stage().BgrSprites[0], desk::ERangeError);
}

}  // namespace
}  // namespace kittest
