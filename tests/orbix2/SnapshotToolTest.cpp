// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The snapshot tool against the same run inside the test: the picture it
// writes is the one the program shows after the same frames.
#include "Orbix2Support.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

using orbix2test::kNoon;

// The host's clock counts in days, so a time in seconds is multiplied by this before it is added
// to a start such as kNoon.
constexpr double kSecond = desk::SecondsToDays(1.0);

// Gives the tool's exit code. The command goes through the shell, so a caller must quote paths
// inside args itself. The tool's error output is dropped, and -1, which no test expects, stands
// for a run that did not exit normally.
int RunTool(const std::string& args) {
    const std::string command = std::string("\"") + SNAPSHOT_TOOL + "\" " + args + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each test passes names of its own, so one test's picture does not overwrite another's.
std::string OutFile(const std::string& name) { return ::testing::TempDir() + "orbix2_" + name + ".png"; }

desk::TBitmap Load(const std::string& path) {
    desk::TBitmap b;
    b.LoadFromFile(path);
    return b;
}

class SnapshotToolTest : public orbix2test::Orbix2Test {
protected:
    /// Runs the program here as the tool does: frames every 20 ms from the
    /// start up to `seconds`, the last one at exactly that time.
    void RunHere(double startDays, double seconds) {
        Start(startDays);
        // The small subtraction keeps a quotient that rounding lifts just above a whole number
        // from adding a frame. 15.31 s gives 765.5, so 766 steps, and 40 s gives 2000.
        const int frames = static_cast<int>(std::ceil(seconds / 0.02 - 1e-9));
        for (int k = 0; k <= frames; ++k) {
            // Each time is worked out from the start instead of summed up, so rounding errors do
            // not build up. The minimum cuts the last step short: step 766 would be 15.32 s and
            // becomes 15.31 s.
            host.SetTime(startDays + std::min(k * 0.02, seconds) * kSecond);
            host.Idle();
        }
        ASSERT_TRUE(host.Errors().empty());
    }
};

TEST_F(SnapshotToolTest, StagePictureEqualsTheProgramsVisiblePicture) {
    const std::string out = OutFile("stage");
    ASSERT_EQ(RunTool("orbix2 --seconds 15.31 --out \"" + out + "\""), 0);
    RunHere(kNoon, 15.31);
    const desk::TBitmap shot = Load(out);
    ASSERT_EQ(shot.Width(), 400);
    ASSERT_EQ(shot.Height(), 400);
    EXPECT_TRUE(kittest::SamePixels(shot, *host.VisiblePicture(Stage())));
}

TEST_F(SnapshotToolTest, WindowShowsTheClientAreaWithTheStageAtItsPlace) {
    const std::string out = OutFile("window");
    // The run crosses midnight and ends at ten seconds past it; its step of 20 ms is the one
    // RunHere uses.
    ASSERT_EQ(RunTool("orbix2 --start 23:59:30 --seconds 40 --step 20 --window --out \"" + out + "\""), 0);
    RunHere((23 * 3600 + 59 * 60 + 30) * kSecond, 40);
    const desk::TBitmap shot = Load(out);
    ASSERT_EQ(shot.Width(), 415);
    ASSERT_EQ(shot.Height(), 413);
    desk::TBitmap stageArea(400, 400);
    // Source and target are the same size, so this copies the stage's pixels unscaled from (8, 8);
    // the margin around it is not compared.
    desk::StretchBlt(stageArea, 0, 0, 400, 400, shot, 8, 8, 400, 400, desk::SRCCOPY);
    EXPECT_TRUE(kittest::SamePixels(stageArea, *host.VisiblePicture(Stage())));
}

TEST_F(SnapshotToolTest, MouseActionsChangeNothingInOrbix2) {
    const std::string plain = OutFile("plain"), dragged = OutFile("dragged");
    ASSERT_EQ(RunTool("orbix2 --seconds 2 --out \"" + plain + "\""), 0);
    // Both runs end at 2 s, so the orbits stand at the same place and only the mouse input could
    // make the pictures differ.
    ASSERT_EQ(RunTool("orbix2 --drag 200,200-40,300 --at 0.5 --for 0.5 --down 67,200 --at 1.2 --move 10,10 "
                      "--at 1.3 --up 10,10 --at 1.4 --seconds 2 --out \"" +
                      dragged + "\""),
              0);
    EXPECT_TRUE(kittest::SamePixels(Load(plain), Load(dragged)));
}

// The trace (--trace) is what the web tests replay: every clock reading to the
// last bit, each input before the pass it precedes, each sound after the pass
// that played it.
TEST_F(SnapshotToolTest, TraceHoldsEveryClockReadingInputAndSoundInOrder) {
    const std::string out = OutFile("traced"), trace = ::testing::TempDir() + "orbix2_trace.txt";
    ASSERT_EQ(RunTool("orbix2 --down 67,200 --at 1.2 --up 67,200 --at 1.21 --seconds 13 --out \"" + out +
                      "\" --trace \"" + trace + "\""),
              0);
    Start(kNoon);
    std::ifstream in(trace);
    std::vector<std::string> expected, got;
    const int frames = static_cast<int>(std::ceil(13 / 0.02 - 1e-9));
    for (int k = 0; k <= frames; ++k) {
        const double t = std::min(k * 0.02, 13.0);
        host.SetTime(kNoon + t * kSecond);
        char reading[64];
        // 17 significant digits are enough to bring any double back exactly.
        std::snprintf(reading, sizeof reading, "time %.17g", host.Now());
        expected.emplace_back(reading);
        // 1.2 s is the time of frame 60. The release at 1.21 s falls between frames 60 and 61, so
        // it waits for frame 61 at 1.22 s.
        if (k == 60) expected.emplace_back("down 67 200");
        if (k == 61) expected.emplace_back("up 67 200");
        const std::size_t before = host.Beeps().size();
        expected.emplace_back("pass");
        host.Idle();
        // Only the sounds added by this pass are listed, hence the count taken before it.
        for (std::size_t i = before; i < host.Beeps().size(); ++i)
            expected.push_back("beep " + std::to_string(host.Beeps()[i]));
    }
    for (std::string line; std::getline(in, line);) got.push_back(line);
    EXPECT_EQ(got, expected);
    // Shows that the run is long enough to include a sound; two equal lists without one would
    // leave the sound lines untested. Below, got[2] is the second frame's reading, after the first
    // frame's time and pass lines, and the offset 5 skips "time ".
    EXPECT_EQ(std::count(got.begin(), got.end(), "beep 64"), 1) << "the first contact's sound, at about 12.6 s";
    // Read back, each reading is the double the run used.
    EXPECT_EQ(std::strtod(got[2].c_str() + 5, nullptr), kNoon + 0.02 * kSecond);
}

struct BadLine {
    const char* Args;
    const char* Why;
};

TEST_F(SnapshotToolTest, WrongCommandLinesAreRefused) {
    const BadLine rows[] = {
        {"", "no program"},
        {"orbix9 --out x.png", "unknown program"},
        {"orbix2 --seconds 3", "no output file"},
        {"orbix2 --seconds -1 --out x.png", "negative time"},
        {"orbix2 --at 3 --out x.png", "--at without an action"},
        {"orbix2 --click Button1 --for 2 --out x.png", "--for without a drag"},
        {"orbix2 --drag 1,2 --out x.png", "drag without an end point"},
        {"orbix2 --start 25:00 --out x.png", "no such time of day"},
        {"orbix2 --step 0 --out x.png", "no step"},
        {"orbix2 --click Button1 --out x.png", "no such control in ORBIX2"},
    };
    // Code 2 marks a refused command line, which tells it apart from a run that succeeds with 0 or
    // ends abnormally with -1.
    for (const BadLine& row : rows) EXPECT_EQ(RunTool(row.Args), 2) << row.Why;
}

}  // namespace
