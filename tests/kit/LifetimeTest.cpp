// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Sprites destroyed while a frame walks the list, stages destroyed from
// their own frames, stages and sprites destroyed in either order, and the
// idle chain with the program's own handlers between and above stages.
#include "KitSupport.h"

#include <map>
#include <sstream>
#include <utility>

namespace kittest {
namespace {

using desk::TMouseButton;
using desk::TPoint;
using zyn::TZynSprite;
using zyn::TZynSpriteBgr;

// Destroys sprites and stages from inside the callbacks that a running frame makes, and checks
// that the frame, the list and the idle chain survive it. The callbacks capture nothing, so a test
// names the victim in variables at file level, runs Frame() and then looks at the list, the pixels
// and the recorded errors. These variables outlive a test and have to be set again before each
// use. Further tests destroy stages and sprites outside a frame, in either order, and take stages
// out of a chain of idle handlers that call one another.
TKitForm* form1 = nullptr;
/// Destroyed by the next call of C's path function, and of a collision
/// procedure.
TZynSprite* pathVictim = nullptr;
TZynSprite* collisionVictim = nullptr;
// Collision calls in the order they happen, as "D:C" for D's procedure being told about C,
// separated by blanks.
std::string journal;

// The variable is cleared before the destructor runs, so nothing reached from there finds the
// dying sprite through it. A second call does nothing, and a null victim afterwards proves that
// the callback ran.
void Destroy(TZynSprite*& sprite) { std::unique_ptr<TZynSprite> gone(std::exchange(sprite, nullptr)); }

// Returns C's own place, so C stands still however often the function runs. Only the first call
// after a victim has been set destroys anything.
TPoint StandAndDestroy(double) {
    Destroy(pathVictim);
    return {60, 50};
}

void Note(char owner, const TZynSprite& other) {
    if (!journal.empty()) journal += ' ';
    journal += std::string(1, owner) + ":" + other.Name;
}

template <char Owner>
void Collided(TZynSprite* Other, double) {
    // The note comes first because it reads the name of Other, which may itself be the victim.
    Note(Owner, *Other);
    Destroy(collisionVictim);
}

class DestroyedInFrameTest : public KitTest {
protected:
    /// Sprites A..D (32 x 32) overlapping one another on a 120 x 120 stage,
    /// drawn once; C stands on a path (StandAndDestroy) at its place.
    void LoadFour() {
        LoadNamed(120, 120, {"A", "B", "C", "D"}, 32);
        form1 = form.get();
        // Values left by an earlier test would make the first frame below destroy a sprite or
        // leave stale entries in the journal.
        pathVictim = collisionVictim = nullptr;
        journal.clear();
        // In list order. Even the farthest pair, A and D, is only about 29 apart, less than the
        // two reaches of 16 together, so every pair collides.
        const TPoint places[] = {{40, 40}, {50, 45}, {60, 50}, {65, 55}};
        int i = 0;
        for (const char* name : {"A", "B", "C", "D"}) Spr(name).ShowAt(places[i++]);
        Spr("C").SprPathFunc = StandAndDestroy;
        Spr("C").StartTimed(-1);
        // This frame also runs C's path function, but with no victim set, so the tests start from
        // four drawn sprites.
        ASSERT_FALSE(Frame());
    }
    /// All four take part in collisions, each with its own procedure.
    void CollideAll() {
        // The owner letter is a template argument because the callback is told only about the
        // other sprite, not about the one it belongs to.
        const zyn::TSprCollisionProc procs[] = {Collided<'A'>, Collided<'B'>, Collided<'C'>, Collided<'D'>};
        int i = 0;
        for (const char* name : {"A", "B", "C", "D"}) {
            Spr(name).SprColliding = true;
            Spr(name).SprOnCollision = procs[i++];
        }
    }
    /// The list is closed up, and both the visible picture and the work buffer
    /// hold exactly the background and the listed sprites.
    void ExpectWholeAfterFrame(const std::string& order) {
        EXPECT_TRUE(host.Errors().empty());
        EXPECT_FALSE(Stage().BgrInFrame);
        EXPECT_EQ(Order(), order);
        // Places count from 1, and each sprite stores its own. A gap that was closed without
        // renumbering would show here.
        for (int i = 1; i <= Stage().BgrSpriteCount; ++i) EXPECT_EQ(Stage().BgrSprites[i]->SprIndex, i);
        EXPECT_TRUE(MatchesRecomposite(Stage()));
        // The work buffer is compared separately, since a leftover picture there need not be
        // visible yet and could surface in a later frame.
        EXPECT_TRUE(SamePixels(*Stage().BgrWorkBitmap, Recomposite(Stage())));
    }
};

// A path function destroys a sprite during AdvanceAll: the sprites after it
// keep their turn, and no picture of the destroyed one stays.
struct VictimCase {
    const char* name;
    const char* victim;
    void (*before)(TZynSprite&);  // what the victim does in that frame
    const char* order;
};
void PrintTo(const VictimCase& c, std::ostream* os) { *os << c.name; }

class DestroyedByAPathTest : public DestroyedInFrameTest, public ::testing::WithParamInterface<VictimCase> {};

TEST_P(DestroyedByAPathTest, EverySpriteIsDrawnAndNoPictureOfTheVictimStays) {
    const VictimCase& c = GetParam();
    LoadFour();
    // No frame runs between this change and the destruction, so the victim dies with its move or
    // removal still pending.
    c.before(Spr(c.victim));
    pathVictim = &Spr(c.victim);
    EXPECT_FALSE(Frame());
    EXPECT_EQ(pathVictim, nullptr) << "the path function ran";
    ExpectWholeAfterFrame(c.order);
    // If the walk lost its place when the victim went, a sprite after the gap would miss its turn
    // and stay undrawn.
    for (int i = 1; i <= Stage().BgrSpriteCount; ++i)
        EXPECT_TRUE(Stage().BgrSprites[i]->SprDrawn) << Stage().BgrSprites[i]->Name << " drawn in that frame";
    // B is a survivor in every case. Moving it away uncovers ground that it shared with its
    // neighbours, where remains of the victim would come to light.
    Spr("B").ShowAt({30, 80});
    EXPECT_FALSE(Frame());
    ExpectWholeAfterFrame(c.order);
}

// The path belongs to C in place 3. A in place 1 has therefore had its turn when it is destroyed,
// and D in place 4 has not.
INSTANTIATE_TEST_SUITE_P(Victims, DestroyedByAPathTest,
                         ::testing::Values(VictimCase{"DrawnBefore", "A", [](TZynSprite&) {}, "B,C,D"},
                                           VictimCase{"MovedAndDrawnBefore", "A",
                                                      [](TZynSprite& s) {
                                                          s.ShowAt({20, 90});
                                                      },
                                                      "B,C,D"},
                                           VictimCase{"TakenOffBefore", "A", [](TZynSprite& s) { s.Hide(); }, "B,C,D"},
                                           VictimCase{"NotAdvancedYet", "D",
                                                      [](TZynSprite& s) {
                                                          s.ShowAt({90, 90});
                                                      },
                                                      "A,B,C"}),
                         [](const ::testing::TestParamInfo<VictimCase>& c) { return std::string(c.param.name); });

// A collision procedure destroys a sprite: the pass goes on over its empty
// place, and every remaining pair is tested once.
TEST_F(DestroyedInFrameTest, CollisionProcedureThatDestroysASpriteTestsEachPairOnce) {
    LoadFour();
    CollideAll();
    collisionVictim = &Spr("B");
    EXPECT_FALSE(Frame());
    // The pass runs from the top place downwards, and only the testing sprite is told of a hit. D
    // meets C and destroys B, skips the empty place 2 and meets A, and then C meets A.
    EXPECT_EQ(journal, "D:C D:A C:A");
    ExpectWholeAfterFrame("A,C,D");
    journal.clear();
    EXPECT_FALSE(Frame());
    // The second pass has no victim and runs over the closed list, yet it must find the same three
    // pairs.
    EXPECT_EQ(journal, "D:C D:A C:A");
}

TEST_F(DestroyedInFrameTest, EmptiedPlaceMayBeExchangedDuringThePass) {
    LoadFour();
    CollideAll();
    Spr("D").SprOnCollision = [](TZynSprite* Other, double) {
        Note('D', *Other);
        // D's procedure is called again for A later in the same pass. Without this return it would
        // exchange places a second time.
        if (!collisionVictim) return;
        Destroy(collisionVictim);
        // The list A, B, C, D has become A, empty, C, D. Exchanging place 2 with the top gives A,
        // D, C, empty, so the place whose turn it is has just lost its sprite.
        form1->ZynSpriteBgr1->BringToTop(2);  // the empty place goes on top
    };
    collisionVictim = &Spr("B");
    EXPECT_FALSE(Frame());
    // Every test reads the list again: D, now at 2, meets C in C's turn and
    // has the turn of position 2.
    EXPECT_EQ(journal, "D:C C:D C:A D:A");
    ExpectWholeAfterFrame("A,D,C");
}

TEST_F(DestroyedInFrameTest, DragPlacesFollowTheListOnceTheFrameIsOver) {
    LoadFour();
    Spr("B").SprDragable = true;
    host.MouseDown(Stage(), TMouseButton::mbLeft, 45, 42);
    ASSERT_EQ(Stage().BgrDragSprite, &Spr("B"));
    // Picking B exchanged it with D on top, from place 2 to place 4. The stage remembers the old
    // place so that the release can undo the exchange.
    ASSERT_EQ(Order(), "A,D,C,B");
    pathVictim = &Spr("A");
    Frame();
    EXPECT_EQ(Stage().BgrLastPicked, &Spr("B"));
    // With A gone from place 1 the remembered place 2 has to become 1 as well.
    EXPECT_EQ(Stage().BgrDragIndex, 1);
    EXPECT_EQ(Stage().BgrPickedIndex, 1);
    ExpectWholeAfterFrame("D,C,B");
    host.MouseUp(Stage(), TMouseButton::mbLeft, 45, 42);
    // The release exchanges places 3 and 1 of D, C, B. With the old value 2 the result would have
    // been D, B, C.
    EXPECT_EQ(Order(), "B,C,D");
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(Stage().BgrSprites[i]->SprIndex, i);
}

TEST_F(DestroyedInFrameTest, ListClosesUpAlsoAfterAFrameAnErrorEnded) {
    LoadFour();
    Spr("C").SprPathFunc = [](double) -> TPoint {
        // Destroying before throwing leaves a gap in the list and cuts the frame short at once, so
        // closing the list must not depend on the frame reaching its normal end.
        Destroy(pathVictim);
        throw desk::ERangeError();
    };
    pathVictim = &Spr("A");
    Frame();
    EXPECT_EQ(host.Errors(), std::vector<std::string>{"Range check error"});
    EXPECT_FALSE(Stage().BgrInFrame);
    EXPECT_EQ(Order(), "B,C,D");
    // The check below expects no recorded errors, so the intended one has to be cleared first.
    host.ClearRecords();
    Spr("C").SprPathFunc = StandAndDestroy;
    EXPECT_FALSE(Frame());
    ExpectWholeAfterFrame("B,C,D");
}

// --- destruction in either order

class DestructionOrderTest : public KitTest {};

TEST_F(DestructionOrderTest, SpriteBoundWithoutBeingListedOutlivesItsStage) {
    // With the search switched off the stage does not list the sprite. The sprite still points to
    // the stage, a link that the list alone would not reveal.
    LoadNamed(60, 60, {"A"}, 8, {{"BgrSearchSprts", false}});
    TZynSprite& a = Spr("A");
    a.ShowAt({20, 20});
    ASSERT_EQ(a.SprBgr, &Stage()) << "found by the guess";
    ASSERT_EQ(Stage().BgrSpriteCount, 0);
    { std::unique_ptr<TZynSpriteBgr> gone(&Stage()); }
    // The stage was deleted directly, so the form's plain pointer has to be cleared by hand.
    form->ZynSpriteBgr1 = nullptr;
    // The dying stage must clear this pointer even in a sprite that is missing from its list.
    EXPECT_EQ(a.SprBgr, nullptr);
    a.EraseOld();
    { std::unique_ptr<TZynSprite> gone(&a); }  // must not reach the freed stage
    // Both objects also signed off from the form that owned them, otherwise the form would delete
    // them again.
    EXPECT_EQ(form->ComponentCount(), 0);
}

TEST_F(DestructionOrderTest, SpriteAttachedElsewhereStillLeavesTheFirstStagesList) {
    LoadNamed(60, 60, {"A", "B"}, 8);
    Spr("A").ShowAt({20, 20});
    Spr("B").ShowAt({40, 40});
    ASSERT_FALSE(Frame());
    // The first form is kept alive here, so that two stages exist side by side after the next
    // Load.
    std::unique_ptr<TKitForm> first = std::move(form);
    TFormData other;
    other.Stage(60, 60);
    Load(other);
    TZynSprite& a = *dynamic_cast<TZynSprite*>(first->FindComponent("A"));
    // The sprite now points to the second stage while the first one still lists it. Its destructor
    // therefore cannot rely on SprBgr alone to find the list it has to leave.
    a.AttachToBgr(&Stage());
    { std::unique_ptr<TZynSprite> gone(&a); }
    const TZynSpriteBgr& firstStage = *first->ZynSpriteBgr1;
    ASSERT_EQ(firstStage.BgrSpriteCount, 1);
    EXPECT_EQ(firstStage.BgrSprites[1]->Name, "B");
    // B moved up from place 2 when A left.
    EXPECT_EQ(firstStage.BgrSprites[1]->SprIndex, 1);
    // The first stage still runs with B. An entry left behind for A would be used in this frame.
    EXPECT_FALSE(Frame());
    first.reset();
    EXPECT_TRUE(Frame()) << "the second stage lists nothing";
}

// --- a path function that runs inside a pair test destroys a sprite of the pair

struct PairVictimCase {
    const char* name;
    const char* victim;
    bool dColliding;  // D tests against C first; otherwise C tests against B first
    const char* order;
};

class DestroyedInAPairTestTest : public DestroyedInFrameTest, public ::testing::WithParamInterface<PairVictimCase> {};

// Computing the position of a sprite on a path calls its path function, so either sprite of a pair
// can vanish in the middle of its own test. The pass may use neither of them afterwards without
// checking that it is still there.
TEST_P(DestroyedInAPairTestTest, PassAndFrameGoOnWithoutTheVictim) {
    const PairVictimCase& c = GetParam();
    LoadFour();
    CollideAll();
    // With D taking part, the first test is D against C and C's path runs for the other sprite.
    // Without D it is C against B, and the path runs for the testing sprite.
    Spr("D").SprColliding = c.dColliding;
    pathVictim = &Spr(c.victim);
    EXPECT_FALSE(Frame());
    EXPECT_EQ(pathVictim, nullptr) << "the path function ran";
    ExpectWholeAfterFrame(c.order);
    // A is never the victim here, and its move makes the next frame redraw the place that it
    // shared with the others.
    Spr("A").ShowAt({20, 90});
    EXPECT_FALSE(Frame());
    ExpectWholeAfterFrame(c.order);
}

INSTANTIATE_TEST_SUITE_P(Victims, DestroyedInAPairTestTest,
                         ::testing::Values(PairVictimCase{"TestingSprite", "D", true, "A,B,C"},
                                           PairVictimCase{"OtherWhosePathRuns", "C", true, "A,B,D"},
                                           PairVictimCase{"TestingSpriteWhosePathRuns", "C", false, "A,B,D"},
                                           PairVictimCase{"OtherOfThePathsSprite", "B", false, "A,C,D"}),
                         [](const ::testing::TestParamInfo<PairVictimCase>& c) { return std::string(c.param.name); });

// --- a callback destroys its own stage

int previousCalls = 0;

// The form's pointer is cleared before the destructor starts, so a null pointer afterwards shows
// that the callback ran.
void DestroyStage() { std::unique_ptr<TZynSpriteBgr> gone(std::exchange(form1->ZynSpriteBgr1, nullptr)); }

struct StageVictimCase {
    const char* name;
    void (*arm)(TZynSprite& a, TZynSprite& b);  // A and B overlap at (40, 40) and (50, 45)
};

class StageDestroyedInItsFrameTest : public KitTest, public ::testing::WithParamInterface<StageVictimCase> {};

TEST_P(StageDestroyedInItsFrameTest, FrameEndsCleanlyAndThePreviousHandlerIsStillCalled) {
    previousCalls = 0;
    // Installed before the stage is loaded, so that the stage finds this handler and saves it as
    // the previous one.
    app.OnIdle = [](desk::TObject*, bool&) { ++previousCalls; };
    LoadNamed(120, 120, {"A", "B"}, 32);
    form1 = form.get();
    TZynSprite& a = Spr("A");
    TZynSprite& b = Spr("B");
    a.ShowAt({40, 40});
    b.ShowAt({50, 45});
    ASSERT_FALSE(Frame());
    GetParam().arm(a, b);
    Frame();
    EXPECT_TRUE(host.Errors().empty());
    EXPECT_EQ(form->ZynSpriteBgr1, nullptr) << "the callback ran";
    // One call came from the frame before and one from this pass. After the callback the stage's
    // fields are gone, so the saved handler has to be reached without reading them.
    EXPECT_EQ(previousCalls, 2) << "the pass that destroyed the stage called the handler it saved";
    // The sprites belong to the form and outlive the stage, so their pointers to it must be null.
    EXPECT_EQ(a.SprBgr, nullptr);
    EXPECT_EQ(b.SprBgr, nullptr);
    EXPECT_TRUE(Frame());
    EXPECT_EQ(previousCalls, 3) << "the saved handler is installed again";
}

INSTANTIATE_TEST_SUITE_P(Callbacks, StageDestroyedInItsFrameTest,
                         ::testing::Values(StageVictimCase{"Collision",
                                                           [](TZynSprite& a, TZynSprite& b) {
                                                               a.SprColliding = b.SprColliding = true;
                                                               b.SprOnCollision = [](TZynSprite*, double) {
                                                                   DestroyStage();
                                                               };
                                                           }},
                                           StageVictimCase{"NoCollision",
                                                           [](TZynSprite& a, TZynSprite& b) {
                                                               a.SprColliding = b.SprColliding = true;
                                                               // A is now about 74 away from B, more than the reach
                                                               // of 32, so B's turn ends without a hit.
                                                               a.ShowAt({100, 100});
                                                               b.SprOnNoCollision = [](double) { DestroyStage(); };
                                                           }},
                                           StageVictimCase{"Border",
                                                           [](TZynSprite&, TZynSprite& b) {
                                                               b.SprColliding = true;
                                                               b.SprOnBorder = [](double) { DestroyStage(); };
                                                               // 5 - 16 lies beyond the edge. A does not take part
                                                               // in collisions, so the border procedure is the only
                                                               // one that can run.
                                                               b.ShowAt({5, 5});
                                                           }},
                                           StageVictimCase{"PathInPairTest",
                                                           [](TZynSprite& a, TZynSprite& b) {
                                                               // B tests against A, and finding A's position calls
                                                               // the path function inside that pair test.
                                                               a.SprColliding = b.SprColliding = true;
                                                               a.SprPathFunc = [](double) {
                                                                   DestroyStage();
                                                                   return TPoint{40, 40};
                                                               };
                                                               a.StartTimed(-1);
                                                           }},
                                           StageVictimCase{"PathInAdvance",
                                                           [](TZynSprite& a, TZynSprite&) {
                                                               // Neither sprite takes part in collisions here, so
                                                               // the path function first runs when the sprites are
                                                               // advanced. It returns a position for a sprite whose
                                                               // stage no longer exists.
                                                               a.SprPathFunc = [](double) {
                                                                   DestroyStage();
                                                                   return TPoint{40, 40};
                                                               };
                                                               a.StartTimed(-1);
                                                           }}),
                         [](const ::testing::TestParamInfo<StageVictimCase>& c) { return std::string(c.param.name); });

TEST_F(DestructionOrderTest, ReadyProcedureThatDestroysItsStageEndsThePassCleanly) {
    previousCalls = 0;
    app.OnIdle = [](desk::TObject*, bool&) { ++previousCalls; };
    LoadNamed(60, 60, {"A"}, 8);
    form1 = form.get();
    Spr("A").ShowAt({20, 20});
    // Set before the first frame, so the stage goes in its very first pass and the program's
    // handler is called just once.
    Stage().BgrOnReady = DestroyStage;
    Frame();
    EXPECT_TRUE(host.Errors().empty());
    EXPECT_EQ(form->ZynSpriteBgr1, nullptr);
    EXPECT_EQ(previousCalls, 1);
    EXPECT_EQ(Spr("A").SprBgr, nullptr);
}

// --- the idle chain with the program's own handlers between and above stages

/// A script of the program: "X" installs a handler of the program's that
/// notes its call and calls the handler it found installed (chaining by
/// hand), "A" constructs a stage, "-A" destroys it. One idle pass follows.
struct ChainCase {
    const char* name;
    const char* script;
    const char* calls;  // each program handler's call, with its Sender's name
};

class IdleChainTest : public KitTest, public ::testing::WithParamInterface<ChainCase> {
protected:
    // A stage passes itself on as Sender, so the name tells which stage made the call. "app" means
    // that no live stage stood in between.
    std::string SenderName(desk::TObject* sender) const {
        if (sender == &app) return "app";
        const auto* c = dynamic_cast<desk::TComponent*>(sender);
        return c ? c->Name : "?";
    }
    void Install(char letter) {
        // The capture copies the installed handler before the assignment replaces it. That copy
        // cannot be changed from outside, so it may still lead to a stage that is destroyed later.
        app.OnIdle = [this, letter, saved = app.OnIdle](desk::TObject* sender, bool& done) {
            if (!log.empty()) log += ' ';
            log += std::string(1, letter) + "<" + SenderName(sender);
            if (saved) saved(sender, done);
        };
    }
    void Run(const std::string& script) {
        std::istringstream words(script);
        for (std::string w; words >> w;) {
            if (w[0] == '-') {
                stages.erase(w.substr(1));
            } else if (w[0] >= 'X') {
                // Letters from X onwards stand for handlers of the program, earlier ones for
                // stages.
                Install(w[0]);
            } else {
                // Without an owner the stage belongs to the map alone, and erasing its entry
                // destroys it at that moment.
                auto stage = std::make_unique<TZynSpriteBgr>(nullptr);
                stage->Name = w;
                stages[w] = std::move(stage);
            }
        }
    }
    std::string log;
    std::map<std::string, std::unique_ptr<TZynSpriteBgr>> stages;
};

TEST_P(IdleChainTest, EveryLiveHandlerIsCalledOnceAndNoFreedOne) {
    Run(GetParam().script);
    // Stages write nothing to the log, so their frame counts show whether each one was called
    // exactly once.
    std::map<std::string, int> before;
    for (const auto& [name, stage] : stages) before[name] = stage->BgrFrameCount;
    host.Idle();
    EXPECT_TRUE(host.Errors().empty());
    EXPECT_EQ(log, GetParam().calls);
    for (const auto& [name, stage] : stages) EXPECT_EQ(stage->BgrFrameCount, before[name] + 1) << name;
    // The rest going in construction order leaves the program's handlers.
    stages.clear();
    log.clear();
    // The handlers of the program may still hold copies that lead to the destroyed stages, and
    // calling through them must raise no error.
    host.Idle();
    EXPECT_TRUE(host.Errors().empty());
}

// In X A B C -B each stage saved the handler before it, so C has to go on to A once B is gone, and
// A calls X as Sender. In X A B Y -A -B, Y still holds what B had installed. That call must reach
// X past both freed stages and hand on the Sender unchanged, hence app twice. In X A Y B -A the
// live stage B calls Y, and Y passes B on to X.
INSTANTIATE_TEST_SUITE_P(
    Scripts, IdleChainTest,
    ::testing::Values(ChainCase{"InstalledStageGoes", "X A -A", "X<app"},
                      ChainCase{"SavedStageGoes", "X A B C -B", "X<A"},
                      ChainCase{"EarlierGoesFirstBelowAProgramHandler", "X A B Y -A -B", "Y<app X<app"},
                      ChainCase{"LaterGoesFirstBelowAProgramHandler", "X A B Y -B -A", "Y<app X<app"},
                      ChainCase{"StageSavedByAProgramHandlerGoes", "X A Y B -A", "Y<B X<B"},
                      ChainCase{"StageBelowAProgramHandlerGoesThenTheTopOne", "A X B -A -B", "X<app"},
                      ChainCase{"ProgramHandlerBetweenStagesTheLowerGoesLast", "A X B Y -B -A", "Y<app X<app"}),
    [](const ::testing::TestParamInfo<ChainCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace kittest
