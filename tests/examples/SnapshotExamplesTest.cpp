// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The snapshot tool on the one-file examples: the picture it writes for each
// is what the example's first stage shows after the same frames run here,
// also where that stage sits in a panel of its own (TwoStages).
#define ZYN_EXAMPLE_NO_MAIN
#include "CodeForm.cpp"
#include "PathDrag.cpp"
#include "TwoStages.cpp"

#include "KitSupport.h"

#include <desk/HeadlessHost.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include <sys/wait.h>

namespace {

constexpr double kNoon = 0.5;
constexpr double kSecond = desk::SecondsToDays(1.0);

int RunTool(const std::string& args) {
    const std::string command = std::string("\"") + SNAPSHOT_TOOL + "\" " + args + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct TExample {
    const char* Program;
    /// Creates the example's form and gives the stage the tool shows.
    zyn::TZynSpriteBgr* (*Start)(desk::TApplication& app);
};

const TExample kExamples[] = {
    {"codeform",
     [](desk::TApplication& app) {
         CodeForm::Form1 = nullptr;
         CodeForm::Touching = false;
         app.CreateForm(CodeForm::Form1);
         return CodeForm::Form1->Stage;
     }},
    {"twostages",
     [](desk::TApplication& app) {
         TwoStages::Form1 = nullptr;
         app.CreateForm(TwoStages::Form1);
         return TwoStages::Form1->LeftStage;
     }},
    {"pathdrag",
     [](desk::TApplication& app) {
         PathDrag::Form1 = nullptr;
         app.CreateForm(PathDrag::Form1);
         return PathDrag::Form1->Stage;
     }},
};

TEST(SnapshotExamples, EachPictureIsWhatTheExamplesFirstStageShows) {
    for (const TExample& example : kExamples) {
        SCOPED_TRACE(example.Program);
        const std::string out = ::testing::TempDir() + "snapshot_" + example.Program + ".png";
        ASSERT_EQ(RunTool(std::string(example.Program) + " --seconds 1.3 --out \"" + out + "\""), 0);

        desk::THeadlessHost host(kNoon);
        desk::TApplication app(host);
        zyn::TZynSpriteBgr* stage = example.Start(app);
        for (int k = 0; k <= 65; ++k) {  // every 20 ms, the last at 1.3 s
            host.SetTime(kNoon + std::min(k * 0.02, 1.3) * kSecond);
            host.Idle();
        }
        ASSERT_TRUE(host.Errors().empty()) << host.Errors().front();
        desk::TBitmap shot;
        shot.LoadFromFile(out);
        EXPECT_TRUE(kittest::SamePixels(shot, *host.VisiblePicture(*stage)));
    }
}

}  // namespace
