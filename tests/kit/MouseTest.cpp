// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Mouse picking and dragging through the host's mouse injection.
#include "KitSupport.h"

namespace kittest {
namespace {

using desk::TMouseButton;
using desk::TPoint;
using zyn::TZynSprite;

// Loads five labelled sprites, injects presses, moves and releases into the headless host, and
// checks the stage's pick and drag fields against each sprite's position and its place in the
// list. A press records the picked sprite and the grab offset, and on a draggable sprite it also
// swaps that sprite with the last one in the list. Moves then place it by the pointer, and the
// release undoes the swap and clears the drag state. Frames are run explicitly, so a check before
// Frame() sees what the mouse event alone did.
constexpr auto Left = TMouseButton::mbLeft;
constexpr auto Right = TMouseButton::mbRight;

// Base fixture for the mouse tests. They depend on the list order and the places that LoadFive
// sets up, so changing either invalidates the literal coordinates and order strings below.
class MouseTest : public KitTest {
protected:
    /// Sprites A..E (32 x 32 discs, reference point at the centre) on a
    /// 200 x 200 stage, shown at their places and drawn by one frame.
    void LoadFive(std::vector<desk::TStoredProp> stageProps = {}) {
        // The order of the names is the order in the list: A takes position 1 and E position 5.
        // The index and order checks in the tests rely on this.
        LoadNamed(200, 200, {"A", "B", "C", "D", "E"}, 32, std::move(stageProps));
        // Neighbours in the top row are 40 pixels apart and the discs 32 wide, which leaves an 8
        // pixel gap. No press hits two sprites unless a test first moves one.
        const TPoint places[] = {{30, 30}, {70, 30}, {110, 30}, {150, 30}, {30, 90}};
        Spr("A").ShowAt(places[0]);
        Spr("B").ShowAt(places[1]);
        Spr("C").ShowAt(places[2]);
        Spr("D").ShowAt(places[3]);
        Spr("E").ShowAt(places[4]);
        Frame();
    }
    void ExpectIndicesMatchPositions() {
        // The list counts from 1, and each sprite holds its own slot in SprIndex. A swap has to
        // update both sides, and this catches one that exchanges only the pointers.
        for (int i = 1; i <= Stage().BgrSpriteCount; ++i) EXPECT_EQ(Stage().BgrSprites[i]->SprIndex, i);
    }
};

TEST_F(MouseTest, OverlapPicksTheHigherListPosition) {
    LoadFive();
    Spr("B").ShowAt({40, 40});
    Frame();
    // The point lies 7 pixels right of and below A's centre and 3 pixels left of and above B's, so
    // it is inside both discs. B wins because it is at position 2 and A at 1.
    host.MouseDown(Stage(), Left, 37, 37);
    EXPECT_EQ(Stage().BgrPickedSprite, &Spr("B"));
    EXPECT_EQ(Stage().BgrPickedIndex, 2);
    // The offset is the press point minus the reference point: 37 - 40 = -3 on both axes.
    EXPECT_EQ(Stage().BgrGrabOffset, (TPoint{-3, -3}));
    EXPECT_TRUE(Stage().BgrPicking);
}

TEST_F(MouseTest, PickOfANonDraggableSpriteMovesNothing) {
    LoadFive();
    host.MouseDown(Stage(), Left, 112, 31);
    EXPECT_EQ(Stage().BgrPickedSprite, &Spr("C"));
    EXPECT_FALSE(Stage().BgrDragging);
    // C is picked but not dragging, so this move must leave both its position and the list order
    // alone.
    host.MouseMove(Stage(), 160, 160);
    Frame();
    EXPECT_EQ(Spr("C").SprPos, (TPoint{110, 30}));
    EXPECT_EQ(Order(), "A,B,C,D,E");
    host.MouseUp(Stage(), Left, 160, 160);
    EXPECT_EQ(Stage().BgrPickedSprite, nullptr);
    // The release clears the current pick but copies it to the BgrLastPicked fields, which stay
    // readable afterwards.
    EXPECT_EQ(Stage().BgrLastPicked, &Spr("C"));
    EXPECT_EQ(Stage().BgrLastPickedIndex, 3);
    EXPECT_FALSE(Stage().BgrPicking);
}

TEST_F(MouseTest, DragBringsToTopFollowsThePointerAndRestoresTheOrder) {
    LoadFive();
    TZynSprite& b = Spr("B");
    b.SprDragable = true;
    host.MouseDown(Stage(), Left, 73, 32);
    // B at position 2 and E at position 5 change places. It is a swap and not a shift, so C and D
    // keep their positions.
    EXPECT_EQ(Order(), "A,E,C,D,B");
    EXPECT_TRUE(b.SprDragging);
    EXPECT_EQ(Stage().BgrDragSprite, &b);
    // This is the position B came from, not its present one. The release needs it to swap B back.
    EXPECT_EQ(Stage().BgrDragIndex, 2);
    EXPECT_EQ(Stage().BgrGrabOffset, (TPoint{3, 2}));
    ExpectIndicesMatchPositions();
    host.MouseMove(Stage(), 100, 150);
    Frame();
    // The grab offset (3, 2) is subtracted from the pointer: (100 - 3, 150 - 2) = (97, 148).
    EXPECT_EQ(b.SprPos, (TPoint{97, 148})) << "the grabbed pixel stays under the pointer";
    // The 32 pixel picture reaches 16 pixels to each side of the reference point: 97 - 16 = 81 and
    // 97 + 16 = 113, 148 - 16 = 132 and 148 + 16 = 164.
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
    // E is already last in the list, so bringing it to the top exchanges it with itself and the
    // order has to stay intact.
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
    // The press gives the stage the mouse capture. That is why the events injected through the
    // form below still reach it.
    EXPECT_EQ(host.Capture(), &Stage());
    host.MouseMove(*form, -40, 250);  // outside the stage: still delivered to it
    Frame();
    EXPECT_EQ(Spr("B").SprPos, (TPoint{-40, 250}));
    // A position wholly outside the 200 x 200 area does not take the sprite off the stage, so the
    // drag can bring it back.
    EXPECT_TRUE(Spr("B").SprOnStage);
    EXPECT_TRUE(MatchesRecomposite(Stage()));
    host.MouseUp(*form, Left, -40, 250);
    EXPECT_FALSE(Stage().BgrDragging);
    EXPECT_EQ(Order(), "A,B,C,D,E");
}

TEST_F(MouseTest, RightButtonDoesNothingAtPressOrRelease) {
    LoadFive();
    // B is made draggable so that the button alone explains why nothing is picked or moved.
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
    // D was picked and released before, so null here shows that a press on empty stage does not
    // bring back the earlier pick.
    EXPECT_EQ(Stage().BgrPickedSprite, nullptr);
    EXPECT_FALSE(Stage().BgrPicking);
    host.MouseUp(Stage(), Left, 190, 190);
    EXPECT_EQ(Stage().BgrLastPicked, &Spr("D")) << "kept from the earlier press";
}

TEST_F(MouseTest, PressOnATransparentPixelMisses) {
    LoadFive();
    // The point (55, 15) is inside B's picture rectangle, which starts at (54, 14), but about 21
    // pixels from the centre of a disc of radius 16. The hit test therefore has to look at the
    // pixel, not just at the rectangle.
    host.MouseDown(Stage(), Left, 70 - 15, 30 - 15);  // corner of B's picture: transparent
    EXPECT_EQ(Stage().BgrPickedSprite, nullptr);
}

TEST_F(MouseTest, MouseOffStopsNewPicksButReleaseEndsARunningDrag) {
    LoadFive();
    Spr("B").SprDragable = true;
    host.MouseDown(Stage(), Left, 70, 30);
    // Switched off between press and release: the flag is checked for new presses, while a drag in
    // progress still gets its moves and its release.
    Stage().BgrRespondToMouse = false;
    host.MouseMove(Stage(), 90, 90);
    // No frame has run since the move, so the mouse event itself updates SprPos.
    EXPECT_EQ(Spr("B").SprPos, (TPoint{90, 90})) << "a drag that has begun goes on";
    host.MouseUp(Stage(), Left, 90, 90);
    EXPECT_EQ(Order(), "A,B,C,D,E");
    // C stands at this point and would be picked if the stage still responded to presses.
    host.MouseDown(Stage(), Left, 110, 30);
    EXPECT_EQ(Stage().BgrPickedSprite, nullptr);
}

TEST_F(MouseTest, PressWithoutMoveLeavesARunningMotionRunning) {
    // Static storage lets the lambda below read the point without capturing it, and lets the test
    // change the path's result between frames.
    static TPoint where;
    where = {70, 30};
    LoadFive();
    TZynSprite& b = Spr("B");
    b.SprDragable = true;
    b.SprPathFunc = [](double) { return where; };
    b.StartTimed(-1);
    Frame();
    // No move follows this press. The new path point is held back during the next frame, but the
    // motion is not cancelled and takes effect after the release.
    host.MouseDown(Stage(), Left, 70, 30);
    where = {120, 120};
    Frame();
    EXPECT_EQ(b.SprPos, (TPoint{70, 30})) << "held in place while the button is down";
    host.MouseUp(Stage(), Left, 70, 30);
    Frame();
    EXPECT_TRUE(b.SprMoving);
    EXPECT_EQ(b.SprPos, (TPoint{120, 120}));
}

// --- what a drag does to a running motion

int driftCalls = 0;
// The path function receives only a time, so it reaches its sprite through this pointer. DriftB
// must set it before the motion starts.
TZynSprite* drifting = nullptr;

/// A path drifting right 10 pixels a second from (70, 30) and growing taller
/// by a tenth a second.
TPoint Drift(double T) {
    // Time values are in days, hence the conversion. Half a second after the start, the function
    // returns (75, 30) and sets the vertical scale to 1.05.
    ++driftCalls;
    const double seconds = desk::DaysToSeconds(T - drifting->SprStartTime);
    drifting->SetSprScaleY(1 + seconds / 10);
    return desk::Point(desk::Round32(70 + 10 * seconds), 30);
}

// Adds a sprite whose path function has a visible side effect, the vertical scale. A test can thus
// tell whether the path still runs while the pointer decides the position.
class DragMotionTest : public MouseTest {
protected:
    /// B, draggable, on the Drift path (for `seconds`, negative: unbounded),
    /// drawn once.
    void DriftB(double seconds) {
        LoadFive();
        drifting = &Spr("B");
        driftCalls = 0;
        drifting->SprDragable = true;
        drifting->SprPathFunc = Drift;
        drifting->StartTimed(seconds);
        Frame();
    }
    // Uses the same start time and clock as Drift, so the tests can recompute the expected scale
    // and position after a frame without fixed numbers.
    [[nodiscard]] double Elapsed(const TZynSprite& s) { return desk::DaysToSeconds(host.Now() - s.SprStartTime); }
};

TEST_F(DragMotionTest, SpriteOnAPathFollowsThePointerWhileThePathRunsOn) {
    DriftB(-1);
    TZynSprite& b = Spr("B");
    // B may have drifted during the first frame, so its current position is read. The grab offset
    // is then zero and the pointer coordinates can be compared directly.
    host.MouseDown(Stage(), Left, b.SprPos->x, b.SprPos->y);  // at the reference point
    ASSERT_TRUE(b.SprDragging);
    for (int i = 1; i <= 3; ++i) {
        const int callsBefore = driftCalls;
        host.MouseMove(Stage(), 100 + 10 * i, 150);
        Frame(0.5);
        EXPECT_EQ(b.SprPos, (TPoint{desk::Integer(100 + 10 * i), 150}));
        EXPECT_TRUE(b.SprMoving && b.SprOnPath);
        EXPECT_GT(driftCalls, callsBefore) << "the path function runs on";
        EXPECT_DOUBLE_EQ(b.SprScaleY, 1 + Elapsed(b) / 10) << "its scale follows the path";
        EXPECT_TRUE(MatchesRecomposite(Stage()));
    }
    host.MouseUp(Stage(), Left, 130, 150);
    Frame();
    // The path is computed from the start time and not from the drop point, so B returns to y = 30
    // at the x it would have reached without the drag.
    EXPECT_EQ(b.SprPos, (TPoint{desk::Integer(desk::Round32(70 + 10 * Elapsed(b))), 30})) << "back on its path";
    EXPECT_TRUE(MatchesRecomposite(Stage()));
}

// Any other sprite is placed as ShowAt places it: its motion ends at the first
// move and it stays where it is dropped.
struct StillCase {
    // Serves as the test name suffix and as the printed form of the case.
    const char* name;
    // Puts the sprite into its state before the drag. A plain function pointer suffices because
    // the lambdas in the table capture nothing.
    void (*start)(TZynSprite&);
};
// GoogleTest finds this overload by argument-dependent lookup and prints the name instead of the
// raw bytes of the struct.
void PrintTo(const StillCase& c, std::ostream* os) { *os << c.name; }

class DragStopsTest : public MouseTest, public ::testing::WithParamInterface<StillCase> {};

TEST_P(DragStopsTest, SpriteStopsAndStaysWhereItIsDropped) {
    LoadFive();
    TZynSprite& b = Spr("B");
    b.SprDragable = true;
    GetParam().start(b);
    Frame();
    host.MouseDown(Stage(), Left, b.SprPos->x, b.SprPos->y);
    host.MouseMove(Stage(), 120, 160);
    // Checked before a frame runs, so it is the move event that ends the motion.
    EXPECT_FALSE(b.SprMoving);
    Frame();
    host.MouseUp(Stage(), Left, 120, 160);
    // Further seconds pass so that a motion still running would carry the sprite away from the
    // drop point.
    for (int i = 0; i < 3; ++i) Frame(1);
    EXPECT_EQ(b.SprPos, (TPoint{120, 160}));
    EXPECT_TRUE(MatchesRecomposite(Stage()));
}

INSTANTIATE_TEST_SUITE_P(Motions, DragStopsTest,
                         ::testing::Values(StillCase{"AtRest", [](TZynSprite&) {}},
                                           StillCase{"OnAStraightMove",
                                                     [](TZynSprite& s) {
                                                         s.MoveLinear({70, 30}, {150, 150}, 10);
                                                     }}),
                         [](const ::testing::TestParamInfo<StillCase>& c) { return std::string(c.param.name); });

// A bounded path whose time runs out during the drag is past the end of its
// straight move: held still, it goes to SprEndPt at the release; moved once
// more, it is placed like any sprite that is not on a path and stays.
TEST_F(DragMotionTest, BoundedPathEndingDuringTheDrag) {
    for (const bool moveAfterTheEnd : {false, true}) {
        SCOPED_TRACE(moveAfterTheEnd);
        DriftB(1.0);
        TZynSprite& b = Spr("B");
        // SprEndPt is read-only to programs, so the test writes it through the testing hook. The
        // point differs from both pointer positions, which makes the outcomes distinguishable.
        desk::TReadOnlyTesting::Set(b.SprEndPt, desk::TPoint{150, 150});
        host.MouseDown(Stage(), Left, b.SprPos->x, b.SprPos->y);
        host.MouseMove(Stage(), 100, 100);
        // 1.5 seconds exceed the one second bound, so the path ends while the button is still
        // down.
        Frame(1.5);
        EXPECT_TRUE(b.SprMoving);
        EXPECT_FALSE(b.SprOnPath) << "its time is up";
        EXPECT_EQ(b.SprPos, (TPoint{100, 100}));
        if (moveAfterTheEnd) host.MouseMove(Stage(), 110, 120);
        // The release is at (110, 120) in both rounds. Without a preceding move that point has no
        // effect, and B goes to (150, 150).
        host.MouseUp(Stage(), Left, 110, 120);
        Frame();
        EXPECT_EQ(b.SprPos, (moveAfterTheEnd ? TPoint{110, 120} : TPoint{150, 150}));
        EXPECT_EQ(b.SprMoving, !moveAfterTheEnd);
    }
}

TEST_F(MouseTest, FormHandlerCallsTheStageAndSeesThePickedSprite) {
    LoadFive({{"OnMouseDown", desk::TIdent{"FormMouseDown"}}});
    host.MouseDown(Stage(), Left, 150, 30);
    // The form's handler recorded D, so the pick was already made when the handler read it.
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
void PrintTo(const HandlerNames& c, std::ostream* os) { *os << c.name; }

class StageHandlerNamesTest : public MouseTest, public ::testing::WithParamInterface<HandlerNames> {};

TEST_P(StageHandlerNamesTest, FormDataMayNameTheStagesOwnHandlers) {
    // All three handlers are given by name, so the press, the move and the release each depend on
    // their own lookup succeeding.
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

INSTANTIATE_TEST_SUITE_P(Spellings, StageHandlerNamesTest,
                         ::testing::Values(HandlerNames{"AsDeclared", "ZynSpriteBgrMouseDown", "ZynSpriteBgrMouseMove",
                                                        "ZynSpriteBgrMouseUp"},
                                           HandlerNames{"OtherCase", "zynspritebgrmousedown", "ZYNSPRITEBGRMOUSEMOVE",
                                                        "zynSpriteBGRmouseUp"}),
                         [](const ::testing::TestParamInfo<HandlerNames>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace kittest
