// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The frame loop: idle hook, frame steps, closing steps, rate measurement,
// chaining of stages.
#include "KitSupport.h"

#include <stdexcept>

namespace kittest {
namespace {

using desk::TObject;
using zyn::TZynSprite;
using zyn::TZynSpriteBgr;

TKitForm* form1 = nullptr;
std::vector<std::string> calls;  // what the plain procedures saw, in order

class FrameLoopTest : public KitTest {
protected:
    void SetUp() override {
        calls.clear();
        app.OnIdle = [this](TObject* sender, bool&) {
            calls.push_back(std::string("previous") + (host.Errors().empty() ? "" : " after error") +
                            (form1 && sender == form1->ZynSpriteBgr1 ? " from stage" : ""));
        };
    }
    void LoadStage(int sprites) {
        TFormData data;
        data.Stage(100, 100);
        for (int i = 1; i <= sprites; ++i) data.Sprite("S" + std::to_string(i), Figure(16, 16));
        Load(data);
        form1 = form.get();
    }
    /// One idle pass; afterwards the visible picture is the full recomposite.
    bool Frame(double seconds = 0.02) {
        const bool done = KitTest::Frame(seconds);
        if (form && form->ZynSpriteBgr1) {
            EXPECT_TRUE(MatchesRecomposite(Stage()));
        }
        return done;
    }
    /// Calls whatever idle handler is installed now; what the handlers saw.
    std::vector<std::string> CallInstalledIdle() {
        bool done = true;
        calls.clear();
        app.OnIdle(nullptr, done);
        return calls;
    }
};

TEST_F(FrameLoopTest, WithoutSpritesNothingIsDrawnButCallsAreCountedAndPassedOn) {
    LoadStage(0);
    EXPECT_TRUE(Frame());
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Stage().BgrFrameCount, 2);
    EXPECT_EQ(calls, (std::vector<std::string>{"previous from stage", "previous from stage"}));
}

TEST_F(FrameLoopTest, RunningFrameKeepsTheHostCallingAndPausedFrameDoesNot) {
    LoadStage(1);
    Spr("S1").ShowAt(desk::Point(30, 30));
    EXPECT_FALSE(Frame());
    EXPECT_TRUE(Spr("S1").SprOnStage);
    EXPECT_FALSE(Stage().BgrInFrame);
    Stage().BgrRunning = false;
    Spr("S1").ShowAt(desk::Point(60, 60));
    EXPECT_TRUE(Frame());
    EXPECT_EQ(Spr("S1").SprDrawRect, desk::Rect(22, 22, 38, 38)) << "paused: the sprite keeps its picture";
    Stage().BgrRunning = true;
    desk::TReadOnlyTesting::Set(Stage().BgrBusy, true);
    EXPECT_TRUE(Frame()) << "busy: no frame starts";
    desk::TReadOnlyTesting::Set(Stage().BgrBusy, false);
    EXPECT_FALSE(Frame());
    EXPECT_EQ(Spr("S1").SprDrawRect, desk::Rect(52, 52, 68, 68));
    EXPECT_TRUE(MatchesRecomposite(Stage()));
}

TEST_F(FrameLoopTest, OneClockReadingPerFrameForCollisionsAndMotion) {
    static std::vector<double> times;
    times.clear();
    LoadStage(2);
    TZynSprite& s1 = Spr("S1");
    TZynSprite& s2 = Spr("S2");
    for (TZynSprite* s : {&s1, &s2}) {
        s->SprColliding = true;
        s->SprPathFunc = [](double T) {
            times.push_back(T);
            return desk::Point(50, 50);
        };
        s->StartTimed(-1);
    }
    Frame(0.5);
    ASSERT_EQ(times.size(), 4u) << "collision test of both, then each advance";
    for (double t : times) EXPECT_EQ(t, host.Now());
}

TEST_F(FrameLoopTest, ErrorInACallbackRunsTheClosingStepsAndReachesTheHost) {
    LoadStage(2);
    TZynSprite& s1 = Spr("S1");
    TZynSprite& s2 = Spr("S2");
    s1.ShowAt(desk::Point(40, 40));
    s2.ShowAt(desk::Point(44, 44));
    s1.SprColliding = s2.SprColliding = true;
    s2.SprOnCollision = [](TZynSprite*, double) {
        calls.push_back(std::string("collision") + (form1->ZynSpriteBgr1->BgrInFrame ? " in frame" : ""));
        throw std::runtime_error("boom");
    };
    const desk::TBitmap before(*Stage().Picture().Bitmap());
    calls.clear();
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"collision in frame", "previous from stage"}))
        << "the previous handler ran before the error reached the host";
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_EQ(host.Errors()[0], "boom");
    EXPECT_FALSE(Stage().BgrInFrame);
    EXPECT_EQ(Stage().BgrFrameCount, 1);
    EXPECT_FALSE(s1.SprOnStage) << "no sprite is advanced after the error";
    EXPECT_FALSE(s2.SprOnStage);
    EXPECT_TRUE(SamePixels(*Stage().Picture().Bitmap(), before)) << "nothing is presented";

    s2.SprOnCollision = nullptr;
    EXPECT_FALSE(Frame()) << "a host that goes on gets a normal frame";
    EXPECT_TRUE(s1.SprOnStage && s2.SprOnStage);
    EXPECT_TRUE(MatchesRecomposite(Stage()));
}

TEST_F(FrameLoopTest, ErrorWhileBuildingTheBuffersIsNotCountedNorPassedOn) {
    LoadStage(1);
    Stage().BgrOnReady = [] { throw std::runtime_error("not ready"); };
    calls.clear();
    Frame();
    ASSERT_EQ(host.Errors().size(), 1u);
    EXPECT_EQ(host.Errors()[0], "not ready");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(Stage().BgrFrameCount, 0);
    EXPECT_FALSE(Stage().BgrBuffersReady);
}

TEST_F(FrameLoopTest, DestroyingTheStagePutsThePreviousHandlerBack) {
    LoadStage(0);
    form.reset();
    form1 = nullptr;
    EXPECT_EQ(CallInstalledIdle(), std::vector<std::string>{"previous"});
}

// --- rate measurement: calls of the handler, windows of 100 calls

struct RateStep {
    int calls;       // idle calls made at this step
    double seconds;  // clock advance before each of them
    double fps;      // BgrFramesPerSec afterwards
    int count;       // BgrFrameCount afterwards
};

struct RateCase {
    const char* name;
    std::vector<RateStep> steps;
};
void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class RateTest : public FrameLoopTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(RateTest, RenewsTheRateOnlyFromFullWindows) {
    LoadStage(0);
    int step = 0;
    for (const RateStep& s : GetParam().steps) {
        host.Idle(s.calls, s.seconds);
        EXPECT_NEAR(Stage().BgrFramesPerSec, s.fps, 1e-6) << "step " << step;
        EXPECT_EQ(Stage().BgrFrameCount, s.count) << "step " << step;
        ++step;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, RateTest,
    ::testing::Values(
        // Ten calls within one second leave the rate alone; the next call after
        // more than a second has passed renews it as calls / seconds.
        RateCase{"TenthCallWithinOneSecond", {{9, 0.0, 0.0, 9}, {1, 0.5, 0.0, 10}, {1, 0.75, 11 / 1.25, 11}}},
        // More than a second with fewer than ten calls: no figure yet.
        RateCase{"FirstCallAfterOneSecond", {{1, 2.0, 0.0, 1}, {8, 0.0, 0.0, 9}, {1, 0.0, 10 / 2.0, 10}}},
        // The 101st call closes the window of 100 calls and counts as the first
        // call of the next one.
        RateCase{"HundredAndFirstCall",
                 {{100, 0.004, 0.0, 100}, {1, 0.7, 100 / 1.1, 1}, {9, 0.0, 100 / 1.1, 10}, {1, 1.5, 11 / 1.5, 11}}},
        // A window that fills within one second stays open, counting on, until
        // more than a second has passed; the rate then covers all its calls.
        RateCase{
            "FullWindowWithinOneSecond",
            {{100, 0.003, 0.0, 100}, {233, 0.003, 0.0, 100}, {1, 0.003, 333 / 1.002, 1}, {9, 0.0, 333 / 1.002, 10}}},
        // Across midnight the elapsed time turns negative: no renewal until the
        // window closes.
        RateCase{"AcrossMidnight", {{20, 0.1, 20 / 2.0, 20}, {1, -43200.0, 20 / 2.0, 21}}}),
    [](const ::testing::TestParamInfo<RateCase>& c) { return std::string(c.param.name); });

// --- two stages, each on its own form, chained through the idle hook

TEST_F(FrameLoopTest, ChainedStagesEachDrawOneFrameLaterConstructedFirst) {
    static std::vector<std::string> order;
    order.clear();
    TFormData first;
    first.Stage(60, 60).Sprite("A", Figure(8, 8));
    Load(first);
    TKitForm* formA = form.release();
    std::unique_ptr<TKitForm> ownedA(formA);
    TFormData second;
    second.Stage(60, 60).Sprite("B", Figure(8, 8));
    Load(second);
    form1 = formA;
    auto* a = dynamic_cast<TZynSprite*>(formA->FindComponent("A"));
    TZynSprite& b = Spr("B");
    a->SprPathFunc = [](double) {
        order.push_back("A");
        return desk::Point(20, 20);
    };
    b.SprPathFunc = [](double) {
        order.push_back("B");
        return desk::Point(30, 30);
    };
    a->StartTimed(-1);
    b.StartTimed(-1);
    calls.clear();
    EXPECT_FALSE(Frame());
    EXPECT_EQ(order, (std::vector<std::string>{"B", "A"}));
    EXPECT_EQ(calls, std::vector<std::string>{"previous from stage"}) << "the first stage calls the host's handler";
    EXPECT_TRUE(a->SprOnStage && b.SprOnStage);
    EXPECT_TRUE(MatchesRecomposite(*formA->ZynSpriteBgr1));
    EXPECT_TRUE(MatchesRecomposite(Stage()));
    form.reset();  // the later stage goes first, as a form's owner frees them
    ownedA.reset();
    form1 = nullptr;
    EXPECT_EQ(CallInstalledIdle(), std::vector<std::string>{"previous"});
}

}  // namespace
}  // namespace kittest
