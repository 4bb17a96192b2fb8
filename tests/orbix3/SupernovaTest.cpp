// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The supernova sequence (Calm, Armed, Exploding, Aftermath) and the
// "Super Nova" and "Restart" buttons.
#include "Orbix3Support.h"
#include "desk/Testing.h"

#include <cmath>

namespace orbix3test {
namespace {

using SupernovaTest = Orbix3Test;
using Untdemo3::Exploded;

// One sprite still on stage is enough for false, and an empty list gives true. Tests let a frame
// pass before asking: right after the explosion the sun still counts as on stage, and only the
// next frame takes it off.
bool NoneOnStage(std::initializer_list<zyn::TZynSprite*> sprites) {
    for (const zyn::TZynSprite* s : sprites)
        if (s->SprOnStage) return false;
    return true;
}

TEST_F(SupernovaTest, SuperNovaArmsTheSupernovaAndSendsTheRedDot) {
    RunFor(1);
    host.Click(*Form().Button1);
    EXPECT_FALSE(Exploded);
    // Arming sets a scale of 0.2, which tells a waiting supernova from one that has just gone off,
    // whose scale is 0.
    EXPECT_EQ(Nova().SprScaleX, 0.2);
    EXPECT_EQ(Nova().SprScaleY, 0.2);
    EXPECT_TRUE(Nova().SprColliding);
    EXPECT_TRUE(RedDot().SprColliding);
    // A frame of zero length lets the click take effect without moving the clock, so the dot is
    // still exactly on its starting point.
    Frame(0);
    // The dot comes into view at the upper-right corner; the supernova waits
    // hidden at the centre.
    EXPECT_TRUE(RedDot().SprOnStage);
    EXPECT_EQ(RedDot().SprPos, desk::Point(400, 0));
    EXPECT_FALSE(Nova().SprOnStage);
    EXPECT_EQ(Nova().SprPos, desk::Point(200, 200));
    // The flight from (400, 0) to (200, 200) takes about 5 seconds, so 2.5 seconds is its
    // midpoint: (300, 100).
    RunFor(2.5);
    EXPECT_LE(Distance(RedDot().SprPos, desk::Point(300, 100)), 1.5);
    EXPECT_FALSE(Exploded);
}

TEST_F(SupernovaTest, RedDotSetsTheSupernovaOffAtTheCentre) {
    const double seconds = SetOffSupernova();
    EXPECT_GT(seconds, 4.9);
    EXPECT_LE(seconds, 5.05);
    // The dot covers about 283 pixels in 5 seconds, or 57 a second. Contact up to a tenth of a
    // second early therefore leaves it only a few pixels from the centre.
    EXPECT_LE(Distance(RedDot().SprPos, desk::Point(200, 200)), 5);
    EXPECT_TRUE(Sun().SprColliding);
    EXPECT_TRUE(Rocket().SprColliding);
    // The arming frame removes nothing; the supernova starts at size 0.
    EXPECT_TRUE(Sun().SprOnStage);
    EXPECT_TRUE(RedDot().SprOnStage);
    EXPECT_TRUE(Nova().SprOnStage);
    EXPECT_EQ(Nova().SprScaleX, 0.0);
    // The next frame takes the red dot and the sun away at once.
    Frame();
    EXPECT_TRUE(NoneOnStage({&RedDot(), &Sun()}));
    EXPECT_TRUE(Earth().SprOnStage);
}

TEST_F(SupernovaTest, SupernovaGrowsAndRemovesWhatItReaches) {
    ASSERT_GT(SetOffSupernova(), 0);
    RunFor(1);
    // The scale grows by 6.25 a second from zero. At 6.25 the drawn rectangle is 200 pixels wide,
    // half the stage, which makes the unscaled picture 32 pixels wide.
    EXPECT_NEAR(Nova().SprScaleX, 6.25, 1e-9);
    EXPECT_EQ(Nova().SprDrawRect->right - Nova().SprDrawRect->left, 200);
    // Both waits run on the same explosion, one after the other, so the scale check below has to
    // use the time elapsed since the supernova's start and not a fixed number.
    const double earth = RunUntilRemovedByNova(Earth(), 10);
    EXPECT_GT(earth, 0);
    const double comet = RunUntilRemovedByNova(Comet(), 10);
    EXPECT_GT(comet, 0);
    EXPECT_NEAR(Nova().SprScaleX, 6.25 * Elapsed(Nova()), 1e-6);
}

TEST_F(SupernovaTest, SupernovaVanishesAfterSeventeenSecondsAndKeepsItsReach) {
    ASSERT_GT(SetOffSupernova(), 0);
    // 16.9 and then 17.1 seconds bracket the limit of 17, leaving room for the frame length.
    RunFor(16.9);
    EXPECT_TRUE(Nova().SprOnStage);
    RunFor(0.2);
    EXPECT_FALSE(Nova().SprOnStage);
    // Aftermath: the motion is over, the last scale and the reach stay.
    RunFor(4);
    EXPECT_TRUE(Exploded);
    // Either flag being false is enough to show that the path no longer drives the sprite.
    EXPECT_FALSE(Nova().SprMoving && Nova().SprOnPath);
    // At 6.25 a second, 124 is reached after 19.84 seconds and 125 after 20. The scale thus went
    // on growing while the supernova was hidden, and stopped just short of 20 seconds.
    EXPECT_GT(Nova().SprScaleX, 124);
    EXPECT_LT(Nova().SprScaleX, 125);
    EXPECT_TRUE(Nova().SprColliding);
    EXPECT_TRUE(NoneOnStage({&RedDot(), &Sun(), &Comet(), &Earth(), &Rocket(), &Nova()}));
}

TEST_F(SupernovaTest, NovaPathHidesOnlyAfterExactlySeventeenSeconds) {
    ASSERT_GT(SetOffSupernova(), 0);
    Frame();
    ASSERT_TRUE(Nova().SprOnStage);
    // A start time for which 17 elapsed seconds come out exact.
    desk::TReadOnlyTesting::Set(Nova().SprStartTime, 0.0);
    const double at17 = Days(17);
    // The test depends on this round trip being exact. A rounding error here would put the time on
    // the wrong side of the limit, and the two calls below would prove nothing.
    ASSERT_EQ(desk::DaysToSeconds(at17), 17.0);

    EXPECT_EQ(Untdemo3::NovaPath(at17), desk::Point(200, 200));
    EXPECT_TRUE(Nova().SprShowing);
    EXPECT_NEAR(Nova().SprScaleX, 106.25, 1e-9);
    // The next representable time after 17 seconds already hides the sprite, so the limit itself
    // still belongs to the visible part.
    EXPECT_EQ(Untdemo3::NovaPath(std::nextafter(at17, 1.0)), desk::Point(200, 200));
    EXPECT_FALSE(Nova().SprShowing);
}

TEST_F(SupernovaTest, SuperNovaTwiceStartsTheRedDotAgain) {
    host.Click(*Form().Button1);
    RunFor(3);
    host.Click(*Form().Button1);
    const double second = host.Now();
    EXPECT_FALSE(Exploded);
    EXPECT_EQ(Nova().SprScaleX, 0.2);
    Frame(0);
    EXPECT_EQ(RedDot().SprPos, desk::Point(400, 0));
    EXPECT_FALSE(Nova().SprOnStage);
    ASSERT_TRUE(RunUntil([] { return Exploded; }, 6));
    // Timed from the second click. Had the first flight gone on, the explosion would have come
    // only about 2 seconds after it.
    EXPECT_GT(desk::DaysToSeconds(host.Now() - second), 4.9);
}

TEST_F(SupernovaTest, SuperNovaDuringAnExplosionPutsTheSupernovaBack) {
    ASSERT_GT(SetOffSupernova(), 0);
    RunFor(2);
    host.Click(*Form().Button1);
    Frame(0);
    EXPECT_FALSE(Exploded);
    EXPECT_FALSE(Nova().SprOnStage);
    // The running growth must stop as well, or the path would overwrite the armed scale of 0.2 on
    // a later frame.
    EXPECT_FALSE(Nova().SprMoving);
    EXPECT_EQ(Nova().SprScaleX, 0.2);
    EXPECT_EQ(Nova().SprPos, desk::Point(200, 200));
    EXPECT_EQ(RedDot().SprPos, desk::Point(400, 0));
}

TEST_F(SupernovaTest, SuperNovaAfterAnExplosionCrossesAnEmptyStage) {
    ASSERT_GT(SetOffSupernova(), 0);
    // 22 seconds outlast both the visible 17 seconds and the hidden rest of the growth, so the
    // second round starts from a finished explosion.
    RunFor(22);
    ASSERT_TRUE(NoneOnStage({&Sun(), &Comet(), &Earth(), &Nova()}));
    const double seconds = SetOffSupernova();
    // The flight takes as long as with a full stage, so setting off the supernova does not need
    // the sun to be there.
    EXPECT_GT(seconds, 4.9);
    EXPECT_LE(seconds, 5.05);
    RunFor(3);
    EXPECT_TRUE(Nova().SprOnStage);
    EXPECT_NEAR(Nova().SprScaleX, 6.25 * Elapsed(Nova()), 1e-6);
    EXPECT_TRUE(NoneOnStage({&RedDot(), &Sun(), &Comet(), &Earth()}));
}

TEST_F(SupernovaTest, RestartDuringTheRedDotsFlightLeavesItBelowTheSun) {
    host.Click(*Form().Button1);
    RunFor(2);
    host.Click(*Form().Button3);
    // Together with the 2 seconds before Restart this passes the 5 seconds of the flight. The dot
    // still arrives, but with its collisions off it sets nothing off, and its lower index keeps it
    // behind the sun.
    RunFor(6);
    EXPECT_FALSE(Exploded);
    EXPECT_FALSE(RedDot().SprColliding);
    EXPECT_FALSE(Nova().SprColliding);
    EXPECT_TRUE(RedDot().SprOnStage);
    EXPECT_EQ(RedDot().SprPos, desk::Point(200, 200));
    EXPECT_LT(RedDot().SprIndex, Sun().SprIndex);
    EXPECT_FALSE(Nova().SprOnStage);
}

struct RestartCase {
    const char* Name;
    // Counted from the explosion to the click on Restart. The cases lie on both sides of the 17
    // seconds after which the supernova is hidden.
    double SecondsAfterExplosion;
};

const RestartCase kRestartCases[] = {
    {"exploding, sun gone, Earth and comet still there", 1.0},
    {"exploding, everything gone", 12.0},
    {"aftermath", 25.0},
};

TEST_F(SupernovaTest, RestartBringsTheSceneBackAndPutsTheSupernovaAway) {
    for (const RestartCase& c : kRestartCases) {
        SCOPED_TRACE(c.Name);
        host.Click(*Form().Button3);  // a calm start for every case
        RunFor(1);
        ASSERT_GT(SetOffSupernova(), 0);
        RunFor(c.SecondsAfterExplosion);
        host.Click(*Form().Button3);
        const double restart = host.Now();
        EXPECT_FALSE(Exploded);
        for (zyn::TZynSprite* s : {&RedDot(), &Sun(), &Rocket(), &Nova()}) EXPECT_FALSE(s->SprColliding) << s->Name;
        Frame(0);
        // The orbits start at the moment of the click, hence the exact comparison with the time
        // read right after it.
        EXPECT_EQ(Comet().SprStartTime, restart);
        EXPECT_EQ(Earth().SprStartTime, restart);
        EXPECT_EQ(Comet().SprPos, desk::Point(200, 420));
        EXPECT_EQ(Earth().SprPos, desk::Point(200, 67));
        EXPECT_EQ(Sun().SprPos, desk::Point(200, 200));
        EXPECT_FALSE(Nova().SprOnStage);
        // Nothing is removed any more, however far the supernova reached.
        RunFor(25);
        EXPECT_TRUE(Sun().SprOnStage);
        EXPECT_TRUE(Comet().SprOnStage);
        EXPECT_TRUE(Earth().SprOnStage);
        EXPECT_FALSE(Nova().SprOnStage);
    }
}

}  // namespace
}  // namespace orbix3test
