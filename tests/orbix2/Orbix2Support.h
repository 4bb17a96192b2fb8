// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Test support for ORBIX2 on the headless host: a fixture that starts the
// program, runs frames and checks every frame against a full recomposite.
#pragma once

#include "KitSupport.h"
#include "Untdemo2.h"
#include "desk/HeadlessHost.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace desk {
/// Points in test messages.
inline void PrintTo(const TPoint& p, std::ostream* os) { *os << '(' << p.x << ", " << p.y << ')'; }
}  // namespace desk

namespace orbix2test {

inline constexpr double kNoon = 0.5;

/// The program's start in `app`. The unit's globals are program state
/// initialised when the program starts, so they are first set back to those
/// initial values.
inline void CreateProgramForm(desk::TApplication& app) {
    Untdemo2::Form1 = nullptr;
    Untdemo2::Touching = false;
    app.CreateForm(Untdemo2::Form1);
}

class Orbix2Test : public ::testing::Test {
protected:
    /// Starts the program (CreateProgramForm) with the clock at `startDays`.
    void Start(double startDays = kNoon) {
        host.SetTime(startDays);
        host.RecordRepaints = false;
        CreateProgramForm(app);
    }

    /// One idle pass at the current clock time; no error, and the visible
    /// picture equals the full recomposite.
    [[nodiscard]] ::testing::AssertionResult IdleChecked() {
        host.Idle();
        if (!host.Errors().empty()) return ::testing::AssertionFailure() << host.Errors().front();
        return MatchesRecomposite();
    }
    /// The visible picture equals the full recomposite in size, pixel format
    /// and every pixel (the one frame check).
    [[nodiscard]] static ::testing::AssertionResult MatchesRecomposite() {
        return kittest::MatchesRecomposite(Stage());
    }
    /// Advances the clock, then IdleChecked.
    [[nodiscard]] ::testing::AssertionResult Frame(double seconds) {
        host.AdvanceSeconds(seconds);
        return IdleChecked();
    }

    [[nodiscard]] static zyn::TZynSpriteBgr& Stage() { return *Untdemo2::Form1->ZynSpriteBgr1; }
    [[nodiscard]] static zyn::TZynSprite& Sun() { return *Untdemo2::Form1->ZynSprite1; }
    [[nodiscard]] static zyn::TZynSprite& Comet() { return *Untdemo2::Form1->ZynSprite2; }
    [[nodiscard]] static zyn::TZynSprite& Earth() { return *Untdemo2::Form1->ZynSprite3; }

    /// The stage's drawing order by sprite names, position 1 first.
    [[nodiscard]] static std::string Order() {
        std::string out;
        for (int i = 1; i <= Stage().BgrSpriteCount; ++i) {
            if (!out.empty()) out += ' ';
            out += Stage().BgrSprites[i]->Name;
        }
        return out;
    }

    desk::THeadlessHost host;
    desk::TApplication app{host};
};

}  // namespace orbix2test
