// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The animated PNG encoder, read back by a small decoder here: every picture
// comes back as it was added, with a palette and without one. The snapshot
// tool's animation of the Balls example holds the pictures the program shows
// at those times.
#include "AnimatedPng.h"
#include "Balls.h"
#include "KitSupport.h"
#include "desk/HeadlessHost.h"

#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace {

// Tests the encoder by a round trip and the snapshot tool against the same program run in this
// process. Decode walks the chunks, reading big-endian numbers with Get32, and draws each frame's
// area onto one canvas, so every decoded picture builds on the one before. Picture supplies
// repeatable input for the round trip. The tool's test runs a command, decodes its file and
// replays the same clock times on a headless host.
std::uint32_t Get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

struct TDecoded {
    int Width = 0, Height = 0;
    bool Indexed = false;
    // Starts at 1 so that a file without an acTL chunk cannot pass the test for 0.
    std::uint32_t Plays = 1;
    std::vector<int> DelaysMs;
    std::vector<desk::TBitmap> Pictures;  // each after its area was drawn
};

/// Reads what TAnimatedPng writes (no filters, areas replace what they cover).
TDecoded Decode(const std::vector<std::uint8_t>& file) {
    TDecoded d;
    std::vector<std::uint8_t> palette, stream;
    std::uint32_t area[4] = {};
    desk::TBitmap canvas;
    auto flush = [&] {
        // The first fcTL arrives before any image data, so there is nothing to draw yet.
        if (stream.empty()) return;
        const int bpp = d.Indexed ? 1 : 3;
        const int w = static_cast<int>(area[0]), h = static_cast<int>(area[1]);
        // Each row has one filter byte before its pixels: a 30 x 20 area takes 20 * 31 = 620 bytes
        // with a palette and 20 * 91 = 1820 without.
        uLongf size = static_cast<uLongf>(h) * static_cast<uLongf>(1 + w * bpp);
        std::vector<std::uint8_t> raw(size);
        EXPECT_EQ(uncompress(raw.data(), &size, stream.data(), static_cast<uLong>(stream.size())), Z_OK);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::uint8_t* p = &raw[static_cast<std::size_t>(y) * (1 + w * bpp) + 1 + x * bpp];
                // Afterwards p points at red, green and blue in either format, so one SetPixel
                // call serves both.
                if (d.Indexed) p = &palette[static_cast<std::size_t>(*p) * 3];
                canvas.Canvas().SetPixel(static_cast<int>(area[2]) + x, static_cast<int>(area[3]) + y,
                                         p[0] | p[1] << 8 | p[2] << 16);
            }
        // Stores a copy; the canvas itself goes on to receive the next area.
        d.Pictures.emplace_back(canvas);
        stream.clear();
    };
    // Skips the 8-byte signature. The 12 bytes beyond a chunk's data are its length, type and CRC;
    // the CRC is not checked.
    for (std::size_t pos = 8; pos + 12 <= file.size();) {
        const std::uint32_t n = Get32(&file[pos]);
        const std::string type(file.begin() + static_cast<long>(pos) + 4, file.begin() + static_cast<long>(pos) + 8);
        const std::uint8_t* data = &file[pos + 8];
        if (type == "IHDR") {
            d.Width = static_cast<int>(Get32(data));
            d.Height = static_cast<int>(Get32(data + 4));
            d.Indexed = data[9] == 3;
            canvas.SetSize(d.Width, d.Height);
        } else if (type == "PLTE") {
            palette.assign(data, data + n);
        } else if (type == "acTL") {
            d.Plays = Get32(data + 4);
        } else if (type == "fcTL") {
            // The finished frame must be drawn before its area is overwritten by the next one's.
            flush();
            for (int k = 0; k < 4; ++k) area[k] = Get32(data + 4 + 4 * k);
            // The delay is a fraction of a second: 40 over 1000 gives 40 * 1000 / 1000 = 40 ms.
            d.DelaysMs.push_back((data[20] << 8 | data[21]) * 1000 / (data[22] << 8 | data[23]));
        } else if (type == "IDAT") {
            stream.insert(stream.end(), data, data + n);
        } else if (type == "fdAT") {
            // The first four bytes of fdAT are a sequence number, not part of the zlib stream.
            stream.insert(stream.end(), data + 4, data + n);
        }
        pos += 12 + n;
    }
    // No fcTL follows the last frame, so it is drawn here.
    flush();
    return d;
}

desk::TBitmap Picture(int width, int height, int frame, int colours) {
    desk::TBitmap b(width, height);
    // The multiplier is odd, so different remainders keep different colours in 24 bits. At 30 x
    // 20, 7x + 13y takes 379 values: 5000 colours exceed a palette, while 20 plus the red square
    // fit.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b.Canvas().SetPixel(x, y, static_cast<desk::TColor>(((x * 7 + y * 13) % colours) * 0x010203 & 0xFFFFFF));
    // A square that moves, and a picture that repeats the one before.
    if (frame != 2)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) b.Canvas().SetPixel(x + frame * 3, y + frame, desk::clRed);
    return b;
}

TEST(AnimatedPng, EveryPictureComesBackWithAndWithoutAPalette) {
    for (const int colours : {20, 5000}) {
        SCOPED_TRACE(colours);
        TAnimatedPng movie(40);
        std::vector<desk::TBitmap> pictures;
        // The repeated 1 gives a frame without any change, and 2 has no square, so the encoder
        // must restore the pattern beneath it.
        for (int frame : {0, 1, 1, 2, 3}) pictures.push_back(Picture(30, 20, frame, colours));
        for (const desk::TBitmap& p : pictures) movie.Add(p);
        const TDecoded d = Decode(movie.Encode());
        EXPECT_EQ(d.Indexed, colours <= 256);
        EXPECT_EQ(d.Plays, 0u);  // for ever
        EXPECT_EQ(d.DelaysMs, std::vector<int>(5, 40));
        ASSERT_EQ(d.Pictures.size(), pictures.size());
        for (std::size_t i = 0; i < pictures.size(); ++i)
            EXPECT_TRUE(kittest::SamePixels(d.Pictures[i], pictures[i])) << "picture " << i;
    }
    TAnimatedPng movie(40);
    movie.Add(desk::TBitmap(3, 3));
    EXPECT_THROW(movie.Add(desk::TBitmap(3, 4)), std::invalid_argument);
    EXPECT_THROW(TAnimatedPng(40).Encode(), std::logic_error);
}

TEST(AnimatedPng, TheSnapshotToolAnimatesWhatTheProgramShows) {
    const std::string out = ::testing::TempDir() + "balls_anim.png";
    const std::string command = std::string("\"") + SNAPSHOT_TOOL + "\" balls --from 0.5 --seconds 1.5 --every 100" +
                                " --apng \"" + out + "\" 2>/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(out, std::ios::binary);
    const TDecoded d = Decode({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    // Must stop the test on failure, since the loop below indexes these pictures.
    ASSERT_EQ(d.Pictures.size(), 11u);
    EXPECT_EQ(d.DelaysMs.front(), 100);

    // The same run here: frames every 20 ms from noon, pictures at 0.5 s, 0.6 s, ...
    desk::THeadlessHost host;
    host.RecordRepaints = false;
    desk::TApplication app(host);
    Balls::Form1 = nullptr;
    app.CreateForm(Balls::Form1);
    for (int k = 0, picture = 0; k <= 75; ++k) {
        // Time counts in days: 0.5 is noon and 0.02 / 86400 is 20 ms. Frames before the first
        // comparison are run too, as the scene's state may build up from frame to frame.
        host.SetTime(0.5 + k * 0.02 / 86400);
        host.Idle();
        // k = 25 is 0.5 s and k = 75 is 1.5 s; every fifth frame between them gives the 11
        // pictures.
        if (k >= 25 && k % 5 == 0) {
            EXPECT_TRUE(kittest::SamePixels(d.Pictures[static_cast<std::size_t>(picture++)],
                                            *host.VisiblePicture(*Balls::Form1->ZynSpriteBgr1)))
                << "at " << k * 0.02 << " s";
        }
    }
}

}  // namespace
