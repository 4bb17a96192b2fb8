// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
#include "Orbix3Support.h"

#include "KitSupport.h"

#include <cmath>

namespace orbix3test {

void CreateProgramForm(desk::TApplication& app) {
    // These globals outlive a single test, so they are reset before CreateForm; code run during
    // creation then sees the start values and not those of the previous test.
    Untdemo3::Form1 = nullptr;
    Untdemo3::Touching = false;
    Untdemo3::Exploded = false;
    app.CreateForm(Untdemo3::Form1);
}

void Orbix3Test::SetUp() { CreateProgramForm(app); }

void Orbix3Test::Frame(double seconds) {
    // The clock moves before the idle pass, so the pass draws the new time; Frame(0) draws the
    // current time, as tests do right after a click.
    host.AdvanceSeconds(seconds);
    host.Idle();
    ASSERT_TRUE(host.Errors().empty()) << host.Errors().front();
    EXPECT_TRUE(kittest::MatchesRecomposite(Stage())) << "frame at " << Elapsed(Sun()) << " s";
}

void Orbix3Test::RunFor(double seconds, double step) {
    // The half step absorbs rounding in the repeated sum: 0.3 s in steps of 0.05 stops at 0.275
    // and gives exactly six frames.
    for (double t = 0; t < seconds - step / 2; t += step) {
        Frame(step);
        // A fatal failure in Frame returns only from Frame, so the loop has to stop itself.
        if (HasFatalFailure()) return;
    }
}

double Orbix3Test::SetOffSupernova() {
    host.Click(*Form().Button1);
    const double start = host.Now();
    // Exploded is read after each frame, so a success has taken at least one step and is positive,
    // which lets callers test for > 0.
    if (!RunUntil([] { return Untdemo3::Exploded; }, 6)) return -1;
    return desk::DaysToSeconds(host.Now() - start);
}

double Orbix3Test::RunUntilRemovedByNova(zyn::TZynSprite& s, double seconds, double step) {
    const double start = host.Now();
    // The overlap is computed before Frame, for the time Frame will move the clock to, because the
    // frame itself may remove the sprite.
    while (desk::DaysToSeconds(host.Now() - start) < seconds) {
        // The frame's collision pass will test the pair at this very time.
        const bool meets = Nova().CollidesWith(&s, host.Now() + Days(step));
        Frame(step);
        // Stops on non-fatal failures too, such as a recomposite mismatch.
        if (HasFailure()) return -1;
        if (meets) {
            EXPECT_FALSE(s.SprShowing) << s.Name << " overlaps the supernova but stays";
            EXPECT_FALSE(s.SprMoving) << s.Name;
            return desk::DaysToSeconds(host.Now() - start);
        }
        if (!s.SprShowing) {
            ADD_FAILURE() << s.Name << " removed before the supernova reached it";
            return -1;
        }
    }
    // Running out of time records no failure here; the caller must check the result.
    return -1;
}

std::string Orbix3Test::Order() {
    std::string order;
    const zyn::TZynSpriteBgr& stage = Stage();
    // Stage positions count from 1 up to and including BgrSpriteCount.
    for (int i = 1; i <= stage.BgrSpriteCount; ++i) {
        const zyn::TZynSprite* s = stage.BgrSprites[i];
        if (!order.empty()) order += ' ';
        order += s == &RedDot()   ? "dot"
                 : s == &Sun()    ? "sun"
                 : s == &Comet()  ? "comet"
                 : s == &Earth()  ? "earth"
                 : s == &Rocket() ? "rocket"
                 : s == &Nova()   ? "nova"
                                  : "?";
    }
    return order;
}

std::optional<desk::TPoint> VisiblePixel(const zyn::TZynSprite& s) {
    // Only at scale 1 does an image pixel match one stage pixel, as the offset from SprDrawRect
    // below assumes.
    if (!s.SprOnStage || !s.SprMask || !s.SprImage || s.SprScaleX != 1.0 || s.SprScaleY != 1.0) return {};
    std::optional<desk::TPoint> best;
    double bestDistance = 0;
    for (int y = 0; y < s.SprImage->Height(); ++y) {
        for (int x = 0; x < s.SprImage->Width(); ++x) {
            if (s.SprMask->RawPixelChecked(x, y) != 0 || s.SprImage->RawPixelChecked(x, y) == 0) continue;
            const double d = std::hypot(x - s.SprRefX, y - s.SprRefY);
            // On equal distance the pixel found first, row by row from the top, is kept.
            if (best && d >= bestDistance) continue;
            best = desk::Point(s.SprDrawRect->left + x, s.SprDrawRect->top + y);
            bestDistance = d;
        }
    }
    return best;
}

double Distance(desk::TPoint a, desk::TPoint b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace orbix3test
