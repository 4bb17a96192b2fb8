// Mouse picking and dragging through the host's mouse injection.
#include "KitSupport.h"

namespace kittest {
namespace {

using desk::TMouseButton;
using desk::TPoint;
using zyn::TZynSprite;

constexpr auto Left = TMouseButton::mbLeft;
constexpr auto Right = TMouseButton::mbRight;

class MouseTest : public KitTest {
protected:
    /// Sprites A..E (32 x 32 discs, reference point at the centre) on a
    /// 200 x 200 stage, shown at their places and drawn by one frame.
    void LoadFive(std::vector<desk::TStoredProp> stageProps = {}) {
        LoadNamed(200, 200, {"A", "B", "C", "D", "E"}, 32, std::move(stageProps));
        const TPoint places[] = {{30, 30}, {70, 30}, {110, 30}, {150, 30}, {30, 90}};
        Spr("A").ShowAt(places[0]);
        Spr("B").ShowAt(places[1]);
        Spr("C").ShowAt(places[2]);
        Spr("D").ShowAt(places[3]);
        Spr("E").ShowAt(places[4]);
        Frame();
    }
    void ExpectIndicesMatchPositions() {
        for (int i = 1; i <= Stage().BgrSpriteCount; ++i) EXPECT_EQ(Stage().BgrSprites[i]->SprIndex, i);
    }
};

TEST_F(MouseTest, OverlapPicksTheHigherListPosition) {
    LoadFive();
    Spr("B").ShowAt({40, 40});
    Frame();
    host.MouseDown(Stage(), Left, 37, 37);
    EXPECT_EQ(Stage().BgrPickedSprite, &Spr("B"));
    EXPECT_EQ(Stage().BgrPickedIndex, 2);
    EXPECT_EQ(Stage().BgrGrabOffset, (TPoint{-3, -3}));
    EXPECT_TRUE(Stage().BgrPicking);
}

TEST_F(MouseTest, PickOfANonDraggableSpriteMovesNothing) {
    LoadFive();
    host.MouseDown(Stage(), Left, 112, 31);
    EXPECT_EQ(Stage().BgrPickedSprite, &Spr("C"));
    EXPECT_FALSE(Stage().BgrDragging);
    host.MouseMove(Stage(), 160, 160);
    Frame();
    EXPECT_EQ(Spr("C").SprPos, (TPoint{110, 30}));
    EXPECT_EQ(Order(), "A,B,C,D,E");
    host.MouseUp(Stage(), Left, 160, 160);
    EXPECT_EQ(Stage().BgrPickedSprite, nullptr);
    EXPECT_EQ(Stage().BgrLastPicked, &Spr("C"));
    EXPECT_EQ(Stage().BgrLastPickedIndex, 3);
    EXPECT_FALSE(Stage().BgrPicking);
}

TEST_F(MouseTest, DragBringsToTopFollowsThePointerAndRestoresTheOrder) {
    LoadFive();
    TZynSprite& b = Spr("B");
    b.SprDragable = true;
    host.MouseDown(Stage(), Left, 73, 32);
    EXPECT_EQ(Order(), "A,E,C,D,B");
    EXPECT_TRUE(b.SprDragging);
    EXPECT_EQ(Stage().BgrDragSprite, &b);
    EXPECT_EQ(Stage().BgrDragIndex, 2);
    EXPECT_EQ(Stage().BgrGrabOffset, (TPoint{3, 2}));
    ExpectIndicesMatchPositions();
    host.MouseMove(Stage(), 100, 150);
    Frame();
    EXPECT_EQ(b.SprPos, (TPoint{97, 148})) << "the grabbed pixel stays under the pointer";
    EXPECT_EQ(b.SprDrawRect, desk::Rect(81, 132, 113, 164));
    EXPECT_TRUE(MatchesRecomposite(Stage()));
    host.MouseUp(Stage(), Left, 100, 150);
    EXPECT_EQ(Order(), "A,B,C,D,E");
    ExpectIndicesMatchPositions();
    EXPECT_FALSE(b.SprDragging);
    EXPECT_FALSE(Stage().BgrDragging);
    EXPECT_EQ(Stage().BgrDragSprite, nullptr);
    EXPECT_EQ(Stage().BgrDragIndex, 0);
    EXPECT_EQ(Stage().BgrGrabOffset, (TPoint{0, 0}));
    Frame();
    EXPECT_EQ(b.SprPos, (TPoint{97, 148})) << "the sprite stays where it was dropped";
    EXPECT_TRUE(MatchesRecomposite(Stage()));
}

TEST_F(MouseTest, DraggingTheTopmostSpriteNeverChangesTheOrder) {
    LoadFive();
    Spr("E").SprDragable = true;
    host.MouseDown(Stage(), Left, 30, 90);
    EXPECT_EQ(Order(), "A,B,C,D,E");
    EXPECT_EQ(Stage().BgrGrabOffset, (TPoint{0, 0})) << "grabbed at the reference point";
    host.MouseMove(Stage(), 120, 140);
    Frame();
    EXPECT_EQ(Spr("E").SprPos, (TPoint{120, 140})) << "the reference point follows the pointer exactly";
    host.MouseUp(Stage(), Left, 120, 140);
    EXPECT_EQ(Order(), "A,B,C,D,E");
}

TEST_F(MouseTest, DragOffTheStageFollowsTheCapturedPointer) {
    LoadFive();
    Spr("B").SprDragable = true;
    host.MouseDown(Stage(), Left, 70, 30);
    EXPECT_EQ(host.Capture(), &Stage());
    host.MouseMove(*form, -40, 250);  // outside the stage: still delivered to it
    Frame();
    EXPECT_EQ(Spr("B").SprPos, (TPoint{-40, 250}));
    EXPECT_TRUE(Spr("B").SprOnStage);
    EXPECT_TRUE(MatchesRecomposite(Stage()));
    host.MouseUp(*form, Left, -40, 250);
    EXPECT_FALSE(Stage().BgrDragging);
    EXPECT_EQ(Order(), "A,B,C,D,E");
}

TEST_F(MouseTest, RightButtonDoesNothingAtPressOrRelease) {
    LoadFive();
    Spr("B").SprDragable = true;
    host.MouseDown(Stage(), Right, 70, 30);
    EXPECT_EQ(Stage().BgrPickedSprite, nullptr);
    EXPECT_FALSE(Stage().BgrPicking);
    host.MouseMove(Stage(), 100, 100);
    host.MouseUp(Stage(), Right, 100, 100);
    Frame();
    EXPECT_EQ(Order(), "A,B,C,D,E");
    EXPECT_EQ(Spr("B").SprPos, (TPoint{70, 30}));
    EXPECT_EQ(Stage().BgrLastPicked, nullptr);
}

TEST_F(MouseTest, PressOnNothingPicksNothingAndTheReleaseDoesNothing) {
    LoadFive();
    host.MouseDown(Stage(), Left, 150, 30);  // D
    host.MouseUp(Stage(), Left, 150, 30);
    host.MouseDown(Stage(), Left, 190, 190);
    EXPECT_EQ(Stage().BgrPickedSprite, nullptr);
    EXPECT_FALSE(Stage().BgrPicking);
    host.MouseUp(Stage(), Left, 190, 190);
    EXPECT_EQ(Stage().BgrLastPicked, &Spr("D")) << "kept from the earlier press";
}

TEST_F(MouseTest, PressOnATransparentPixelMisses) {
    LoadFive();
    host.MouseDown(Stage(), Left, 70 - 15, 30 - 15);  // corner of B's picture: transparent
    EXPECT_EQ(Stage().BgrPickedSprite, nullptr);
}

TEST_F(MouseTest, MouseOffStopsNewPicksButReleaseEndsARunningDrag) {
    LoadFive();
    Spr("B").SprDragable = true;
    host.MouseDown(Stage(), Left, 70, 30);
    Stage().BgrRespondToMouse = false;
    host.MouseMove(Stage(), 90, 90);
    EXPECT_EQ(Spr("B").SprPos, (TPoint{90, 90})) << "a drag that has begun goes on";
    host.MouseUp(Stage(), Left, 90, 90);
    EXPECT_EQ(Order(), "A,B,C,D,E");
    host.MouseDown(Stage(), Left, 110, 30);
    EXPECT_EQ(Stage().BgrPickedSprite, nullptr);
}

TEST_F(MouseTest, PressWithoutMoveLeavesARunningMotionRunning) {
    static TPoint where;
    where = {70, 30};
    LoadFive();
    TZynSprite& b = Spr("B");
    b.SprDragable = true;
    b.SprPathFunc = [](double) { return where; };
    b.StartTimed(-1);
    Frame();
    host.MouseDown(Stage(), Left, 70, 30);
    where = {120, 120};
    Frame();
    EXPECT_EQ(b.SprPos, (TPoint{70, 30})) << "held in place while the button is down";
    host.MouseUp(Stage(), Left, 70, 30);
    Frame();
    EXPECT_TRUE(b.SprMoving);
    EXPECT_EQ(b.SprPos, (TPoint{120, 120}));
}

TEST_F(MouseTest, FormHandlerCallsTheStageAndSeesThePickedSprite) {
    LoadFive({{"OnMouseDown", desk::TIdent{"FormMouseDown"}}});
    host.MouseDown(Stage(), Left, 150, 30);
    EXPECT_EQ(form->PickedAfterDown, &Spr("D"));
}

// Form data names the stage's own handlers; like every name there, without
// regard to case.
struct HandlerNames {
    const char* name;
    const char* down;
    const char* move;
    const char* up;
};

class StageHandlerNamesTest : public MouseTest, public ::testing::WithParamInterface<HandlerNames> {};

TEST_P(StageHandlerNamesTest, FormDataMayNameTheStagesOwnHandlers) {
    const HandlerNames& n = GetParam();
    LoadFive({{"OnMouseDown", desk::TIdent{n.down}},
              {"OnMouseMove", desk::TIdent{n.move}},
              {"OnMouseUp", desk::TIdent{n.up}}});
    Spr("D").SprDragable = true;
    host.MouseDown(Stage(), Left, 150, 30);
    EXPECT_EQ(Stage().BgrPickedSprite, &Spr("D"));
    host.MouseMove(Stage(), 160, 100);
    EXPECT_EQ(Spr("D").SprPos, (TPoint{160, 100}));
    host.MouseUp(Stage(), Left, 160, 100);
    EXPECT_FALSE(Stage().BgrPicking);
    EXPECT_FALSE(Stage().BgrDragging);
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, StageHandlerNamesTest,
    ::testing::Values(
        HandlerNames{"AsDeclared", "ZynSpriteBgrMouseDown", "ZynSpriteBgrMouseMove", "ZynSpriteBgrMouseUp"},
        HandlerNames{"OtherCase", "zynspritebgrmousedown", "ZYNSPRITEBGRMOUSEMOVE", "zynSpriteBGRmouseUp"}),
    [](const ::testing::TestParamInfo<HandlerNames>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace kittest
