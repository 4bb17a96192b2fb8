// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Test support for ORBIX3: the program's form on the headless host, frames
// checked against the full recomposite, and finding a sprite's visible pixels.
#pragma once

#include "Untdemo3.h"
#include "desk/HeadlessHost.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orbix3test {

/// Days for a span of seconds, as the kit converts durations.
[[nodiscard]] constexpr double Days(double seconds) { return seconds / 60 / 60 / 24; }

/// The program's start in `app`: the unit's globals are program state,
/// initialised at program start, so they are set back to those values (Form1
/// none, Touching and Exploded False) before the application creates the form,
/// as a fresh start would.
void CreateProgramForm(desk::TApplication& app);

/// The program's form created as its start-up does (CreateProgramForm), on
/// the headless host.
class Orbix3Test : public ::testing::Test {
protected:
    /// The clock starts at `startDays` (noon unless given).
    explicit Orbix3Test(double startDays = 0.5) : host(startDays) {}
    void SetUp() override;

    desk::THeadlessHost host;
    desk::TApplication app{host};

    [[nodiscard]] static Untdemo3::TForm1& Form() { return *Untdemo3::Form1; }
    [[nodiscard]] static zyn::TZynSpriteBgr& Stage() { return *Form().ZynSpriteBgr1; }
    [[nodiscard]] static zyn::TZynSprite& RedDot() { return *Form().ZynSprite1; }
    [[nodiscard]] static zyn::TZynSprite& Sun() { return *Form().ZynSprite2; }
    [[nodiscard]] static zyn::TZynSprite& Comet() { return *Form().ZynSprite3; }
    [[nodiscard]] static zyn::TZynSprite& Earth() { return *Form().ZynSprite4; }
    [[nodiscard]] static zyn::TZynSprite& Rocket() { return *Form().ZynSprite5; }
    [[nodiscard]] static zyn::TZynSprite& Nova() { return *Form().ZynSprite6; }

    /// Advances the clock by `seconds`, runs one idle pass and checks that the
    /// visible picture equals the full recomposite.
    void Frame(double seconds = 0.05);
    /// Frames `step` seconds apart until `seconds` have passed.
    void RunFor(double seconds, double step = 0.05);
    /// Frames until `done` holds (checked after each), at most `seconds`;
    /// false if it never held.
    template <class Pred>
    bool RunUntil(Pred done, double seconds, double step = 0.05) {
        for (double t = 0; t < seconds; t += step) {
            Frame(step);
            if (done()) return true;
        }
        return false;
    }

    /// Clicks "Super Nova" and runs frames until the red dot has set the
    /// supernova off; the seconds that took, or a negative value if it did not.
    double SetOffSupernova();
    /// Frames until the supernova removes `s`, checking that it does so in the
    /// first frame whose collision test finds the two overlapping and not
    /// before; the seconds that took, or a negative value if it did not.
    double RunUntilRemovedByNova(zyn::TZynSprite& s, double seconds, double step = 0.05);

    /// The drawing order by role, position 1 first: "dot sun comet earth rocket nova".
    [[nodiscard]] static std::string Order();
    /// Seconds since the sprite's motion started, by the host's clock.
    [[nodiscard]] double Elapsed(const zyn::TZynSprite& s) { return desk::DaysToSeconds(host.Now() - s.SprStartTime); }

    void Press(desk::TPoint p, desk::TMouseButton b = desk::TMouseButton::mbLeft) {
        host.MouseDown(Stage(), b, p.x, p.y);
    }
    void Move(desk::TPoint p) { host.MouseMove(Stage(), p.x, p.y); }
    void Release(desk::TPoint p, desk::TMouseButton b = desk::TMouseButton::mbLeft) {
        host.MouseUp(Stage(), b, p.x, p.y);
    }
};

/// A stage point on which the shown, unscaled sprite `s` draws an opaque,
/// non-black pixel (found from its mask, its image and SprDrawRect), closest
/// to its reference point; none when it has no such pixel.
[[nodiscard]] std::optional<desk::TPoint> VisiblePixel(const zyn::TZynSprite& s);

/// Distance between two points in pixels.
[[nodiscard]] double Distance(desk::TPoint a, desk::TPoint b);

}  // namespace orbix3test
