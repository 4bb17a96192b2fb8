// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The sprite component: construction, binding to a stage, Hide and StopMotion,
// stored values.
#include "KitSupport.h"

namespace kittest {
namespace {

using desk::TPoint;
using zyn::TZynSprite;

// Checks a sprite's state at the points where it changes: after construction, after its stored
// values are read, after it finds or is given a stage, and before and after frames. Most tests
// load a small form, call the sprite directly and then run a frame, because showing, hiding and
// stopping reach the stage only with the next frame. The StopMotion cases run one test body over a
// table of flags.
class SpriteTest : public KitTest {
protected:
    /// A 100 x 100 stage and a 16 x 16 sprite S, with `extra` stored values.
    void LoadOne(std::vector<desk::TStoredProp> extra = {}) {
        TFormData data;
        data.Stage(100, 100).Sprite("S", Figure(16, 16), desk::TIdent{"clBlack"}, std::move(extra));
        Load(data);
        host.Idle();
    }
};

TEST_F(SpriteTest, NewSpriteIsInvisibleAtRestAndUnbound) {
    // A time other than zero, so that the start time checked below must have come from the clock.
    host.SetTime(0.25);
    TZynSprite s(nullptr);
    EXPECT_FALSE(s.Visible());
    EXPECT_EQ(s.SprScaleX, 1.0);
    EXPECT_EQ(s.SprScaleY, 1.0);
    EXPECT_TRUE(s.SprGuessBgr);
    EXPECT_EQ(s.SprDrawRect, desk::Rect(0, 0, 0, 0));
    EXPECT_EQ(s.SprPos, (TPoint{0, 0}));
    EXPECT_EQ(s.SprIndex, 0);
    EXPECT_EQ(s.SprStartTime, 0.25);
    EXPECT_EQ(s.SprBgr, nullptr);
    // The flags share one loop, so a failure here does not name the flag.
    for (bool flag : std::initializer_list<bool>{s.SprBgrKnown, s.SprImagesReady, s.SprReady, s.SprOnStage, s.SprDrawn,
                                                 s.SprShowing, s.SprRestacked, s.SprMoving, s.SprDragging, s.SprOnPath,
                                                 s.SprMoved, s.SprHideAfter, s.SprDragable, s.SprGeometryChanged,
                                                 s.SprColliding, s.SprCollStop})
        EXPECT_FALSE(flag);
    // The source bitmap exists from the start, though empty; the image and the mask are missing
    // until they are built.
    ASSERT_TRUE(s.SprSpriteBitmap);
    EXPECT_TRUE(s.SprSpriteBitmap->Empty());
    EXPECT_FALSE(s.SprImage);
    EXPECT_FALSE(s.SprMask);
    EXPECT_EQ(s.GetRects(), (desk::TSprRectPair{}));
}

TEST_F(SpriteTest, StoredValuesAreAppliedAndOmittedDefaultsKeepTheConstructorsValues) {
    LoadOne({{"SprColliding", true}, {"SprRadiusX", Int(5)}, {"SprDragable", true}});
    const TZynSprite& s = Spr("S");
    EXPECT_TRUE(s.SprGuessBgr) << "no stored entry: the constructor's True";
    EXPECT_FALSE(s.Visible());
    EXPECT_TRUE(s.SprColliding);
    EXPECT_TRUE(s.SprDragable);
    EXPECT_EQ(s.SprRadiusX, 5);
    // Only the X radius is stored; Y keeps 8, half of the 16-pixel picture.
    EXPECT_EQ(s.SprRadiusY, 8);
    EXPECT_EQ(s.SprBgr, &Stage());
}

TEST_F(SpriteTest, StoredGuessBgrFalseIsAppliedAfterTheBuildThatGuesses) {
    TFormData data;
    // With the search off the stage does not collect the sprite, so a binding can only come from
    // the sprite's own guess.
    data.Stage(100, 100, {{"BgrSearchSprts", false}});
    data.Sprite("S", Figure(16, 16), desk::TIdent{"clBlack"}, {{"SprGuessBgr", false}});
    Load(data);
    const TZynSprite& s = Spr("S");
    EXPECT_FALSE(s.SprGuessBgr);
    EXPECT_TRUE(s.SprImagesReady);
    EXPECT_EQ(s.SprBgr, &Stage()) << "the stored colour built the pictures while the guess was still on";
}

TEST_F(SpriteTest, GuessBgrFalseFindsNoStage) {
    TFormData data;
    data.Stage(100, 100);
    Load(data);
    TZynSprite s(nullptr);
    // The sprite has a parent but no owner, so the guess at the end must find the stage through
    // the parent.
    s.SetParent(form.get());
    s.SprGuessBgr = false;
    s.ShowAt({50, 50});
    EXPECT_TRUE(s.SprReady);
    EXPECT_EQ(s.SprBgr, nullptr);
    // The failed search is not recorded as an answer, which leaves the later guess free to
    // succeed.
    EXPECT_FALSE(s.SprBgrKnown);
    s.SprGuessBgr = true;
    s.GuessBgr();
    EXPECT_EQ(s.SprBgr, &Stage());
}

TEST_F(SpriteTest, GuessTakesTheFirstStageOfTheParentAndAttachRebinds) {
    TFormData data;
    data.Sprite("S", Figure(8, 8));  // no stage yet when its colour is applied
    data.Stage(100, 100);
    data.Component(&zyn::TZynSpriteBgr::StaticClassInfo, "ZynSpriteBgr2", {});
    Load(data);
    TZynSprite& s = Spr("S");
    // Building the pictures during loading has already looked for a stage and found none.
    EXPECT_EQ(s.SprBgr, nullptr);
    EXPECT_FALSE(s.SprBgrKnown);
    // Looks again, now that both stages exist, and takes the one that comes first.
    s.EnsureReady();
    EXPECT_EQ(s.SprBgr, &Stage());
    auto* second = dynamic_cast<zyn::TZynSpriteBgr*>(form->FindComponent("ZynSpriteBgr2"));
    s.AttachToBgr(second);
    EXPECT_EQ(s.SprBgr, second);
}

TEST_F(SpriteTest, NoStageLeavesTheSpriteUnboundButReady) {
    TFormData data;
    data.Sprite("S", Figure(8, 8));
    Load(data);
    TZynSprite& s = Spr("S");
    s.ShowAt({5, 5});
    EXPECT_TRUE(s.SprReady);
    EXPECT_EQ(s.SprBgr, nullptr);
    // Called directly, since without a stage no frame would call them.
    s.Advance(host.Now());  // no stage to draw on
    s.EraseOld();
    EXPECT_FALSE(s.SprDrawn);
}

TEST_F(SpriteTest, HideActsOnlyOnASpriteThatIsOnTheStage) {
    LoadOne();
    TZynSprite& s = Spr("S");
    s.ShowAt({50, 50});
    s.Hide();
    EXPECT_TRUE(s.SprShowing) << "not drawn yet: Hide does not apply";
    Frame();
    EXPECT_TRUE(s.SprOnStage);
    s.Hide();
    // A repeated Hide must not turn the sprite back on.
    s.Hide();
    EXPECT_FALSE(s.SprShowing);
    Frame();
    EXPECT_FALSE(s.SprOnStage);
    // Hide on a sprite that has already left the stage must change nothing either.
    s.Hide();
    EXPECT_FALSE(s.SprShowing);
    EXPECT_TRUE(MatchesRecomposite(Stage()));
}

// One row for each combination of the two flags; only moving together with hideAfter takes the
// sprite off the stage.
struct StopCase {
    const char* name;
    bool moving;
    bool hideAfter;
    bool onStageAfter;  // after StopMotion and the next frame
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopMotionTest : public SpriteTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopMotionTest, EndsTheMotionAndHidesOnlyAMovingHideAfterSprite) {
    const StopCase& c = GetParam();
    LoadOne();
    TZynSprite& s = Spr("S");
    s.SprHideAfter = c.hideAfter;
    if (c.moving)
        s.MoveLinear({10, 10}, {90, 90}, 10);
    else
        s.ShowAt({10, 10});
    // No path function is set here, so the flag is forced on to show that StopMotion clears it.
    desk::TReadOnlyTesting::Set(s.SprOnPath, true);
    // 2 of 10 seconds bring the moving sprite to (26, 26). If StopMotion failed, the second frame
    // would take it on to (42, 42), and the rectangles would differ.
    Frame(2.0);
    // A copy, as the sprite's own rectangle may change in the next frame.
    const desk::TRect placed = s.SprDrawRect;
    s.StopMotion();
    EXPECT_FALSE(s.SprOnPath);
    EXPECT_FALSE(s.SprMoving);
    Frame(2.0);
    EXPECT_EQ(s.SprOnStage, c.onStageAfter);
    // A sprite that was hidden has no place to compare.
    if (c.onStageAfter) {
        EXPECT_EQ(s.SprDrawRect, placed) << "stays still at the last frame's place";
    }
    EXPECT_TRUE(MatchesRecomposite(Stage()));
}

INSTANTIATE_TEST_SUITE_P(Table, StopMotionTest,
                         ::testing::Values(StopCase{"AtRest", false, false, true},
                                           StopCase{"AtRestWithHideAfter", false, true, true},
                                           StopCase{"Moving", true, false, true},
                                           StopCase{"MovingWithHideAfter", true, true, false}),
                         [](const ::testing::TestParamInfo<StopCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace kittest
