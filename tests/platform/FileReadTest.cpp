// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Pictures from disk (TBitmap::LoadFromFile): only regular files within the
// picture file limit are read; anything else is refused at once, naming the
// file. An alarm ends the test program if a read blocks.
#include "desk/Graphics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace desk;
namespace fs = std::filesystem;

// A FIFO opened for reading without a writer blocked in open for good, and
// /dev/zero was read until memory ran out; a folder threw
// std::ios_base::failure from the stream.
TEST(PictureFile, OnlyRegularFilesWithinTheLimitAreRead) {
    ::alarm(30);  // SIGALRM ends the program rather than let it hang
    const fs::path dir = fs::path(::testing::TempDir()) / ("picture_file_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "folder");
    TBitmap written(4, 2);
    written.Canvas().SetPixel(3, 1, clBlue);
    written.SaveToFile((dir / "ok.png").string());
    const std::string fifo = (dir / "fifo").string(), large = (dir / "large.png").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Sparse: one byte over the limit costs no disk.
    const int fd = ::open(large.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxPictureFileBytes + 1)), 0);
    ::close(fd);

    TBitmap read;
    read.LoadFromFile((dir / "ok.png").string());
    EXPECT_EQ(read.Canvas().Pixel(3, 1), clBlue);

    const std::pair<std::string, std::string> refused[] = {
        {fifo, "a FIFO, not a regular file"},
        {(dir / "folder").string(), "a folder, not a regular file"},
        {"/dev/zero", "a device, not a regular file"},
        {(dir / "none.png").string(), "No such file or directory"},
        {large, std::to_string(kMaxPictureFileBytes + 1) + " bytes, more than the limit of " +
                    std::to_string(kMaxPictureFileBytes) + " bytes"},
    };
    for (const auto& [path, reason] : refused) {
        if (path == "/dev/zero" && !fs::exists(path)) continue;  // a root without it
        try {
            read.LoadFromFile(path);
            ADD_FAILURE() << path << " was read";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot read file \"" + path + "\": " + reason);
        }
        EXPECT_EQ(read.Width(), 4) << "unchanged";
    }
    ::alarm(0);
    fs::remove_all(dir);
}

}  // namespace
