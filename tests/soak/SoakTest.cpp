// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The ORBIX3 soak: the program on the headless host for many simulated hours
// across midnight, frames at random intervals of 5 to 100 ms, random clicks on
// the three buttons and random drags (left presses on the comet, the rocket or
// anywhere, moves in and beyond the stage, other buttons now and then).
//
// After every frame: no error was shown, the frame was drawn, the stage's list
// is consistent, the visible picture equals the full recomposite, and the
// contact sounds alternate (asterisk, then default). Once a simulated minute
// the live heap blocks and bytes are sampled: after the first minutes they
// must never exceed what they reached then.
//
// Length and mix come from the environment, so that CI runs a short slice and
// scripts/soak.sh the long run with the same code:
//   ZYN_SOAK_HOURS   simulated hours (default 2)
//   ZYN_SOAK_CLICKS  button clicks over the run (default 20833 an hour, a
//                    million in 48 hours)
//   ZYN_SOAK_SEED    seed of the random mix (default 1)
// The run starts so that midnight falls inside it: at noon for 24 hours or
// more, otherwise half the run before midnight.
#include "LiveAllocations.h"
#include "Orbix3Support.h"
#include "SceneCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

using desk::TMouseButton;
using desk::TPoint;

double EnvNumber(const char* name, double fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::strtod(v, nullptr) : fallback;
}

struct TFigures {
    long long Frames = 0, Clicks = 0, Presses = 0, Grabs = 0, Moves = 0, Releases = 0, Beeps = 0, Midnights = 0;
    soak::TLiveAllocations WarmPeak, LaterPeak;
    long long Samples = 0;
};

class Soak : public orbix3test::Orbix3Test {
protected:
    enum class TClock {
        Host,       ///< the host's clock: counts on past 1.0 after midnight
        TimeOfDay,  ///< the time of day: falls back from 1.0 to 0 at midnight
    };

    Soak() : Orbix3Test(StartDay(Hours())) {}

    void SetUp() override {
        Orbix3Test::SetUp();
        host.RecordRepaints = false;
        // The host keeps the sounds played until ClearRecords; give that record
        // its room now, so that the first contacts late in the run are not
        // taken for growth.
        for (int i = 0; i < 16; ++i) host.Beep(0);
        host.ClearRecords();
    }

    static double Hours() { return EnvNumber("ZYN_SOAK_HOURS", 2.0); }
    static double StartDay(double hours) { return 1.0 - std::min(hours / 2, 12.0) / 24; }

    void Run(TClock clock);

private:
    /// A point on one of the sprite's opaque, non-black pixels, or any point
    /// of its rectangle when none is found quickly.
    TPoint PointOn(const zyn::TZynSprite& s);
    void Input(double step);
    void Check(bool done);

    double hours_ = Hours();
    std::mt19937_64 rng_;
    zyncheck::TRecomposite recomposite_;
    TFigures figures_;
    double clickRate_ = 0;  // per simulated second
    int movesLeft_ = 0;     // of the drag in progress; 0: none
    TMouseButton dragButton_ = TMouseButton::mbLeft;
    TPoint mouse_{};
    bool nextBeepAsterisk_ = true;
};

double Uniform(std::mt19937_64& rng, double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(rng);
}
int UniformInt(std::mt19937_64& rng, int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); }

TPoint Soak::PointOn(const zyn::TZynSprite& s) {
    const auto [left, top, right, bottom] = desk::NormalisedRect(s.SprDrawRect);
    TPoint p = desk::Point(UniformInt(rng_, left, right), UniformInt(rng_, top, bottom));
    for (int tries = 0; tries < 20 && !s.HitTest(p); ++tries)
        p = desk::Point(UniformInt(rng_, left, right), UniformInt(rng_, top, bottom));
    return p;
}

void Soak::Input(double step) {
    // Button clicks at the asked rate.
    if (Uniform(rng_, 0, 1) < clickRate_ * step) {
        desk::TButton* buttons[] = {Form().Button1, Form().Button2, Form().Button3};
        host.Click(*buttons[UniformInt(rng_, 0, 2)]);
        ++figures_.Clicks;
    }
    // A drag in progress moves on, or ends.
    if (movesLeft_ > 0) {
        if (--movesLeft_ == 0) {
            host.MouseUp(Stage(), dragButton_, mouse_.x, mouse_.y);
            ++figures_.Releases;
        } else {
            mouse_ = desk::Point(std::clamp(mouse_.x + UniformInt(rng_, -30, 30), -300, 700),
                                 std::clamp(mouse_.y + UniformInt(rng_, -30, 30), -300, 700));
            host.MouseMove(Stage(), mouse_.x, mouse_.y);
            ++figures_.Moves;
        }
        return;
    }
    // About one drag every five seconds: on the comet, the rocket or anywhere.
    if (Uniform(rng_, 0, 1) >= step / 5) return;
    const int what = UniformInt(rng_, 0, 9);
    if (what < 4 && Comet().SprOnStage)
        mouse_ = PointOn(Comet());
    else if (what < 8 && Rocket().SprOnStage)
        mouse_ = PointOn(Rocket());
    else
        mouse_ = desk::Point(UniformInt(rng_, -20, 420), UniformInt(rng_, -20, 420));
    dragButton_ =
        UniformInt(rng_, 0, 9) == 0 ? static_cast<TMouseButton>(UniformInt(rng_, 1, 2)) : TMouseButton::mbLeft;
    host.MouseDown(Stage(), dragButton_, mouse_.x, mouse_.y);
    ++figures_.Presses;
    if (Stage().BgrPickedSprite) ++figures_.Grabs;
    movesLeft_ = UniformInt(rng_, 1, 60);
}

void Soak::Check(bool done) {
    ASSERT_TRUE(host.Errors().empty()) << "frame " << figures_.Frames << ": " << host.Errors().front();
    ASSERT_FALSE(app.Terminated());
    ASSERT_FALSE(done) << "frame " << figures_.Frames << " was not drawn";
    const std::string list = zyncheck::ListFault(Stage());
    ASSERT_TRUE(list.empty()) << "frame " << figures_.Frames << ": " << list;
    const std::string picture = recomposite_.PictureFault(Stage());
    ASSERT_TRUE(picture.empty()) << "frame " << figures_.Frames << ": " << picture;
    for (unsigned beep : host.Beeps()) {
        ASSERT_EQ(beep, nextBeepAsterisk_ ? desk::MB_ICONASTERISK : 0u) << "frame " << figures_.Frames;
        nextBeepAsterisk_ = !nextBeepAsterisk_;
        ++figures_.Beeps;
    }
    host.ClearRecords();
}

void Soak::Run(TClock clock) {
    // The same seed gives each clock its own mix.
    rng_.seed(static_cast<std::uint64_t>(EnvNumber("ZYN_SOAK_SEED", 1)) * 2 + (clock == TClock::TimeOfDay ? 1 : 0));
    const double total = hours_ * 3600;
    clickRate_ = EnvNumber("ZYN_SOAK_CLICKS", 1e6 / 48 * hours_) / total;
    const double warmUp = std::min(600.0, total / 6);
    double elapsed = 0, nextSample = 60;
    while (elapsed < total) {
        const double step = Uniform(rng_, 0.005, 0.100);
        const double before = host.Now();
        elapsed += step;
        host.AdvanceSeconds(step);
        if (std::floor(host.Now()) > std::floor(before)) {
            ++figures_.Midnights;
            if (clock == TClock::TimeOfDay) host.SetTime(host.Now() - 1.0);
        }
        Input(step);
        const bool done = host.Idle();
        ++figures_.Frames;
        Check(done);
        if (HasFatalFailure()) return;
        if (elapsed >= nextSample) {
            nextSample += 60;
            const soak::TLiveAllocations live = soak::LiveAllocations();
            soak::TLiveAllocations& peak = elapsed <= warmUp ? figures_.WarmPeak : figures_.LaterPeak;
            peak.Blocks = std::max(peak.Blocks, live.Blocks);
            peak.Bytes = std::max(peak.Bytes, live.Bytes);
            ++figures_.Samples;
        }
    }
    EXPECT_LE(figures_.LaterPeak.Blocks, figures_.WarmPeak.Blocks) << "live heap blocks grew after the first minutes";
    EXPECT_LE(figures_.LaterPeak.Bytes, figures_.WarmPeak.Bytes) << "live heap bytes grew after the first minutes";
    EXPECT_GE(figures_.Midnights, 1);
    const long peakKiB = soak::PeakResidentKiB();
    std::printf(
        "soak: %.2f simulated hours, %lld midnights, %lld frames, %lld clicks, %lld presses (%lld on a sprite), "
        "%lld moves, %lld releases, %lld beeps; live heap %lld blocks / %lld bytes after the first minutes, at most "
        "%lld / %lld later; peak RSS %ld KiB\n",
        hours_, figures_.Midnights, figures_.Frames, figures_.Clicks, figures_.Presses, figures_.Grabs, figures_.Moves,
        figures_.Releases, figures_.Beeps, figures_.WarmPeak.Blocks, figures_.WarmPeak.Bytes, figures_.LaterPeak.Blocks,
        figures_.LaterPeak.Bytes, peakKiB);
    RecordProperty("frames", std::to_string(figures_.Frames));
    RecordProperty("clicks", std::to_string(figures_.Clicks));
    RecordProperty("peak_rss_kib", std::to_string(peakKiB));
}

TEST_F(Soak, HostClockRunsOnAcrossMidnight) { Run(TClock::Host); }

TEST_F(Soak, TimeOfDayClockFallsBackAtMidnight) { Run(TClock::TimeOfDay); }

}  // namespace
