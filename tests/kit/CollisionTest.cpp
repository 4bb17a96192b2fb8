// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The collision pass: which pairs are tested, in which order, which procedure
// is called with which sprite, and when the pass ends early.
#include "KitSupport.h"

namespace kittest {
namespace {

using desk::TPoint;
using zyn::TZynSprite;

// Entries are kept in call order with one space between them, so a whole pass compares as one
// string. The callbacks capture nothing and therefore write to this variable at namespace scope.
std::string journal;
// SwapWithTop receives no stage argument and reaches the stage through this pointer. LoadScene
// sets it to the current fixture's stage before a frame can run a callback.
zyn::TZynSpriteBgr* stage1 = nullptr;

void Note(const std::string& entry) {
    if (!journal.empty()) journal += " ";
    journal += entry;
}

// A callback is handed the other sprite but not its own, so the number of the sprite it belongs to
// is baked in as N. Installing OnCollision<2> on S2 yields entries such as "S2.coll(S1)".
template <int N>
void OnCollision(TZynSprite* Other, double) {
    Note("S" + std::to_string(N) + ".coll(" + Other->Name + ")");
}
template <int N>
void OnBorder(double) {
    Note("S" + std::to_string(N) + ".border");
}
template <int N>
void OnNoCollision(double) {
    Note("S" + std::to_string(N) + ".nocoll");
}

// A false flag stores nullptr, which stands for a sprite without that procedure. N must match the
// number in the sprite's name, or the journal would credit calls to the wrong sprite.
template <int N>
void Install(TZynSprite& s, bool coll, bool border, bool nocoll) {
    s.SprOnCollision = coll ? OnCollision<N> : nullptr;
    s.SprOnBorder = border ? OnBorder<N> : nullptr;
    s.SprOnNoCollision = nocoll ? OnNoCollision<N> : nullptr;
}

// The tables fill this by position, so the field order matters: {{50, 50}, true} sets pos and
// coll, while the fifth and sixth values are colliding and collStop. Omitted flags keep the
// defaults below.
struct SpriteSetup {
    TPoint pos;
    bool coll = false, border = false, nocoll = false;
    bool colliding = true, collStop = false;
};

constexpr SpriteSetup All(TPoint p) { return {p, true, true, true}; }

class CollisionTest : public KitTest {
protected:
    /// Sprites S1.. (32 x 32, radii 16) on a 200 x 200 stage, shown at their
    /// places; the next frame runs the pass.
    void LoadScene(const std::vector<SpriteSetup>& setups) {
        TFormData data;
        data.Stage(200, 200);
        // Sprite names count from 1 while the setups count from 0. The load order also gives the
        // stage positions, so S1 starts at position 1 and the last sprite on top.
        for (std::size_t i = 1; i <= setups.size(); ++i) data.Sprite("S" + std::to_string(i), Figure(32, 32));
        Load(data);
        stage1 = &Stage();
        for (std::size_t i = 0; i < setups.size(); ++i) {
            const SpriteSetup& c = setups[i];
            TZynSprite& s = Spr("S" + std::to_string(i + 1));
            using Installer = void (*)(TZynSprite&, bool, bool, bool);
            // A template argument must be known at compile time, so the run-time index picks a
            // ready instance from this table. Its four entries limit a scene to four setups.
            const Installer install[] = {Install<1>, Install<2>, Install<3>, Install<4>};
            install[i](s, c.coll, c.border, c.nocoll);
            s.SprColliding = c.colliding;
            s.SprCollStop = c.collStop;
            s.ShowAt(c.pos);
        }
        journal.clear();
    }
};

struct PassCase {
    const char* name;
    std::vector<SpriteSetup> sprites;
    const char* journal;
};
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

class CollisionPassTest : public CollisionTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(CollisionPassTest, CallsTheProceduresInOrder) {
    LoadScene(GetParam().sprites);
    Frame();
    EXPECT_EQ(journal, GetParam().journal);
}

// Sprites have radius 16, so centres 10 apart overlap and centres 100 apart do not. At x = 10 a
// sprite reaches -6 and at x = 190 it reaches 206, both past the 200 wide stage, yet position 1
// gets no border call. In CollStopOnTheLowerSpriteOfThePair, S3 hits nothing and reports that
// first; S2 then hits S1, whose stop flag ends the pass.
INSTANTIATE_TEST_SUITE_P(
    Table, CollisionPassTest,
    ::testing::Values(
        PassCase{"LoneSpriteNothing", {All({10, 100})}, ""},
        PassCase{"OverlapHigherReportsWithTheLower", {{{50, 50}, true}, {{60, 50}, true}}, "S2.coll(S1)"},
        PassCase{"OverlapOnlyLowerHasAProcedure", {{{50, 50}, true}, {{60, 50}}}, "S1.coll(S2)"},
        PassCase{"OverlapNoNoCollision", {All({50, 50}), All({60, 50})}, "S2.coll(S1)"},
        PassCase{"ApartNoCollisionHigherFirst",
                 {{{50, 50}, false, false, true}, {{150, 50}, false, false, true}},
                 "S2.nocoll S1.nocoll"},
        PassCase{"BorderNeverForPositionOne", {{{10, 100}, false, true}, {{190, 100}, false, true}}, "S2.border"},
        PassCase{"BorderFirstNoCollisionLast",
                 {{{100, 100}, false, false, true}, {{150, 100}, false, false, true}, All({10, 100})},
                 "S3.border S3.nocoll S2.nocoll S1.nocoll"},
        PassCase{"CollStopOnTopEndsAfterTheFirstPair",
                 {All({50, 50}), All({55, 50}), {{60, 50}, true, true, true, true, true}},
                 "S3.coll(S2)"},
        PassCase{"CollStopOnTheLowerSpriteOfThePair",
                 {{{50, 50}, false, false, true, true, true}, {{55, 50}, true}, {{150, 150}, false, false, true}},
                 "S3.nocoll S2.coll(S1)"},
        PassCase{"NonCollidingTopIsNeverTested",
                 {All({50, 50}), All({55, 50}), {{60, 50}, true, true, true, false}},
                 "S2.coll(S1)"},
        PassCase{"FourOverlappingAllPairsFromTheTop",
                 {{{50, 50}, true}, {{52, 50}, true}, {{54, 50}, true}, {{56, 50}, true}},
                 "S4.coll(S3) S4.coll(S2) S4.coll(S1) S3.coll(S2) S3.coll(S1) S2.coll(S1)"},
        PassCase{"FourMarksStayWithPositions",
                 {All({50, 50}), All({150, 150}), All({55, 50}), All({150, 160})},
                 "S4.coll(S2) S3.coll(S1)"}),
    [](const ::testing::TestParamInfo<PassCase>& c) { return std::string(c.param.name); });

// Positions start at 1, so BgrSpriteCount is also the index of the top sprite. The entry is
// written in the same form as OnCollision<3> writes it, before the exchange takes place.
void SwapWithTop(TZynSprite* Other, double) {
    Note("S3.coll(" + Other->Name + ")");
    stage1->SwapSprites(Other->SprIndex, stage1->BgrSpriteCount);
}

TEST_F(CollisionTest, SwappingCallbackChangesWhatTheRestOfThePassSees) {
    // S3 collides with S1 and exchanges places with it; the marks stay with
    // the positions, so neither position gets a no-collision call, and S2 is
    // then tested against S3, now at position 1.
    LoadScene({All({50, 50}), All({150, 150}), All({55, 50})});
    // LoadScene has already installed OnCollision<3> here, so the replacement must come after it.
    Spr("S3").SprOnCollision = SwapWithTop;
    Frame();
    EXPECT_EQ(journal, "S3.coll(S1) S2.nocoll");
    // Order() lists the names from position 1 upwards, so S3 now stands lowest and S1 on top.
    EXPECT_EQ(Order(), "S3,S2,S1");
}

TEST_F(CollisionTest, SwappingCallbackStopTestLooksAtTheSwappedPair) {
    LoadScene({All({50, 50}), All({150, 150}), All({55, 50})});
    Spr("S3").SprOnCollision = SwapWithTop;
    Spr("S1").SprCollStop = true;  // stands at position 3 after the swap
    Frame();
    // The missing "S2.nocoll", which the previous test does get from the same scene, is the sign
    // that the pass ended right after the swap.
    EXPECT_EQ(journal, "S3.coll(S1)");
}

TEST_F(CollisionTest, CallbackChangesShowInTheSameFrame) {
    LoadScene({{{50, 50}, true}, {{60, 50}}});
    // S2 has no collision procedure of its own, so the pair is reported to the lower sprite S1,
    // and Other is S2.
    Spr("S1").SprOnCollision = [](TZynSprite* Other, double) { Other->Hide(); };
    Frame();  // first frame: S2 is not on the stage yet, Hide does nothing
    Frame();
    EXPECT_FALSE(Spr("S2").SprOnStage) << "hidden by the callback, removed by the same frame";
    // Removing S2 must also restore the pixels it covered, including those it shared with S1.
    EXPECT_TRUE(MatchesRecomposite(Stage()));
}

}  // namespace
}  // namespace kittest
