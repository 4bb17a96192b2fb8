// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// ORBIX3's scene: the start, the comet's and the Earth's paths, their contact
// sounds and drawing order, and the orbits across midnight.
#include "Orbix3Support.h"
#include "desk/Testing.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace orbix3test {
namespace {

using SceneTest = Orbix3Test;
using Untdemo3::CometPath;
using Untdemo3::EarthPath;

/// Pixels of rows [top, bottom) where the visible picture differs from the background.
int ChangedPixels(zyn::TZynSpriteBgr& stage, int top, int bottom) {
    const desk::TBitmap& shown = *stage.Picture().Bitmap();
    int changed = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < shown.Width(); ++x)
            if (shown.RawPixelChecked(x, y) != stage.BgrBackBitmap->RawPixelChecked(x, y)) ++changed;
    return changed;
}

TEST_F(SceneTest, StartShowsSunEarthOnTopAndCometBelowTheStage) {
    Frame(0);
    EXPECT_EQ(Sun().SprPos, desk::Point(200, 200));
    EXPECT_TRUE(Sun().SprOnStage);

    EXPECT_EQ(Earth().SprPos, desk::Point(200, 67));
    EXPECT_DOUBLE_EQ(Earth().SprScaleX, 0.1);
    EXPECT_DOUBLE_EQ(Earth().SprScaleY, 0.1);

    // x is exactly W div 2 at the start, so the x-scale is negative too.
    EXPECT_EQ(Comet().SprPos, desk::Point(200, 420));
    EXPECT_EQ(Comet().SprScaleX, -2.0);
    EXPECT_EQ(Comet().SprScaleY, -2.0);
    EXPECT_TRUE(Comet().SprOnStage);
    // Only the head's upper part reaches into the stage, in its last rows.
    EXPECT_GT(ChangedPixels(Stage(), 388, 400), 0);
    EXPECT_EQ(ChangedPixels(Stage(), 300, 388), 0);

    // The Earth is drawn in front of the comet.
    EXPECT_EQ(Comet().SprIndex, 3);
    EXPECT_EQ(Earth().SprIndex, 4);
    EXPECT_EQ(Order(), "dot sun comet earth rocket nova");
}

TEST_F(SceneTest, RedDotRocketAndSupernovaStayAwayUntilCalled) {
    RunFor(60);
    for (zyn::TZynSprite* s : {&RedDot(), &Rocket(), &Nova()}) {
        EXPECT_FALSE(s->SprOnStage) << s->Name;
        EXPECT_FALSE(s->SprColliding) << s->Name;
    }
    EXPECT_FALSE(Untdemo3::Exploded);
    EXPECT_TRUE(Comet().SprOnStage);
    EXPECT_TRUE(Earth().SprOnStage);
}

struct PathCase {
    double Seconds;
    desk::TPoint Comet;
    double CometScaleX, CometScaleY;
    desk::TPoint Earth;
    double EarthScale;
};

// The comet's tail points away from the centre in every quarter: mirrored
// left-right on the left, top-bottom below the centre.
const PathCase kPathCases[] = {
    {7.5, {106, 356}, -1.70711, -1.70711, {106, 106}, 0.36360},  // comet lower left, Earth upper left
    {22.5, {106, 44}, -0.29289, 0.29289, {106, 294}, 1.63640},   // comet upper left, Earth lower left
    {30, {200, -20}, 0.0, 0.0, {200, 333}, 1.9},                 // comet above the stage, Earth at the bottom
    {37.5, {294, 44}, 0.29289, 0.29289, {294, 294}, 1.63640},    // comet upper right
    {52.5, {294, 356}, 1.70711, -1.70711, {294, 106}, 0.36360},  // comet lower right
};

TEST_F(SceneTest, PathsFollowTheirOrbitsOneTurnAMinute) {
    for (const PathCase& c : kPathCases) {
        SCOPED_TRACE(c.Seconds);
        const double t = Comet().SprStartTime + Days(c.Seconds);
        EXPECT_EQ(CometPath(t), c.Comet);
        EXPECT_NEAR(Comet().SprScaleX, c.CometScaleX, 1e-5);
        EXPECT_NEAR(Comet().SprScaleY, c.CometScaleY, 1e-5);
        EXPECT_EQ(EarthPath(t), c.Earth);
        EXPECT_NEAR(Earth().SprScaleX, c.EarthScale, 1e-5);
        EXPECT_EQ(Earth().SprScaleY, Earth().SprScaleX);
    }
}

TEST_F(SceneTest, PathsDependOnTheTimeGivenNotOnTheClock) {
    const double t = Comet().SprStartTime + Days(7.5);
    for (auto path : {CometPath, EarthPath, Untdemo3::NovaPath}) {
        const desk::TPoint first = path(t);
        const double scaleX[] = {Comet().SprScaleX, Earth().SprScaleX, Nova().SprScaleX};
        host.AdvanceSeconds(13);
        EXPECT_EQ(path(t), first);
        EXPECT_EQ(Comet().SprScaleX, scaleX[0]);
        EXPECT_EQ(Earth().SprScaleX, scaleX[1]);
        EXPECT_EQ(Nova().SprScaleX, scaleX[2]);
    }
}

TEST_F(SceneTest, ContactSoundsOnceAtItsStartAndOnceAtItsEnd) {
    std::vector<std::pair<double, unsigned>> sounds;
    std::vector<std::string> orders;
    while (Elapsed(Earth()) < 60) {
        const std::size_t before = host.Beeps().size();
        Frame();
        for (std::size_t i = before; i < host.Beeps().size(); ++i)
            sounds.emplace_back(Elapsed(Earth()), host.Beeps()[i]);
        if (orders.empty() || orders.back() != Order()) orders.push_back(Order());
        if (HasFatalFailure()) return;
    }
    // Contacts on the left (about 12.6 to 18.6 s) and on the right (41.4 to 47.4 s).
    ASSERT_EQ(sounds.size(), 4u);
    const double from[] = {12.4, 18.4, 41.3, 47.3}, to[] = {12.7, 18.8, 41.6, 47.6};
    const unsigned kinds[] = {desk::MB_ICONASTERISK, 0, desk::MB_ICONASTERISK, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_GT(sounds[i].first, from[i]) << i;
        EXPECT_LT(sounds[i].first, to[i]) << i;
        EXPECT_EQ(sounds[i].second, kinds[i]) << i;
    }
    // On the left the Earth is in front already; on the right the comet comes
    // to the front once, and stays there without contact.
    EXPECT_EQ(orders, (std::vector<std::string>{"dot sun comet earth rocket nova", "dot sun earth comet rocket nova"}));
    EXPECT_FALSE(Untdemo3::Touching);
    RunFor(15);
    EXPECT_EQ(Order(), "dot sun comet earth rocket nova");  // the next contact on the left
}

// At a real window's frame rate (1 ms frames around the contacts) each
// contact sounds twice at one of its ends: there the scales change while both
// positions stay on the same pixels, and the collision shapes part, touch
// again for a few milliseconds and part again.
TEST_F(SceneTest, AtAWindowsFrameRateEachContactSoundsTwiceAtOneEnd) {
    std::vector<std::pair<double, unsigned>> sounds;
    while (Elapsed(Earth()) < 50) {
        const double t = Elapsed(Earth());
        const bool nearContact = (t > 12 && t < 19.5) || (t > 41 && t < 48);
        const std::size_t before = host.Beeps().size();
        host.AdvanceSeconds(nearContact ? 0.001 : 0.02);
        host.Idle();
        for (std::size_t i = before; i < host.Beeps().size(); ++i)
            sounds.emplace_back(Elapsed(Earth()), host.Beeps()[i]);
    }
    ASSERT_TRUE(host.Errors().empty());
    constexpr unsigned A = desk::MB_ICONASTERISK, B = 0;
    // Left: start, then parting, contact and parting again; right: contact,
    // parting and contact again, then the end.
    const unsigned kinds[] = {A, B, A, B, A, B, A, B};
    ASSERT_EQ(sounds.size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(sounds[i].second, kinds[i]) << i;
    EXPECT_LT(sounds[3].first - sounds[1].first, 0.05);  // the doubled end on the left
    EXPECT_LT(sounds[6].first - sounds[4].first, 0.05);  // the doubled start on the right
    EXPECT_GT(sounds[1].first - sounds[0].first, 5.5);
    EXPECT_GT(sounds[7].first - sounds[6].first, 5.5);
    Frame(0.001);  // and the picture is whole
}

struct SwapCase {
    const char* Name;
    int EarthX;
    bool EarthOnTop;
    bool SwapExpected;
};

const SwapCase kSwapCases[] = {
    {"left half, comet in front: Earth comes forward", 199, false, true},
    {"left half, Earth in front: kept", 199, true, false},
    {"centre line counts as right: comet comes forward", 200, true, true},
    {"right half, comet in front: kept", 250, false, false},
};

TEST_F(SceneTest, EarthCollisionPutsTheEarthInFrontOnTheLeftHalfOnly) {
    Frame(0);
    for (const SwapCase& c : kSwapCases) {
        SCOPED_TRACE(c.Name);
        if ((Earth().SprIndex > Comet().SprIndex) != c.EarthOnTop) Stage().SwapSprites(3, 4);
        desk::TReadOnlyTesting::Set(Earth().SprPos,
                                    desk::Point(static_cast<desk::Integer>(c.EarthX), Earth().SprPos->y));
        const bool earthOnTop = Earth().SprIndex > Comet().SprIndex;
        Untdemo3::EarthCollision(&Comet(), host.Now());
        EXPECT_EQ(Earth().SprIndex > Comet().SprIndex, earthOnTop != c.SwapExpected);
        EXPECT_EQ(Earth().SprIndex + Comet().SprIndex, 7);
    }
    // One sound for the whole contact.
    EXPECT_EQ(host.Beeps(), std::vector<unsigned>{desk::MB_ICONASTERISK});
    EXPECT_TRUE(Untdemo3::Touching);
}

TEST_F(SceneTest, EarthCollisionIgnoresEverySpriteButTheComet) {
    Frame(0);
    desk::TReadOnlyTesting::Set(Earth().SprPos, desk::Point(50, Earth().SprPos->y));
    Stage().SwapSprites(3, 4);
    for (zyn::TZynSprite* other : {&RedDot(), &Sun(), &Rocket(), &Nova()}) {
        Untdemo3::EarthCollision(other, host.Now());
    }
    EXPECT_TRUE(host.Beeps().empty());
    EXPECT_FALSE(Untdemo3::Touching);
    EXPECT_EQ(Order(), "dot sun earth comet rocket nova");
}

TEST_F(SceneTest, EarthNoCollisionSoundsOnlyAfterAContact) {
    Untdemo3::EarthNoCollision(host.Now());
    EXPECT_TRUE(host.Beeps().empty());
    Untdemo3::Touching = true;
    Untdemo3::EarthNoCollision(host.Now());
    Untdemo3::EarthNoCollision(host.Now());
    EXPECT_EQ(host.Beeps(), std::vector<unsigned>{0});
    EXPECT_FALSE(Untdemo3::Touching);
}

// ---------------------------------------------------------------------------
// Midnight: the clock counts on past 1.0 (days since the midnight before the
// program started), so every elapsed time stays the true one.

class MidnightTest : public Orbix3Test {
protected:
    MidnightTest() : Orbix3Test(1.0 - Days(15)) {}
};

TEST_F(MidnightTest, OrbitsRunOnWithoutAJump) {
    Frame(0);
    desk::TPoint comet = Comet().SprPos, earth = Earth().SprPos;
    double largestStep = 0;
    std::size_t sounds = 0;
    while (Elapsed(Earth()) < 60) {
        Frame();
        if (HasFatalFailure()) return;
        largestStep = std::max({largestStep, Distance(comet, Comet().SprPos), Distance(earth, Earth().SprPos)});
        comet = Comet().SprPos;
        earth = Earth().SprPos;
        sounds = host.Beeps().size();
    }
    EXPECT_GT(host.Now(), 1.0);
    // At most about 23 pixels a second, so never more than 2 in a 0.05 s frame.
    EXPECT_LE(largestStep, 2.5);
    // The contact across midnight (12.6 to 18.6 s) sounds as any other.
    EXPECT_EQ(sounds, 4u);
}

TEST_F(MidnightTest, SupernovaGrowsAcrossMidnight) {
    host.Click(*Form().Button1);
    ASSERT_TRUE(RunUntil([] { return Untdemo3::Exploded; }, 6));
    ASSERT_LT(host.Now(), 1.0);
    RunFor(16);
    EXPECT_GT(host.Now(), 1.0);
    EXPECT_TRUE(Nova().SprOnStage);
    EXPECT_NEAR(Nova().SprScaleX, 6.25 * 16, 0.5);
    RunFor(1.2);
    EXPECT_FALSE(Nova().SprOnStage);
}

TEST_F(MidnightTest, SupernovaWithAClockThatWentBackStaysAtTheStart) {
    // A time-of-day clock that restarts at 0 would hand the path a time
    // before the supernova's start.
    host.Click(*Form().Button1);
    ASSERT_TRUE(RunUntil([] { return Untdemo3::Exploded; }, 6));
    Frame();
    host.SetTime(Nova().SprStartTime - 1.0 + Days(3));
    Frame(0);  // drawn without leaving the 16-bit range
    EXPECT_EQ(Nova().SprScaleX, 0.0);
    EXPECT_EQ(Nova().SprPos, desk::Point(200, 200));
    EXPECT_TRUE(Nova().SprOnStage);
}

}  // namespace
}  // namespace orbix3test
