// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// ORBIX2 on the headless host: the stored form, the start of the scene, both
// orbits with their scales and mirroring, the contact sounds and drawing-order
// swaps, and the run across midnight. Every frame's visible picture is checked
// against a full recomposite of the stage.
#include "Orbix2Support.h"
#include "desk/Testing.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

namespace {

using orbix2test::kNoon;
using orbix2test::Orbix2Test;

constexpr double kSecond = desk::SecondsToDays(1.0);

// ---------------------------------------------------------------------------
// The stored form and the start

TEST_F(Orbix2Test, WindowAndStageComeFromTheStoredForm) {
    Start();
    const Untdemo2::TForm1& form = *Untdemo2::Form1;
    EXPECT_EQ(form.Caption(), "Orbix2");
    EXPECT_EQ((std::vector<int>{form.Left(), form.Top(), form.Width(), form.Height()}),
              (std::vector<int>{7, 103, 423, 440}));
    EXPECT_EQ(form.ClientWidth(), 415);
    EXPECT_EQ(form.ClientHeight(), 413);
    EXPECT_EQ(form.Font.Name, "System");
    EXPECT_EQ(form.Font.Height, -13);
    EXPECT_EQ(form.Font.Color, desk::clWindowText);
    EXPECT_EQ(form.TextHeight, 16);

    const zyn::TZynSpriteBgr& stage = Stage();
    EXPECT_EQ((std::vector<int>{stage.Left(), stage.Top(), stage.Width(), stage.Height()}),
              (std::vector<int>{8, 8, 400, 400}));
    EXPECT_TRUE(stage.AutoSize());
    EXPECT_TRUE(stage.BgrRespondToMouse);
    EXPECT_TRUE(stage.BgrSearchSprts);
    EXPECT_EQ(stage.Picture().Width(), 400);
    EXPECT_EQ(stage.Picture().Height(), 400);
    // Stage at its place inside the client area, with room around it.
    EXPECT_LE(stage.Left() + stage.Width() + 5, form.ClientWidth());
    EXPECT_LE(stage.Top() + stage.Height() + 5, form.ClientHeight());
}

struct StoredSprite {
    const char* Name;
    int PictureWidth, PictureHeight;
    desk::TColor TrColor;
    int RefX, RefY;
    bool Colliding;
    int RadiusX, RadiusY;
};

TEST_F(Orbix2Test, SpritesKeepTheirStoredValuesAfterThePictureBuild) {
    Start();
    const StoredSprite rows[] = {
        {"ZynSprite1", 32, 32, desk::clBlack, 16, 16, false, 16, 16},
        {"ZynSprite2", 64, 64, desk::clBlack, 16, 48, true, 16, 16},
        {"ZynSprite3", 240, 180, desk::clGreen, 120, 90, true, 120, 90},
    };
    for (const StoredSprite& row : rows) {
        SCOPED_TRACE(row.Name);
        const auto* s = dynamic_cast<const zyn::TZynSprite*>(Untdemo2::Form1->FindComponent(row.Name));
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(s->Visible());
        EXPECT_EQ(s->SprSpriteBitmap->Width(), row.PictureWidth);
        EXPECT_EQ(s->SprSpriteBitmap->Height(), row.PictureHeight);
        EXPECT_TRUE(s->SprImagesReady);
        EXPECT_EQ(s->SprTrColor, row.TrColor);
        EXPECT_EQ(s->SprRefX, row.RefX);
        EXPECT_EQ(s->SprRefY, row.RefY);
        EXPECT_EQ(s->SprColliding, row.Colliding);
        EXPECT_EQ(s->SprRadiusX, row.RadiusX);
        EXPECT_EQ(s->SprRadiusY, row.RadiusY);
        EXPECT_TRUE(s->SprGuessBgr);
        EXPECT_FALSE(s->SprDragable);
        EXPECT_FALSE(s->SprHideAfter);
    }
    // The sun's scales stay as stored; the two path sprites' scales are the paths' business.
    EXPECT_EQ(Sun().SprScaleX, 1.0);
    EXPECT_EQ(Sun().SprScaleY, 1.0);
}

TEST_F(Orbix2Test, FormCreateStartsBothOrbitsAndPutsTheSunAtTheCentre) {
    Start();
    EXPECT_EQ(Earth().SprPathFunc, &Untdemo2::EarthPath);
    EXPECT_EQ(Comet().SprPathFunc, &Untdemo2::CometPath);
    EXPECT_EQ(Earth().SprOnCollision, &Untdemo2::EarthCollision);
    EXPECT_EQ(Earth().SprOnNoCollision, &Untdemo2::EarthNoCollision);
    EXPECT_EQ(Comet().SprOnCollision, nullptr);
    for (zyn::TZynSprite* s : {&Earth(), &Comet()}) {
        EXPECT_TRUE(s->SprMoving && s->SprOnPath && s->SprShowing);
        EXPECT_LT(s->SprDuration, 0.0);  // unbounded
        EXPECT_EQ(s->SprStartTime, kNoon);
    }
    EXPECT_TRUE(Sun().SprShowing);
    EXPECT_FALSE(Sun().SprMoving);
    EXPECT_EQ(Sun().SprPos, desk::Point(200, 200));
    EXPECT_FALSE(Untdemo2::Touching);
}

TEST_F(Orbix2Test, FirstFrameShowsTheStartingScene) {
    Start();
    ASSERT_TRUE(Frame(0.0));
    EXPECT_EQ(Sun().SprIndex, 1);
    EXPECT_EQ(Comet().SprIndex, 2);
    EXPECT_EQ(Earth().SprIndex, 3);
    EXPECT_EQ(Sun().SprPos, desk::Point(200, 200));
    EXPECT_EQ(Earth().SprPos, desk::Point(200, 67));
    EXPECT_EQ(Earth().SprScaleX, 0.0);  // shrunk to nothing at the top
    EXPECT_EQ(Earth().SprDrawRect->right - Earth().SprDrawRect->left, 0);
    EXPECT_EQ(Comet().SprPos, desk::Point(200, 420));  // below the stage's lower edge
    EXPECT_EQ(Comet().SprScaleX, -2.0);
    EXPECT_EQ(Comet().SprScaleY, -2.0);
    EXPECT_TRUE(Sun().SprOnStage && Comet().SprOnStage && Earth().SprOnStage);
    EXPECT_TRUE(host.Beeps().empty());
}

// ---------------------------------------------------------------------------
// The orbits

struct OrbitPoint {
    double Seconds;
    desk::TPoint Earth;
    double EarthScale;
    desk::TPoint Comet;
    double CometScale;  // size; its signs are checked by quarter below
};

TEST_F(Orbix2Test, QuarterOrbitsReachTheirPointsAndSizes) {
    Start();
    const OrbitPoint rows[] = {
        {0.0, {200, 67}, 0.0, {200, 420}, 2.0},    // Earth at the top, comet at the bottom
        {15.0, {67, 200}, 1.0, {67, 200}, 1.0},    // both at the left
        {30.0, {200, 333}, 2.0, {200, -20}, 0.0},  // Earth at the bottom, comet above the stage
        {45.0, {333, 200}, 1.0, {333, 200}, 1.0},  // both at the right
        {60.0, {200, 67}, 0.0, {200, 420}, 2.0},   // one revolution
        {150.0, {200, 333}, 2.0, {200, -20}, 0.0},
    };
    for (const OrbitPoint& row : rows) {
        SCOPED_TRACE(row.Seconds);
        host.SetTime(kNoon + row.Seconds * kSecond);
        ASSERT_TRUE(IdleChecked());
        EXPECT_EQ(Earth().SprPos, row.Earth);
        EXPECT_NEAR(Earth().SprScaleX, row.EarthScale, 1e-9);
        EXPECT_EQ(Earth().SprScaleX, Earth().SprScaleY);
        EXPECT_EQ(Comet().SprPos, row.Comet);
        EXPECT_NEAR(std::abs(Comet().SprScaleX), row.CometScale, 1e-9);
        EXPECT_NEAR(std::abs(Comet().SprScaleY), row.CometScale, 1e-9);
        EXPECT_EQ(Sun().SprPos, desk::Point(200, 200));
    }
}

struct Quarter {
    const char* Name;
    double Seconds;
    bool RightHalf, UpperHalf;
};

TEST_F(Orbix2Test, CometIsMirroredSoThatItsTailPointsAwayFromTheSun) {
    Start();
    // The comet runs clockwise from the bottom: lower left, upper left, upper right, lower right.
    const Quarter rows[] = {
        {"lower left, mirrored both ways", 7.5, false, false},
        {"upper left, mirrored left-right", 22.5, false, true},
        {"upper right, not mirrored", 37.5, true, true},
        {"lower right, mirrored top-bottom", 52.5, true, false},
    };
    for (const Quarter& row : rows) {
        SCOPED_TRACE(row.Name);
        host.SetTime(kNoon + row.Seconds * kSecond);
        ASSERT_TRUE(IdleChecked());
        EXPECT_EQ(Comet().SprPos->x > 200, row.RightHalf);
        EXPECT_EQ(Comet().SprPos->y < 200, row.UpperHalf);
        EXPECT_EQ(Comet().SprScaleX > 0, row.RightHalf);
        EXPECT_EQ(Comet().SprScaleY > 0, row.UpperHalf);
        EXPECT_EQ(std::abs(Comet().SprScaleX), std::abs(Comet().SprScaleY));
        // A negative scale reverses the drawing rectangle along its axis.
        EXPECT_EQ(Comet().SprDrawRect->right < Comet().SprDrawRect->left, !row.RightHalf);
        EXPECT_EQ(Comet().SprDrawRect->bottom < Comet().SprDrawRect->top, !row.UpperHalf);
    }
}

TEST_F(Orbix2Test, ScaleSignsOnTheDividingLinesAreNegative) {
    Start();
    // At the start the comet's x is exactly W div 2 (the cosine term vanishes).
    static_cast<void>(Untdemo2::CometPath(Comet().SprStartTime));
    EXPECT_LT(Comet().SprScaleX, 0.0);

    // With a stage 0 wide both x (0) and y (H/2) lie exactly on their lines at
    // any time, also in the quarter that is otherwise drawn unmirrored.
    Stage().SetAutoSize(false);
    Stage().SetWidth(0);
    ASSERT_EQ(Stage().ClientWidth(), 0);
    const desk::TPoint p = Untdemo2::CometPath(Comet().SprStartTime + 37.5 * kSecond);
    EXPECT_EQ(p, desk::Point(0, 200));
    EXPECT_LT(Comet().SprScaleX, 0.0);
    EXPECT_LT(Comet().SprScaleY, 0.0);
    EXPECT_NEAR(Comet().SprScaleX, -(1 - std::sin(std::numbers::pi / 4)), 1e-9);
}

TEST_F(Orbix2Test, PathsDependOnTheTimeGivenNotOnTheClock) {
    Start();
    ASSERT_TRUE(Frame(0.0));
    const double t = kNoon + 11.3 * kSecond;
    const desk::TPoint earth = Untdemo2::EarthPath(t);
    const desk::TPoint comet = Untdemo2::CometPath(t);
    const double earthScale = Earth().SprScaleX, cometX = Comet().SprScaleX, cometY = Comet().SprScaleY;
    host.AdvanceSeconds(27.0);
    EXPECT_EQ(Untdemo2::EarthPath(t), earth);
    EXPECT_EQ(Untdemo2::CometPath(t), comet);
    EXPECT_EQ(Earth().SprScaleX, earthScale);
    EXPECT_EQ(Comet().SprScaleX, cometX);
    EXPECT_EQ(Comet().SprScaleY, cometY);
}

TEST_F(Orbix2Test, PathsReadTheStageSizeAtEveryCall) {
    Start();
    Stage().SetAutoSize(false);
    Stage().SetBounds(8, 8, 300, 400);
    // Circle of radius W/3 = 100 round (150, 200); the comet's vertical half-axis 0.55 W = 165.
    EXPECT_EQ(Untdemo2::EarthPath(Earth().SprStartTime), desk::Point(150, 100));
    EXPECT_EQ(Untdemo2::CometPath(Comet().SprStartTime), desk::Point(150, 365));
    EXPECT_EQ(Untdemo2::EarthPath(Earth().SprStartTime + 15 * kSecond), desk::Point(50, 200));
}

// ---------------------------------------------------------------------------
// Contacts

// Two orbits at 50 frames a second: the sounds follow the contacts exactly, and
// the drawing order changes only in frames with a contact.
TEST_F(Orbix2Test, EachContactBeepsOnceAtItsStartAndOnceAfterItsEnd) {
    Start();
    ASSERT_TRUE(Frame(0.0));
    bool touching = false;
    int contacts = 0, swaps = 0;
    for (int frame = 1; frame <= 6000; ++frame) {
        const std::size_t beepsBefore = host.Beeps().size();
        const desk::Word earthIndexBefore = Earth().SprIndex;
        ASSERT_TRUE(Frame(0.02)) << "frame " << frame;
        const bool now = Earth().CollidesWith(&Comet(), host.Now());
        std::vector<unsigned> expected;
        if (now && !touching) expected.push_back(desk::MB_ICONASTERISK);
        if (!now && touching) expected.push_back(0);
        const std::vector<unsigned> got(host.Beeps().begin() + static_cast<std::ptrdiff_t>(beepsBefore),
                                        host.Beeps().end());
        ASSERT_EQ(got, expected) << "frame " << frame;
        ASSERT_EQ(Untdemo2::Touching, now) << "frame " << frame;
        if (now && !touching) ++contacts;
        if (Earth().SprIndex != earthIndexBefore) {
            ++swaps;
            ASSERT_TRUE(now) << "order changed without a contact, frame " << frame;
        }
        if (now) {
            // Earth in front on the left half, behind on the right half.
            const bool earthLeft = Earth().SprPos->x < 200;
            ASSERT_EQ(Earth().SprIndex > Comet().SprIndex, earthLeft) << "frame " << frame;
        }
        touching = now;
    }
    // They meet at the left and at the right once per orbit; the right-hand
    // contacts put the comet in front, the left-hand ones bring the Earth back.
    EXPECT_EQ(contacts, 4);
    EXPECT_EQ(swaps, 3);
    EXPECT_EQ(Sun().SprIndex, 1);
}

// At a real window's frame rate (1 ms frames around the contacts) each
// contact still gives one asterisk as it begins and one default sound as it
// ends.
TEST_F(Orbix2Test, AtAWindowsFrameRateEachContactSoundsOnceAtEachEnd) {
    Start();
    const double start = host.Now();
    const auto seconds = [&] { return (host.Now() - start) / kSecond; };
    std::vector<double> at;
    while (seconds() < 50) {
        const bool nearContact = (seconds() > 12 && seconds() < 19.5) || (seconds() > 41 && seconds() < 48);
        host.AdvanceSeconds(nearContact ? 0.001 : 0.02);
        host.Idle();
        while (at.size() < host.Beeps().size()) at.push_back(seconds());
    }
    ASSERT_TRUE(host.Errors().empty());
    EXPECT_EQ(host.Beeps(), (std::vector<unsigned>{desk::MB_ICONASTERISK, 0, desk::MB_ICONASTERISK, 0}));
    for (std::size_t i = 1; i < at.size(); ++i) EXPECT_GT(at[i] - at[i - 1], 5.0) << i;
    EXPECT_TRUE(MatchesRecomposite());
}

// Only a contact with the comet counts; a sprite that is not the comet neither
// sounds nor changes the order.
TEST_F(Orbix2Test, CollisionWithAnotherSpriteDoesNothing) {
    Start();
    ASSERT_TRUE(Frame(0.0));
    Untdemo2::EarthCollision(&Sun(), host.Now());
    Untdemo2::EarthCollision(&Earth(), host.Now());
    EXPECT_TRUE(host.Beeps().empty());
    EXPECT_FALSE(Untdemo2::Touching);
    EXPECT_EQ(Order(), "ZynSprite1 ZynSprite2 ZynSprite3");
}

// While they touch, the order follows the Earth's half: crossing the centre
// line swaps once, and staying on one side swaps no more.
TEST_F(Orbix2Test, CrossingTheCentreLineWhileTouchingSwapsOnce) {
    Start();
    ASSERT_TRUE(Frame(0.0));
    struct Step {
        int EarthX;
        const char* Order;
    };
    const Step steps[] = {
        {199, "ZynSprite1 ZynSprite2 ZynSprite3"},  // left: Earth already in front
        {200, "ZynSprite1 ZynSprite3 ZynSprite2"},  // on the line counts as right: comet in front
        {260, "ZynSprite1 ZynSprite3 ZynSprite2"}, {199, "ZynSprite1 ZynSprite2 ZynSprite3"},
        {10, "ZynSprite1 ZynSprite2 ZynSprite3"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.EarthX);
        desk::TReadOnlyTesting::Set(Earth().SprPos,
                                    desk::Point(static_cast<desk::Integer>(step.EarthX), Earth().SprPos->y));
        Untdemo2::EarthCollision(&Comet(), host.Now());
        EXPECT_EQ(Order(), step.Order);
        EXPECT_EQ(Earth().SprIndex + Comet().SprIndex, 5);
    }
    // One contact: one asterisk, then one default sound when it ends, then silence.
    Untdemo2::EarthNoCollision(host.Now());
    Untdemo2::EarthNoCollision(host.Now());
    EXPECT_EQ(host.Beeps(), (std::vector<unsigned>{desk::MB_ICONASTERISK, 0}));
    EXPECT_FALSE(Untdemo2::Touching);
}

// ---------------------------------------------------------------------------
// Midnight and the mouse

// The clock counts on past 1.0 at midnight, so the orbits run on without a jump.
TEST_F(Orbix2Test, OrbitsRunOnAcrossMidnight) {
    const double start = (23 * 3600 + 59 * 60 + 30) * kSecond;
    Start(start);
    ASSERT_TRUE(Frame(0.0));
    desk::TPoint earth = Earth().SprPos, comet = Comet().SprPos;
    for (int frame = 1; frame <= 6000; ++frame) {
        ASSERT_TRUE(Frame(0.02)) << "frame " << frame;
        ASSERT_LE(std::abs(Earth().SprPos->x - earth.x) + std::abs(Earth().SprPos->y - earth.y), 2)
            << "frame " << frame;
        ASSERT_LE(std::abs(Comet().SprPos->x - comet.x) + std::abs(Comet().SprPos->y - comet.y), 2)
            << "frame " << frame;
        earth = Earth().SprPos;
        comet = Comet().SprPos;
        if (frame % 750 == 0) {
            // Every quarter orbit, 30 s after midnight included.
            const desk::TPoint quarters[] = {{67, 200}, {200, 333}, {333, 200}, {200, 67}};
            EXPECT_EQ(earth, quarters[(frame / 750 - 1) % 4]) << "frame " << frame;
        }
    }
    EXPECT_GT(host.Now(), 1.0);
    EXPECT_EQ(host.Beeps().size(), 8u);  // four contacts, each with its two sounds
}

TEST_F(Orbix2Test, MouseOnTheStageChangesNothing) {
    Start();
    host.SetTime(kNoon + 20 * kSecond);
    ASSERT_TRUE(IdleChecked());
    const desk::TBitmap before(*host.VisiblePicture(Stage()));
    const std::string order = Order();
    // Press on the sun, drag across the Earth, release outside the stage.
    host.MouseDown(Stage(), desk::TMouseButton::mbLeft, 200, 200);
    for (int x = 200; x >= 0; x -= 20) host.MouseMove(Stage(), x, 400 - x);
    host.MouseUp(Stage(), desk::TMouseButton::mbLeft, -30, 420);
    host.MouseDown(Stage(), desk::TMouseButton::mbRight, 67, 200);
    host.MouseUp(Stage(), desk::TMouseButton::mbRight, 67, 200);
    ASSERT_TRUE(IdleChecked());
    EXPECT_TRUE(kittest::SamePixels(*host.VisiblePicture(Stage()), before));
    EXPECT_EQ(Order(), order);
    EXPECT_EQ(Sun().SprPos, desk::Point(200, 200));
    EXPECT_TRUE(host.Errors().empty());
}

}  // namespace
