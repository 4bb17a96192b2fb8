// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The program's code changes a stage's list or a sprite's stage: the list
// emptied or refilled (from the stage's own parent or from another form) and
// sprites attached to another stage, from every kind of callback and path
// function and between frames; a stage destroyed by a path function.
#include "KitSupport.h"

#include <string>
#include <string_view>
#include <utility>

namespace kittest {
namespace {

using desk::TPoint;
using zyn::TZynSprite;
using zyn::TZynSpriteBgr;

class ListChangeTest;
ListChangeTest* fixture = nullptr;
/// What the armed callback does, once.
void (*change)(ListChangeTest&) = nullptr;
void ChangeOnce();

class ListChangeTest : public KitTest {
public:
    using KitTest::form;
    using KitTest::Stage;
    /// A second form: its stage lists X and Y.
    std::unique_ptr<TKitForm> other;
    /// The sprite the change destroys or attaches elsewhere.
    TZynSprite* victim = nullptr;

    TZynSprite& Other(std::string_view name) const {
        auto* sprite = dynamic_cast<TZynSprite*>(other->FindComponent(name));
        if (!sprite) throw std::logic_error("no sprite " + std::string(name));
        return *sprite;
    }
    TZynSpriteBgr& OtherStage() const { return *other->ZynSpriteBgr1; }
    void DestroyVictim() { std::unique_ptr<TZynSprite> gone(std::exchange(victim, nullptr)); }

protected:
    void SetUp() override {
        fixture = this;
        change = nullptr;
    }
    void TearDown() override {
        fixture = nullptr;
        change = nullptr;
    }

    /// The second form (X, Y) and the main one (A to D, 24 x 24, overlapping
    /// in list order on a 120 x 120 stage), everything shown and drawn once.
    void LoadScenes() {
        LoadNamed(120, 120, {"X", "Y"}, 24);
        other = std::move(form);
        LoadNamed(120, 120, {"A", "B", "C", "D"}, 24);
        const TPoint places[] = {{30, 30}, {40, 35}, {50, 40}, {60, 45}};
        int i = 0;
        for (const char* name : {"A", "B", "C", "D"}) Spr(name).ShowAt(places[i++]);
        Other("X").ShowAt({30, 80});
        Other("Y").ShowAt({80, 30});
        ASSERT_FALSE(Frame());
    }
    static std::string OrderOf(const TZynSpriteBgr& stage) {
        std::string out;
        for (int i = 1; i <= stage.BgrSpriteCount; ++i) {
            if (!out.empty()) out += ",";
            out += stage.BgrSprites[i] ? stage.BgrSprites[i]->Name : "(empty)";
        }
        return out;
    }
    static bool Listed(const TZynSpriteBgr& stage, const TZynSprite* sprite) {
        for (int i = 1; i <= stage.BgrSpriteCount; ++i)
            if (stage.BgrSprites[i] == sprite) return true;
        return false;
    }
    /// The list is consistent, the visible picture and the work buffer hold
    /// exactly the background and the listed sprites that are on the stage,
    /// and no sprite the stage does not list reads as on it.
    static void ExpectSound(TZynSpriteBgr& stage, const TKitForm& owner) {
        SCOPED_TRACE(stage.Owner() ? "stage of " + stage.Owner()->Name : "stage");
        EXPECT_EQ(zyncheck::ListFault(stage), "");
        EXPECT_TRUE(MatchesRecomposite(stage));
        EXPECT_TRUE(SamePixels(*stage.BgrWorkBitmap, Recomposite(stage)));
        for (int i = 0; i < owner.ComponentCount(); ++i) {
            const auto* sprite = dynamic_cast<const TZynSprite*>(owner.Components(i));
            if (sprite && sprite->SprBgr == &stage && !Listed(stage, sprite)) {
                EXPECT_FALSE(sprite->SprOnStage) << sprite->Name;
            }
        }
    }
};

void ChangeOnce() {
    if (change) std::exchange(change, nullptr)(*fixture);
}

/// Where the change runs: a kind of callback armed on the main form's
/// sprites, or between frames. `victim` is listed after the callback's place
/// in the walk that runs it, so that the walk would reach it afterwards.
struct CallerCase {
    const char* name;
    const char* victim;
    void (*arm)(ListChangeTest&);
};
/// The change, and the lists it leaves ("-" stands for the victim's name
/// left out of "A,B,C,D").
struct ChangeCase {
    const char* name;
    void (*run)(ListChangeTest&);
    const char* mainOrder;
    const char* otherOrder;
};

void PrintTo(const CallerCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

TZynSprite& Main(ListChangeTest& t, const char* name) {
    return *dynamic_cast<TZynSprite*>(t.form->FindComponent(name));
}
void AllColliding(ListChangeTest& t) {
    for (const char* name : {"A", "B", "C", "D"}) Main(t, name).SprColliding = true;
}
TPoint StandAndChange(double) {
    ChangeOnce();
    return {50, 40};
}
TPoint StandAtAAndChange(double) {
    ChangeOnce();
    return {30, 30};
}

const CallerCase kCallers[] = {
    {"BetweenFrames", "B", [](ListChangeTest&) { ChangeOnce(); }},
    {"Collision", "B",
     [](ListChangeTest& t) {
         AllColliding(t);
         Main(t, "D").SprOnCollision = [](TZynSprite*, double) { ChangeOnce(); };
     }},
    {"Border", "B",
     [](ListChangeTest& t) {
         AllColliding(t);
         Main(t, "D").ShowAt({8, 8});
         Main(t, "D").SprOnBorder = [](double) { ChangeOnce(); };
     }},
    {"NoCollision", "B",
     [](ListChangeTest& t) {
         AllColliding(t);
         Main(t, "D").ShowAt({100, 100});
         Main(t, "D").SprOnNoCollision = [](double) { ChangeOnce(); };
     }},
    {"PathInPairTest", "B",
     [](ListChangeTest& t) {
         AllColliding(t);
         Main(t, "C").SprPathFunc = StandAndChange;
         Main(t, "C").StartTimed(-1);
     }},
    {"PathInAdvance", "D",
     [](ListChangeTest& t) {
         Main(t, "A").SprPathFunc = StandAtAAndChange;
         Main(t, "A").StartTimed(-1);
     }},
};

const ChangeCase kChanges[] = {
    {"EmptiedThenVictimDestroyed",
     [](ListChangeTest& t) {
         t.Stage().CollectSprites(nullptr);
         t.DestroyVictim();
     },
     "", "X,Y"},
    {"EmptiedVictimDestroyedRefilledFromOwnParent",
     [](ListChangeTest& t) {
         t.Stage().CollectSprites(nullptr);
         t.DestroyVictim();
         t.Stage().CollectSprites(t.form.get());
     },
     "-", "X,Y"},
    {"EmptiedVictimDestroyedRefilledFromAnotherForm",
     [](ListChangeTest& t) {
         t.Stage().CollectSprites(nullptr);
         t.DestroyVictim();
         t.Stage().CollectSprites(t.other.get());
     },
     "X,Y", ""},
    {"VictimAttachedToAnotherStage", [](ListChangeTest& t) { t.victim->AttachToBgr(&t.OtherStage()); }, "-", "X,Y"},
    {"TakenFromAnotherStage", [](ListChangeTest& t) { t.Other("X").AttachToBgr(&t.Stage()); }, "A,B,C,D", "Y"},
    {"FirstAndLastSwapped", [](ListChangeTest& t) { t.Stage().SwapSprites(1, 4); }, "D,B,C,A", "X,Y"},
};

std::string Expected(const char* order, const char* victim) {
    if (std::string_view(order) != "-") return order;
    std::string out;
    for (const char* name : {"A", "B", "C", "D"}) {
        if (std::string_view(name) == victim) continue;
        if (!out.empty()) out += ",";
        out += name;
    }
    return out;
}

class ListChangedByTheProgramTest : public ListChangeTest,
                                    public ::testing::WithParamInterface<std::tuple<CallerCase, ChangeCase>> {};

TEST_P(ListChangedByTheProgramTest, PassEndsCleanlyAndTheNextFrameDrawsTheNewList) {
    const auto& [caller, what] = GetParam();
    LoadScenes();
    victim = &Spr(caller.victim);
    change = what.run;
    caller.arm(*this);
    EXPECT_FALSE(Frame());
    EXPECT_EQ(change, nullptr) << "the change ran";
    EXPECT_TRUE(host.Errors().empty());
    EXPECT_EQ(OrderOf(Stage()), Expected(what.mainOrder, caller.victim));
    EXPECT_EQ(OrderOf(OtherStage()), what.otherOrder);
    ExpectSound(Stage(), *form);
    ExpectSound(OtherStage(), *other);
    // The next frame draws every listed sprite (all are shown).
    Frame();
    EXPECT_TRUE(host.Errors().empty());
    for (TZynSpriteBgr* stage : {&Stage(), &OtherStage()}) {
        for (int i = 1; i <= stage->BgrSpriteCount; ++i)
            EXPECT_TRUE(stage->BgrSprites[i]->SprOnStage) << stage->BgrSprites[i]->Name << " drawn";
    }
    ExpectSound(Stage(), *form);
    ExpectSound(OtherStage(), *other);
}

INSTANTIATE_TEST_SUITE_P(Changes, ListChangedByTheProgramTest,
                         ::testing::Combine(::testing::ValuesIn(kCallers), ::testing::ValuesIn(kChanges)),
                         [](const ::testing::TestParamInfo<std::tuple<CallerCase, ChangeCase>>& c) {
                             return std::string(std::get<0>(c.param).name) + "_" + std::get<1>(c.param).name;
                         });

// Moving a drawn sprite between two stages in both directions, between
// frames: the stage it leaves erases it at its next frame, and neither stage
// draws or lists a sprite of the other.
TEST_F(ListChangeTest, AttachingToAnotherStageAndBackLeavesNoGhost) {
    LoadScenes();
    TZynSprite& a = Spr("A");
    a.AttachToBgr(&OtherStage());
    EXPECT_EQ(OrderOf(Stage()), "B,C,D");
    EXPECT_EQ(a.SprBgr, &OtherStage());
    EXPECT_FALSE(a.SprOnStage);
    EXPECT_FALSE(Frame());
    ExpectSound(Stage(), *form);
    ExpectSound(OtherStage(), *other);
    OtherStage().CollectSprites(form.get());  // A to D onto the second stage
    EXPECT_EQ(OrderOf(Stage()), "");
    EXPECT_EQ(OrderOf(OtherStage()), "A,B,C,D");
    ExpectSound(Stage(), *form);  // emptied at once: no frame follows
    EXPECT_FALSE(Frame());
    ExpectSound(OtherStage(), *form);
    Stage().CollectSprites(form.get());  // and back
    EXPECT_EQ(OrderOf(OtherStage()), "");
    EXPECT_FALSE(Frame());
    EXPECT_EQ(OrderOf(Stage()), "A,B,C,D");
    ExpectSound(Stage(), *form);
    ExpectSound(OtherStage(), *other);
    for (const char* name : {"A", "B", "C", "D"}) EXPECT_TRUE(Spr(name).SprOnStage) << name;
}

TEST_F(ListChangeTest, AttachingToItsOwnStageChangesNothing) {
    LoadScenes();
    Spr("B").AttachToBgr(&Stage());
    EXPECT_EQ(OrderOf(Stage()), "A,B,C,D");
    EXPECT_TRUE(Spr("B").SprOnStage);
    EXPECT_FALSE(Frame());
    ExpectSound(Stage(), *form);
}

// The list emptied in a frame that an error ends: no frame follows, so the
// pictures come off at the end of that pass.
TEST_F(ListChangeTest, ListEmptiedInAFrameThatAnErrorEndsLeavesNoPicture) {
    LoadScenes();
    Spr("B").SprPathFunc = [](double) -> TPoint {
        fixture->Stage().CollectSprites(nullptr);
        throw desk::ERangeError();
    };
    Spr("B").StartTimed(-1);
    Frame();
    EXPECT_EQ(host.Errors(), std::vector<std::string>{"Range check error"});
    EXPECT_EQ(OrderOf(Stage()), "");
    ExpectSound(Stage(), *form);
    Frame();
    EXPECT_TRUE(host.Errors().size() == 1);
    ExpectSound(Stage(), *form);
}

// A path function changes the pictures of a sprite drawn before it in the
// same walk: that sprite is drawn again with them (until the next frame takes
// it off, as new pictures do).
struct RebuildCase {
    const char* name;
    void (*rebuild)(TZynSprite&);
};
class PicturesChangedAfterTheirTurnTest : public ListChangeTest, public ::testing::WithParamInterface<RebuildCase> {};
void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.name; }
const RebuildCase* rebuildCase = nullptr;

TEST_P(PicturesChangedAfterTheirTurnTest, SpriteIsDrawnAgainWithTheNewPictures) {
    LoadScenes();
    rebuildCase = &GetParam();
    Spr("C").SprPathFunc = [](double) {
        rebuildCase->rebuild(*dynamic_cast<TZynSprite*>(fixture->form->FindComponent("A")));
        return TPoint{50, 40};
    };
    Spr("C").StartTimed(-1);
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(host.Errors().empty());
    ExpectSound(Stage(), *form);
    EXPECT_FALSE(Frame());
    ExpectSound(Stage(), *form);
}

INSTANTIATE_TEST_SUITE_P(
    Rebuilds, PicturesChangedAfterTheirTurnTest,
    ::testing::Values(RebuildCase{"NewPicture",
                                  [](TZynSprite& s) { s.SetSprSpriteBitmap(Figure(16, 10, desk::clBlack)); }},
                      RebuildCase{"TransparentColour", [](TZynSprite& s) { s.SetSprTrColor(desk::clWhite); }}),
    [](const ::testing::TestParamInfo<RebuildCase>& c) { return std::string(c.param.name); });

// A sprite the list let go stays bound to the stage and learns when it goes.
TEST_F(ListChangeTest, SpriteTheListLetGoLearnsThatItsStageWent) {
    LoadScenes();
    Stage().CollectSprites(nullptr);
    TZynSprite& a = Spr("A");
    ASSERT_EQ(a.SprBgr, &Stage());
    EXPECT_FALSE(a.SprOnStage);
    { std::unique_ptr<TZynSpriteBgr> gone(std::exchange(form->ZynSpriteBgr1, nullptr)); }
    EXPECT_EQ(a.SprBgr, nullptr);
    a.AttachToBgr(&OtherStage());  // must not reach the freed stage
    OtherStage().CollectSprites(form.get());
    EXPECT_FALSE(Frame());
    EXPECT_EQ(OrderOf(OtherStage()), "A,B,C,D");
    ExpectSound(OtherStage(), *form);
}

// A path function in the advance walk destroys the stage: every sprite that
// lost it, the one whose path ran too, reads as off the stage.
struct StageGoneCase {
    const char* name;
    const char* pathSprite;
};
class StageDestroyedByAPathTest : public ListChangeTest, public ::testing::WithParamInterface<StageGoneCase> {};

TEST_P(StageDestroyedByAPathTest, EverySpriteReadsAsOffTheStage) {
    LoadScenes();
    TZynSprite& runner = Spr(GetParam().pathSprite);
    runner.SprPathFunc = [](double) {
        std::unique_ptr<TZynSpriteBgr> gone(std::exchange(fixture->form->ZynSpriteBgr1, nullptr));
        return TPoint{50, 50};
    };
    runner.StartTimed(-1);
    Frame();
    EXPECT_TRUE(host.Errors().empty());
    ASSERT_EQ(form->ZynSpriteBgr1, nullptr);
    for (const char* name : {"A", "B", "C", "D"}) {
        EXPECT_EQ(Spr(name).SprBgr, nullptr) << name;
        EXPECT_FALSE(Spr(name).SprOnStage) << name;
        EXPECT_FALSE(Spr(name).SprDrawn) << name;
    }
    ExpectSound(OtherStage(), *other);
}

INSTANTIATE_TEST_SUITE_P(Paths, StageDestroyedByAPathTest,
                         ::testing::Values(StageGoneCase{"FirstInTheWalk", "A"}, StageGoneCase{"LastInTheWalk", "D"}),
                         [](const ::testing::TestParamInfo<StageGoneCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace kittest
