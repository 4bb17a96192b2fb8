// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Regression tests for faults that fuzzing found in the sprite kit: a host
// that catches an error from a frame and goes on must get normal frames.
#include "KitSupport.h"

namespace kittest {
namespace {

class RobustnessTest : public KitTest {
protected:
    /// Sprites A (drawn first) and B, 16 x 16, on a 64 x 64 stage, drawn once.
    void LoadTwo() {
        LoadNamed(64, 64, {"A", "B"}, 16);
        Spr("A").ShowAt({16, 16});
        Spr("B").ShowAt({48, 48});
        ASSERT_FALSE(Frame());
        ASSERT_TRUE(MatchesRecomposite(Stage()));
    }
};

// A sprite advanced before the error had moved; the next frame overwrote its
// old rectangle before anything presented it, and its old picture stayed.
TEST_F(RobustnessTest, SpriteMovedInAFrameAnErrorEndedLeavesNoPictureBehind) {
    LoadTwo();
    Spr("A").ShowAt({40, 16});
    Spr("B").ShowAt({48, -32768});  // its top-left corner leaves the 16-bit range
    Frame();
    ASSERT_EQ(host.Errors(), std::vector<std::string>{"Range check error"});
    EXPECT_FALSE(Stage().BgrInFrame);

    Spr("B").ShowAt({48, 48});
    Spr("A").SetSprScale(0.5);  // A changes again, so its rectangles are replaced
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(MatchesRecomposite(Stage()));
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(MatchesRecomposite(Stage()));
}

// The same when the error comes from a collision callback, before any sprite
// is advanced: every sprite keeps its picture, nothing is left half drawn.
TEST_F(RobustnessTest, ErrorInTheCollisionPassLeavesThePictureWhole) {
    LoadTwo();
    for (const char* name : {"A", "B"}) Spr(name).SprColliding = true;
    Spr("B").SprOnCollision = [](zyn::TZynSprite*, double) { throw desk::ERangeError(); };
    Spr("B").ShowAt({24, 16});
    Frame();
    ASSERT_EQ(host.Errors(), std::vector<std::string>{"Range check error"});
    Spr("B").SprOnCollision = nullptr;
    Spr("B").ShowAt({24, 40});
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(MatchesRecomposite(Stage()));
}

}  // namespace
}  // namespace kittest
