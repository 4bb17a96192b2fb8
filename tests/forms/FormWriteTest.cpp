// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Writing form files: what is read back equals what was written, a write
// that fails at any step leaves the old files as they were, a form that would
// not read back is refused before anything is written, and the stage stores
// its background, not the picture with the sprites drawn in.
#include "FormCheck.h"
#include "KitSupport.h"

#include "desk/FormFile.h"
#include "desk/Testing.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace kittest {
namespace {

namespace fs = std::filesystem;
using desk::EFormError;
using desk::TFileStep;

const desk::TClassInfo* const kKitClasses[] = {&zyn::TZynSpriteBgr::StaticClassInfo, &zyn::TZynSprite::StaticClassInfo};

/// Every file of a folder tree by its path relative to the folder, with its bytes.
using TSnapshot = std::map<std::string, std::vector<char>>;

TSnapshot Snapshot(const fs::path& folder) {
    TSnapshot files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[fs::relative(entry.path(), folder).string()] =
            std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

/// The folder holds the same files with the same bytes (names the ones that differ).
::testing::AssertionResult SameFiles(const TSnapshot& now, const TSnapshot& before) {
    std::string differ;
    for (const auto& [name, bytes] : now)
        if (!before.contains(name))
            differ += " new " + name;
        else if (before.at(name) != bytes)
            differ += " changed " + name;
    for (const auto& [name, bytes] : before)
        if (!now.contains(name)) differ += " gone " + name;
    if (differ.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "files:" << differ;
}

/// Every stored value of every component of `b` equals that of `a`, stored
/// defaults included; pictures compared pixel for pixel.
::testing::AssertionResult SameForm(const desk::TForm& a, const desk::TForm& b, const desk::TClassInfo& cls) {
    const std::string difference = zyncheck::FormDifference(a, b, cls);
    if (difference.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << difference;
}

class FormWriteTest : public KitTest {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = test->name();  // "Case/Parameter" for a case of a table
        std::replace(name.begin(), name.end(), '/', '-');
        root = fs::path(::testing::TempDir()) / ("form-write-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(root);
        folder = root / "a" / "b";
        fs::create_directories(folder);
        path = (folder / "Scene.form").string();
    }
    void TearDown() override {
        desk::SetFileStepHook({});
        fs::remove_all(root);
    }

    /// A stage and two sprites on it, one shown with its own values.
    void LoadScene() {
        TFormData data;
        data.Stage(64, 48)
            .Sprite("Ball", Figure(12, 12))
            .Sprite("Star", Figure(9, 7, desk::clFuchsia), desk::TIdent{"clFuchsia"});
        Load(data);
        Spr("Ball").SetSprScaleX(1.25);
        Spr("Ball").SprHideAfter = true;
    }

    /// Reads the form file back into a new form of the test form's class.
    std::unique_ptr<TKitForm> ReadBack() const {
        auto again = std::make_unique<TKitForm>(nullptr);
        desk::TFormTextOptions options;
        options.Classes = kKitClasses;
        desk::ReadFormFile(*again, TKitForm::StaticClassInfo, path, options);
        return again;
    }

    void Write() const { desk::WriteFormFile(*form, TKitForm::StaticClassInfo, path); }

    fs::path root, folder;
    std::string path;
};

// --- Round trip

TEST_F(FormWriteTest, WhatIsReadBackEqualsWhatWasWrittenAndOnlyItsFilesAreThere) {
    LoadScene();
    Write();
    EXPECT_TRUE(SameForm(*form, *ReadBack(), TKitForm::StaticClassInfo));
    // The form text and one picture per picture value, nothing else (no
    // temporary files).
    const TSnapshot files = Snapshot(root);
    EXPECT_EQ(files.size(), 4u);
    EXPECT_TRUE(files.contains("a/b/Scene.form"));
    for (const auto& [name, bytes] : files)
        EXPECT_TRUE(name == "a/b/Scene.form" || (name.starts_with("a/b/Scene.form.") && name.ends_with(".png")))
            << name;
}

// The stage's AutoSize and a sprite's SprGuessBgr are published with a stored
// default (False) unlike their constructors' value (True): left out as
// defaults, they would read back True.
TEST_F(FormWriteTest, ValuesWhoseStoredDefaultIsNotTheConstructorsReadBackAsTheyWere) {
    LoadScene();
    Stage().SetAutoSize(false);
    Spr("Star").SprGuessBgr = false;
    Write();
    const std::unique_ptr<TKitForm> again = ReadBack();
    EXPECT_TRUE(SameForm(*form, *again, TKitForm::StaticClassInfo));
    const auto* stage = dynamic_cast<const zyn::TZynSpriteBgr*>(again->FindComponent("ZynSpriteBgr1"));
    const auto* star = dynamic_cast<const zyn::TZynSprite*>(again->FindComponent("Star"));
    ASSERT_TRUE(stage && star);
    EXPECT_FALSE(stage->AutoSize());
    EXPECT_FALSE(star->SprGuessBgr);
}

TEST_F(FormWriteTest, SavingAgainReplacesTheSetAndRemovesOnlyItsOwnOldPictures) {
    LoadScene();
    Write();
    const TSnapshot first = Snapshot(root);
    Write();  // unchanged: the same files, byte for byte
    EXPECT_TRUE(SameFiles(Snapshot(root), first));

    // A file of the user's beside the form is never touched.
    std::ofstream(folder / "Scene.form.Ball.notes.png") << "mine";
    desk::TReadOnlyTesting::Mutable(Spr("Ball").SprSpriteBitmap)->Canvas().SetPixel(1, 1, desk::clRed);
    Write();
    const TSnapshot second = Snapshot(root);
    EXPECT_TRUE(SameForm(*form, *ReadBack(), TKitForm::StaticClassInfo));
    EXPECT_EQ(second.size(), 5u) << "the old picture of Ball is gone, its new one there";
    EXPECT_TRUE(second.contains("a/b/Scene.form.Ball.notes.png"));
    for (const auto& [name, bytes] : first)
        if (name.find(".Ball.") != std::string::npos) {
            EXPECT_FALSE(second.contains(name)) << name;
        }
}

TEST_F(FormWriteTest, StaleTemporaryFilesOfDeadWritersAreRemoved) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    const std::string dead = ".Scene.form." + std::to_string(child) + ".0.tmp";
    const std::string alive = ".Scene.form." + std::to_string(::getppid()) + ".0.tmp";
    const std::string other = ".Other.form." + std::to_string(child) + ".0.tmp";
    for (const std::string& name : {dead, alive, other}) std::ofstream(folder / name) << "partial";
    LoadScene();
    Write();
    EXPECT_FALSE(fs::exists(folder / dead));
    EXPECT_TRUE(fs::exists(folder / alive)) << "its writer may still be at work";
    EXPECT_TRUE(fs::exists(folder / other)) << "another form's";
}

// --- Failures on the way

TEST_F(FormWriteTest, AFailureAtAnyStepLeavesTheOldFilesByteIdentical) {
    LoadScene();
    Write();
    const TSnapshot old = Snapshot(root);
    desk::TReadOnlyTesting::Mutable(Spr("Ball").SprSpriteBitmap)
        ->Canvas()
        .SetPixel(1, 1, desk::clRed);  // a new picture, and new text
    Spr("Star").SetSprScaleY(3);

    // The steps of this write, counted on a copy of the folder.
    std::vector<std::pair<TFileStep, std::string>> steps;
    const fs::path copy = root.string() + "-copy";
    fs::remove_all(copy);
    fs::copy(root, copy, fs::copy_options::recursive);
    desk::SetFileStepHook([&](TFileStep step, const std::string& file) {
        steps.emplace_back(step, file);
        return 0;
    });
    desk::WriteFormFile(*form, TKitForm::StaticClassInfo, (copy / "a" / "b" / "Scene.form").string());
    desk::SetFileStepHook({});
    fs::remove_all(copy);
    // Ball's new picture and the text (the stage's and Star's pictures are
    // in place already): open, write, flush, sync and close each, two
    // renames, the folder synced before the text's rename and after it.
    ASSERT_EQ(steps.size(), 14u);
    EXPECT_EQ(steps[11].first, TFileStep::Sync);  // the folder, before the text is renamed
    EXPECT_EQ(steps[12], std::make_pair(TFileStep::Rename, (copy / "a" / "b" / "Scene.form").string()));
    EXPECT_EQ(steps[13].first, TFileStep::Sync);
    for (const TFileStep kind :
         {TFileStep::Open, TFileStep::Write, TFileStep::Flush, TFileStep::Sync, TFileStep::Close, TFileStep::Rename})
        EXPECT_TRUE(std::ranges::any_of(steps, [&](const auto& s) { return s.first == kind; }));

    for (std::size_t failAt = 0; failAt < steps.size(); ++failAt) {
        SCOPED_TRACE("failing step " + std::to_string(failAt) + " of " + std::to_string(steps.size()) + ": " +
                     steps[failAt].second);
        std::size_t n = 0;
        desk::SetFileStepHook([&](TFileStep, const std::string&) { return n++ == failAt ? ENOSPC : 0; });
        try {
            Write();
            ADD_FAILURE() << "the write succeeded";
        } catch (const EFormError& e) {
            EXPECT_NE(e.Reason().find(std::strerror(ENOSPC)), std::string::npos) << e.what();
            EXPECT_TRUE(e.File().starts_with(folder.string())) << e.what();
        }
        desk::SetFileStepHook({});
        if (failAt + 1 == steps.size()) {
            // The folder's last sync, after the text is in place: the new
            // form is there (and said to be perhaps not yet on the disk).
            EXPECT_TRUE(SameForm(*form, *ReadBack(), TKitForm::StaticClassInfo));
            for (const auto& [name, bytes] : Snapshot(root)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
            break;
        }
        EXPECT_TRUE(SameFiles(Snapshot(root), old));
    }
}

TEST_F(FormWriteTest, AFileSystemThatRefusesTheWritesLeavesTheOldForm) {
    // A real refusal of the system: a file size limit far below the form's,
    // as a full disk would refuse the blocks.
    LoadScene();
    Write();
    const TSnapshot old = Snapshot(root);
    desk::TReadOnlyTesting::Mutable(Spr("Ball").SprSpriteBitmap)->Canvas().SetPixel(2, 2, desk::clRed);
    struct TSmallFiles {  // the limit and the signal it raises, put back in any case
        rlimit saved{};
        void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
        TSmallFiles() {
            ::getrlimit(RLIMIT_FSIZE, &saved);
            rlimit small = saved;
            small.rlim_cur = 64;
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        ~TSmallFiles() {
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, previous);
        }
    };
    std::string error;
    try {
        const TSmallFiles limit;
        Write();
    } catch (const std::exception& e) {
        error = e.what();
    }
    EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
    EXPECT_TRUE(SameFiles(Snapshot(root), old));
}

TEST_F(FormWriteTest, AFolderThatIsNotThereIsNamedWithTheSystemsReason) {
    LoadScene();
    path = (folder / "missing" / "Scene.form").string();
    try {
        Write();
        FAIL() << "written";
    } catch (const EFormError& e) {
        EXPECT_TRUE(e.File().starts_with((folder / "missing").string())) << e.what();
        EXPECT_NE(e.Reason().find(std::strerror(ENOENT)), std::string::npos) << e.what();
    }
}

// --- Forms that would not read back

struct RefusedCase {
    const char* name;
    std::function<void(TKitForm&)> change;
    const char* component;  // named in the error
    const char* rule;       // part of the rule given
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class FormWriteRefused : public FormWriteTest, public ::testing::WithParamInterface<RefusedCase> {};

zyn::TZynSprite& Named(TKitForm& form, const char* name) {
    return dynamic_cast<zyn::TZynSprite&>(*form.FindComponent(name));
}

TEST_P(FormWriteRefused, BeforeAnythingIsWritten) {
    const RefusedCase& c = GetParam();
    LoadScene();
    Write();
    const TSnapshot old = Snapshot(root);
    c.change(*form);
    for (const bool asFile : {true, false}) {
        try {
            if (asFile) {
                Write();
            } else {
                (void)desk::WriteFormText(*form, TKitForm::StaticClassInfo,
                                          [](const desk::TComponent&, std::string_view, auto) { return "p.png"; });
            }
            ADD_FAILURE() << "written" << (asFile ? " as a file" : " as text");
        } catch (const EFormError& e) {
            EXPECT_EQ(e.File(), asFile ? path : "form");
            EXPECT_NE(e.Reason().find(c.component), std::string::npos) << e.what();
            EXPECT_NE(e.Reason().find(c.rule), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(SameFiles(Snapshot(root), old));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormWriteRefused,
    ::testing::Values(
        RefusedCase{"EscapesTheFolder", [](TKitForm& f) { Named(f, "Ball").Name = "../../x"; }, "'../../x'",
                    "a name is a letter"},
        RefusedCase{"Empty", [](TKitForm& f) { Named(f, "Ball").Name = ""; }, "component 2 (TZynSprite)", "no name"},
        RefusedCase{"Blank", [](TKitForm& f) { Named(f, "Ball").Name = "Red ball"; }, "'Red ball'",
                    "a name is a letter"},
        RefusedCase{"Keyword", [](TKitForm& f) { Named(f, "Ball").Name = "End"; }, "'End'", "keywords"},
        RefusedCase{"SameName", [](TKitForm& f) { Named(f, "Ball").Name = "Star"; }, "'Star' (TZynSprite)",
                    "same name"},
        RefusedCase{"SameNameButCase", [](TKitForm& f) { Named(f, "Star").Name = "BALL"; }, "'BALL'",
                    "without regard to case"},
        RefusedCase{"TheFormWithoutName", [](TKitForm& f) { f.Name = ""; }, "the form (TKitForm)", "no name"},
        RefusedCase{"AClassThatCannotBeCreated",
                    [](TKitForm& f) { new TKitForm(&f); },  // owned by the form; form data cannot create it
                    "Class TKitForm", "cannot be written"},
        RefusedCase{"NotANumber",
                    [](TKitForm& f) {
                        desk::TReadOnlyTesting::Set(Named(f, "Star").SprScaleX,
                                                    std::numeric_limits<double>::quiet_NaN());
                    },
                    "'Star'", "SprScaleX is not a finite number"},
        RefusedCase{"Infinite",
                    [](TKitForm& f) {
                        desk::TReadOnlyTesting::Set(Named(f, "Star").SprScaleY,
                                                    -std::numeric_limits<double>::infinity());
                    },
                    "'Star'", "SprScaleY is not a finite number"}),
    [](const ::testing::TestParamInfo<RefusedCase>& param) { return std::string(param.param.name); });

// --- The stage's picture

TEST_F(FormWriteTest, TheStageStoresItsBackgroundNotTheSpritesDrawnOnIt) {
    LoadScene();
    Spr("Ball").ShowAt({20, 20});
    Spr("Star").ShowAt({40, 30});
    Frame();
    Frame();
    ASSERT_TRUE(Spr("Ball").SprDrawn);
    ASSERT_FALSE(SamePixels(*Stage().Picture().Bitmap(), Background(64, 48))) << "the sprites are drawn in";
    // What the program gives the stage's background later counts too.
    desk::TReadOnlyTesting::Mutable(Stage().BgrBackBitmap)->Canvas().SetPixel(3, 4, desk::clBlue);
    desk::TBitmap background = Background(64, 48);
    background.Canvas().SetPixel(3, 4, desk::clBlue);

    Write();
    const auto again = ReadBack();
    const desk::TBitmap* stored = again->ZynSpriteBgr1->Picture().Bitmap();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Width(), 64);
    EXPECT_EQ(stored->Height(), 48);
    EXPECT_TRUE(SamePixels(*stored, background));
}

TEST_F(FormWriteTest, AStageNotYetRunStoresItsPicture) {
    LoadScene();
    Write();
    const auto again = ReadBack();
    ASSERT_TRUE(again->ZynSpriteBgr1->Picture().Bitmap());
    EXPECT_TRUE(SamePixels(*again->ZynSpriteBgr1->Picture().Bitmap(), Background(64, 48)));
}

}  // namespace
}  // namespace kittest
