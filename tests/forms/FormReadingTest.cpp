// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Reading form files and their pictures from disk as a hostile sender would
// make them: files that are no regular files, files and bitmaps too large,
// places past 2^31, a byte order mark, picture paths that leave the form's
// folder. Every refusal is an EFormError naming the file and the reason, in
// bounded time: an alarm ends the test program if a read blocks.
#include "desk/HeadlessHost.h"
#include "zyn/ZynSpBg.h"

#include "desk/FormFile.h"
#include "desk/Testing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace desk;
namespace fs = std::filesystem;

const TClassInfo* const kKitClasses[] = {&zyn::TZynSpriteBgr::StaticClassInfo};

// A read that blocks (a FIFO opened for reading without a writer) or never
// ends (/dev/zero) is stopped by SIGALRM, which ends the test program: a
// failure, never a hang of the suite.
class TAlarm {
public:
    TAlarm() { ::alarm(30); }
    ~TAlarm() { ::alarm(0); }
    TAlarm(const TAlarm&) = delete;
    TAlarm& operator=(const TAlarm&) = delete;
};

// A folder of its own for each test, with a form file, a picture and a FIFO.
class FormReading : public ::testing::Test {
protected:
    FormReading() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::path(::testing::TempDir()) /
              ("form_reading_" + std::string(info->name()) + "_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "sub");
        TBitmap picture(5, 3);
        picture.Canvas().SetPixel(1, 1, clRed);
        picture.SaveToFile((dir / "dot.png").string());
        picture.SaveToFile((dir / "sub" / "dot.png").string());
        fifo = (dir / "fifo").string();
        if (::mkfifo(fifo.c_str(), 0600) != 0) fifo.clear();
    }
    ~FormReading() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    std::string Write(const std::string& name, const std::string& text) const {
        const std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    static std::string ImageForm(const std::string& picture) {
        return "object Form1: TForm\n  object Image1: TImage\n    Picture = picture '" + picture + "'\n  end\nend\n";
    }
    // The EFormError reading `path` gives, or a failure when it reads.
    static EFormError ReadError(const std::string& path, const TFormTextOptions& options = {}) {
        TForm form(nullptr);
        try {
            ReadFormFile(form, TForm::StaticClassInfo, path, options);
        } catch (const EFormError& e) {
            EXPECT_EQ(form.ComponentCount(), 0);
            return e;
        }
        ADD_FAILURE() << path << " was read";
        return {"", 0, 0, ""};
    }

    TAlarm alarm;
    THeadlessHost host;
    TApplication app{host};
    fs::path dir;
    std::string fifo;
};

// A FIFO blocked in open, /dev/zero was read until memory ran out, a folder
// threw std::ios_base::failure: now each is refused at once, as a form file
// and as a picture.
TEST_F(FormReading, OnlyRegularFilesAreRead) {
    if (fifo.empty()) GTEST_SKIP() << "no FIFO can be made here";
    struct TCase {
        const char* Name;
        std::string Path;
        std::string Reason;
    };
    const TCase cases[] = {
        {"FIFO", fifo, "a FIFO, not a regular file"},
        {"folder", (dir / "sub").string(), "a folder, not a regular file"},
        {"device", "/dev/zero", "a device, not a regular file"},
        {"missing", (dir / "none").string(), "No such file or directory"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Path == "/dev/zero" && !fs::exists(c.Path)) continue;
        const EFormError asForm = ReadError(c.Path);
        EXPECT_EQ(asForm.File(), c.Path);
        EXPECT_EQ(asForm.Reason(), "Cannot read the form file: " + c.Reason);

        const std::string form = Write("form.txt", ImageForm(c.Path));
        const EFormError asPicture = ReadError(form);
        EXPECT_EQ(asPicture.File(), form);
        EXPECT_EQ(std::string(asPicture.what()), form + ":3:23: Cannot read picture '" + c.Path + "': " + c.Reason);
    }
}

TEST_F(FormReading, FilesOverTheirLimitAreRefusedBeforeTheyAreRead) {
    const std::string form = Write("form.txt", ImageForm("dot.png"));
    const auto formBytes = fs::file_size(form), pictureBytes = fs::file_size(dir / "dot.png");
    TFormTextOptions options;
    options.Limits.FormFileBytes = formBytes;
    options.Limits.PictureFileBytes = pictureBytes;
    TForm fits(nullptr);
    ReadFormFile(fits, TForm::StaticClassInfo, form, options);  // exactly at both limits
    EXPECT_EQ(fits.ComponentCount(), 1);

    options.Limits.FormFileBytes = formBytes - 1;
    EXPECT_EQ(ReadError(form, options).Reason(), "Cannot read the form file: " + std::to_string(formBytes) +
                                                     " bytes, more than the limit of " + std::to_string(formBytes - 1) +
                                                     " bytes");
    options.Limits.FormFileBytes = formBytes;
    options.Limits.PictureFileBytes = pictureBytes - 1;
    EXPECT_EQ(ReadError(form, options).Reason(), "Cannot read picture 'dot.png': " + std::to_string(pictureBytes) +
                                                     " bytes, more than the limit of " +
                                                     std::to_string(pictureBytes - 1) + " bytes");
}

struct TBudgetCase {
    const char* Name;
    std::string Text;
    std::int64_t BitmapPixels, FormPixels;  // 0: the default
    std::string Message;                    // empty: read
};

std::string Images(int count, int width, int height) {
    std::string text = "object Form1: TForm\n  ClientWidth = 100\n  ClientHeight = 100\n";
    for (int i = 1; i <= count; ++i)
        text += "  object Image" + std::to_string(i) + ": TImage\n    Width = " + std::to_string(width) +
                "\n    Height = " + std::to_string(height) + "\n  end\n";
    return text + "end\n";
}

// A form declaring a 32767 x 32767 stage was read, and its first frame asked
// for gigabytes; pixels are now weighed before anything of that size exists.
TEST_F(FormReading, BitmapsOverThePixelLimitsAreRefusedWithTheirSize) {
    const std::string stage =
        "object Form1: TForm\n  object ZynSpriteBgr1: TZynSpriteBgr\n"
        "    Width = 32767\n    Height = 32767\n  end\nend\n";
    const TBudgetCase cases[] = {
        {"a stage of 2^30 pixels", stage, 0, 0,
         "f:2:3: ZynSpriteBgr1 asks for a 32767 x 32767 bitmap (1073676289 pixels), more than the limit of "
         "16777216 pixels per bitmap"},
        {"the same stage with the limits raised", stage, 1LL << 30, 1LL << 31, ""},
        {"the form's own area", "object Form1: TForm\n  ClientWidth = 20000\n  ClientHeight = 1000\nend\n", 0, 0,
         "f:1:1: Form1 asks for a 20000 x 1000 bitmap (20000000 pixels), more than the limit of 16777216 pixels "
         "per bitmap"},
        {"an image at the bitmap limit", Images(1, 4096, 4096), 0, 0, ""},
        {"four images within the form's limit", Images(4, 4000, 4000), 0, 0, ""},
        {"five images over it together", Images(5, 4000, 4000), 0, 0,
         "f:20:3: Image5 asks for a 4000 x 4000 bitmap, which brings the form to 80010000 pixels, more than the "
         "limit of 67108864 pixels per form"},
        {"a picture over the bitmap limit", ImageForm("dot.png"), 14, 0,
         "f:3:5: Error reading Image1.Picture: The picture asks for a 5 x 3 bitmap (15 pixels), more than the limit of "
         "14 pixels per bitmap"},
        {"a picture over the form limit", ImageForm("dot.png"), 0, 14,
         "f:3:5: Error reading Image1.Picture: The picture asks for a 5 x 3 bitmap, which brings the form to 15 "
         "pixels, more than the limit "
         "of 14 pixels per form"},
    };
    for (const TBudgetCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFormTextOptions options;
        options.FileName = "f";
        options.Classes = kKitClasses;
        options.Pictures = [this](std::string_view name) {
            std::ifstream in(dir / name, std::ios::binary);
            return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
        };
        if (c.BitmapPixels) options.Limits.BitmapPixels = c.BitmapPixels;
        if (c.FormPixels) options.Limits.FormPixels = c.FormPixels;
        TForm form(nullptr);
        try {
            ReadFormText(form, TForm::StaticClassInfo, c.Text, options);
            EXPECT_EQ(c.Message, "") << "read";
        } catch (const EFormError& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
            EXPECT_EQ(form.ComponentCount(), 0);
        }
    }
}

// Places were int: a column past 2^31 - 1 overflowed. The seam starts the
// text far into a file, as a 2 GiB line would put it, without the 2 GiB.
TEST_F(FormReading, PlacesPast2To31AreKept) {
    static_assert(std::is_same_v<decltype(std::declval<EFormError>().Column()), std::int64_t>);
    static_assert(std::is_same_v<decltype(std::declval<EFormError>().Line()), std::int64_t>);
    constexpr std::int64_t kFar = std::int64_t{1} << 31;
    struct TCase {
        const char* Text;
        std::int64_t Line, Column;
        std::int64_t WantLine, WantColumn;
    };
    const TCase cases[] = {
        {"object Form1: TForm\n  Left = ;\nend", 1, kFar - 1, 2, 10},  // the line ends: column 1 again
        {"  ;", 7, kFar - 1, 7, kFar + 1},
        {"object Form1: TForm ;", kFar + 5, kFar * 2, kFar + 5, kFar * 2 + 20},
        {"\n\n\n;", kFar - 2, 1, kFar + 1, 1},
    };
    // And on a real line, of 2^24 characters: the same counting, at a size a
    // test can afford.
    TFormTextOptions options;
    options.FileName = "long.form";
    try {
        TForm form(nullptr);
        ReadFormText(form, TForm::StaticClassInfo, "object Form1: TForm\n" + std::string(1 << 24, ' ') + ";", options);
        ADD_FAILURE() << "no error";
    } catch (const EFormError& e) {
        EXPECT_EQ(std::string(e.what()), "long.form:2:16777217: Unexpected character ';'");
    }
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        try {
            ParseFormTextAt(c.Text, options, c.Line, c.Column);
            ADD_FAILURE() << "no error";
        } catch (const EFormError& e) {
            EXPECT_EQ(e.Line(), c.WantLine);
            EXPECT_EQ(e.Column(), c.WantColumn);
            EXPECT_EQ(std::string(e.what()).substr(0, 10 + std::to_string(c.WantLine).size()),
                      "long.form:" + std::to_string(c.WantLine));
        }
    }
}

// Text that an editor saved with a byte order mark was refused ("Unexpected
// byte 0xEF"); the mark is skipped, and places count from after it.
TEST_F(FormReading, AByteOrderMarkIsSkipped) {
    const std::string bom = "\xEF\xBB\xBF";
    TForm fromFile(nullptr);
    ReadFormFile(fromFile, TForm::StaticClassInfo, Write("bom.form", bom + ImageForm("dot.png")));
    EXPECT_EQ(fromFile.ComponentCount(), 1);

    TFormTextOptions options;
    options.FileName = "t";
    TForm form(nullptr);
    ReadFormText(form, TForm::StaticClassInfo, bom + "object Form1: TForm\n  Caption = 'x'\nend\n", options);
    EXPECT_EQ(form.Caption(), "x");
    const std::pair<std::string, std::string> bad[] = {
        {bom + ";", "t:1:1: Unexpected character ';'"},
        {bom + bom + "object", "t:1:1: Unexpected byte 0xEF"},  // only one mark, only at the start
        {"object Form1: TForm\n" + bom, "t:2:1: Unexpected byte 0xEF"},
    };
    for (const auto& [text, message] : bad) {
        TForm other(nullptr);
        try {
            ReadFormText(other, TForm::StaticClassInfo, text, options);
            ADD_FAILURE() << message;
        } catch (const EFormError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

// Picture paths that are absolute or step out with `..` are followed, as
// stored forms have them; ConfinePictures refuses them, and links out of the
// folder, naming the path.
TEST_F(FormReading, PicturesCanBeConfinedToTheFormsFolder) {
    fs::create_directories(dir / "inner");
    const std::string outside = (dir / "dot.png").string();
    fs::create_symlink(outside, dir / "inner" / "link.png");
    fs::create_symlink(dir, dir / "inner" / "up");
    fs::copy_file(dir / "dot.png", dir / "inner" / "own.png");
    struct TCase {
        std::string Picture;
        std::string Refusal;  // empty: read also when confined
    };
    const std::string left = "leaves the form's folder";
    const TCase cases[] = {
        {"own.png", ""},
        {"./own.png", ""},
        {"../sub/dot.png", "Picture path '../sub/dot.png' " + left},
        {"../dot.png", "Picture path '../dot.png' " + left},
        {"../inner/../dot.png", "Picture path '../inner/../dot.png' " + left},
        {outside, "Picture path '" + outside + "' " + left},
        {"link.png", "Cannot read picture 'link.png': the path leads out of the form's folder"},
        {"up/dot.png", "Cannot read picture 'up/dot.png': the path leads out of the form's folder"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Picture);
        const std::string form = Write("inner/form.txt", ImageForm(c.Picture));
        TForm followed(nullptr);
        ReadFormFile(followed, TForm::StaticClassInfo, form);
        EXPECT_EQ(followed.ComponentCount(), 1);

        TFormTextOptions confined;
        confined.ConfinePictures = true;
        if (c.Refusal.empty()) {
            TForm read(nullptr);
            ReadFormFile(read, TForm::StaticClassInfo, form, confined);
            EXPECT_EQ(read.ComponentCount(), 1);
        } else {
            EXPECT_EQ(std::string(ReadError(form, confined).what()), form + ":3:23: " + c.Refusal);
        }
    }

    // Another source is not asked for a path that leaves the folder.
    std::vector<std::string> asked;
    TFormTextOptions options;
    options.FileName = "f";
    options.ConfinePictures = true;
    options.Pictures = [&](std::string_view name) -> std::vector<std::uint8_t> {
        asked.emplace_back(name);
        throw Exception("absent");
    };
    for (const char* name : {"../x.png", "/x.png", ""}) {
        TForm form(nullptr);
        EXPECT_THROW(ReadFormText(form, TForm::StaticClassInfo, ImageForm(name), options), EFormError) << name;
    }
    EXPECT_TRUE(asked.empty());
}

}  // namespace
