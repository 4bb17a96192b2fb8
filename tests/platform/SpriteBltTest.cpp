// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The one-pass sprite blit and its opaque-run index against two passes of the
// per-pixel reference (AND with the mask, then OR with the image).
#include "desk/Graphics.h"
#include "desk/Testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include <functional>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using namespace desk;
using PF = TPixelFormat;

/// A run with ZYN_RASTER_ISA set is a run of these tests on those walks: on a
/// machine or build without them every test is skipped, rather than run on the
/// walks the blit would fall back to.
class ForcedWalks : public ::testing::Environment {
public:
    void SetUp() override {
        const char* isa = std::getenv("ZYN_RASTER_ISA");
        if (isa == nullptr || *isa == '\0') return;
        const std::vector<std::string> available = SpriteWalksAvailable();
        if (std::find(available.begin(), available.end(), isa) == available.end())
            GTEST_SKIP() << "ZYN_RASTER_ISA=" << isa << ": this build or CPU has no such sprite walks";
    }
};
[[maybe_unused]] ::testing::Environment* const kForcedWalks = ::testing::AddGlobalTestEnvironment(new ForcedWalks);

std::vector<std::uint32_t> PixelsOf(const TBitmap& b) {
    std::vector<std::uint32_t> v;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) v.push_back(b.RawPixelChecked(x, y));
    return v;
}

TBitmap Noise(int w, int h, PF f, unsigned seed) {
    TBitmap b(w, h, f);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetRawPixelChecked(x, y, static_cast<std::uint32_t>(rng()) & AllBits(f));
    return b;
}

/// A sprite's mask and image as the kit builds them: rows with no opaque
/// pixel, one long run, and many short runs (more than the blit copies one
/// by one); the image black under the white mask.
struct Sprite {
    TBitmap mask, image;
    Sprite(int w, int h, PF f, unsigned seed) : mask(w, h, f), image(Noise(w, h, f, seed)) {
        std::mt19937 rng(seed + 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                bool opaque = false;
                switch (y % 3) {
                    case 0: opaque = false; break;
                    case 1: opaque = x > w / 5 && x < w - w / 7; break;
                    default: opaque = rng() % 3 == 0; break;
                }
                mask.SetRawPixelChecked(x, y, opaque ? 0 : AllBits(f));
                if (!opaque) image.SetRawPixelChecked(x, y, 0);
            }
    }
};

/// Two passes of the reference: what SpriteBlt must give.
TRect Reference(TBitmap& dst, int dx, int dy, int dw, int dh, const TBitmap& mask, const TBitmap& image) {
    const TRect a = StretchBltReference(dst, dx, dy, dw, dh, mask, 0, 0, mask.Width(), mask.Height(), SRCAND);
    const TRect b = StretchBltReference(dst, dx, dy, dw, dh, image, 0, 0, image.Width(), image.Height(), SRCPAINT);
    TRect both;
    UnionRect(both, a, b);
    return both;
}

void ExpectSameAsReference(const TBitmap& mask, const TBitmap& image, int dx, int dy, int dw, int dh) {
    TBitmap dst = Noise(150, 110, mask.PixelFormat(), 3);
    TBitmap want(dst);
    EXPECT_EQ(SpriteBlt(dst, dx, dy, dw, dh, mask, image), Reference(want, dx, dy, dw, dh, mask, image));
    EXPECT_EQ(PixelsOf(dst), PixelsOf(want));
}

struct Geometry {
    const char* name;
    int dx, dy, dw, dh;
};

// For a 40 by 30 sprite on a 150 by 110 destination.
const Geometry kGeometries[] = {
    {"unscaled inside", 10, 12, 40, 30},
    {"clipped left and top", -13, -7, 40, 30},
    {"clipped right and bottom", 131, 95, 40, 30},
    {"mirrored x", 50, 12, -40, 30},
    {"mirrored y", 10, 42, 40, -30},
    {"mirrored both, clipped", 20, 20, -40, -30},
    {"clipped at the top only: whole rows", 10, -9, 40, 30},
    {"mirrored both, clipped at the bottom only: whole rows", 60, 120, -40, -30},
    {"enlarged 1.9", 3, 4, 76, 57},
    {"enlarged and mirrored x, clipped", 140, 2, -76, 57},
    {"enlarged 3.5, mirrored y (rows drawn three and four times)", 5, 108, 140, -105},
    {"reduced 0.7, mirrored x", 80, 20, -28, 21},
    {"reduced 0.1", 60, 50, 4, 3},
    {"reduced and mirrored y", 60, 50, 17, -11},
    {"reduced 0.2, mirrored both, clipped right", 154, 20, -8, -6},
    {"reduced to a quarter across, enlarged down, mirrored x", 30, 5, -10, 60},
    {"reduced 0.35 across, enlarged 3 down (rows repeated three times)", 10, 5, 14, 90},
    {"reduced 0.6 across, enlarged 4.5 down, mirrored both", 120, 100, -24, -99},
    {"one axis only", 5, 5, 40, 97},
    {"zero width", 10, 10, 0, 30},
    {"outside", 160, 10, 40, 30},
};

struct Pair {
    const char* name;
    bool indexed;
};

class SpriteBltTest : public ::testing::TestWithParam<PF> {};

TEST_P(SpriteBltTest, GivesTheReferencePixelsWithAndWithoutTheIndex) {
    for (const bool indexed : {true, false}) {
        Sprite s(40, 30, GetParam(), 11);
        // Not a kit mask: colours, not just black and white.
        TBitmap colours = Noise(40, 30, GetParam(), 12);
        TBitmap& mask = indexed ? s.mask : colours;
        ASSERT_EQ(IndexSpriteRuns(mask, s.image), indexed);
        for (const Geometry& g : kGeometries) {
            SCOPED_TRACE(std::string(g.name) + (indexed ? ", indexed" : ", general mask"));
            ExpectSameAsReference(mask, s.image, g.dx, g.dy, g.dw, g.dh);
        }
    }
}

TEST_P(SpriteBltTest, RowsOfFewShortRunsOfEveryLength) {
    // Row y: y % 5 runs (none to four), each 1 + y % 11 pixels long with a gap
    // of 1 + y % 3, so that runs and spans of every length up to 11 and 40
    // occur in rows that copy their runs and in rows that combine their span.
    constexpr int w = 48, h = 55;
    TBitmap mask(w, h, GetParam()), image = Noise(w, h, GetParam(), 21);
    for (int y = 0; y < h; ++y) {
        std::vector<bool> opaque(w, false);
        for (int r = 0, x = y % 4; r < y % 5; ++r, x += 1 + y % 11 + 1 + y % 3)
            for (int i = x; i < x + 1 + y % 11 && i < w; ++i) opaque[static_cast<std::size_t>(i)] = true;
        for (int x = 0; x < w; ++x) {
            mask.SetRawPixelChecked(x, y, opaque[static_cast<std::size_t>(x)] ? 0 : AllBits(GetParam()));
            if (!opaque[static_cast<std::size_t>(x)]) image.SetRawPixelChecked(x, y, 0);
        }
    }
    ASSERT_TRUE(IndexSpriteRuns(mask, image));
    for (const Geometry& g : kGeometries) {
        SCOPED_TRACE(g.name);
        ExpectSameAsReference(mask, image, g.dx, g.dy, g.dw * w / 40, g.dh * h / 30);
    }
}

TEST_P(SpriteBltTest, UnscaledRunsOfEveryLength) {
    // Even rows: one run of 2y + 1 pixels (up to the row's width); odd rows:
    // two runs of 1 to 61 pixels, so that the unscaled rows copy runs of every
    // length in every step of their moves, whole and clipped.
    constexpr int w = 140, h = 72;
    TBitmap mask(w, h, GetParam()), image = Noise(w, h, GetParam(), 31);
    for (int y = 0; y < h; ++y) {
        const int start = y * 3 % 17, length = y % 2 == 0 ? 2 * y + 1 : y * 5 % 61 + 1;
        for (int x = 0; x < w; ++x) {
            const int at = x - start;
            const bool opaque = y % 2 == 0 ? at >= 0 && at < length
                                           : at >= 0 && (at < length || (at >= length + 3 && at < 2 * length + 3));
            mask.SetRawPixelChecked(x, y, opaque ? 0 : AllBits(GetParam()));
            if (!opaque) image.SetRawPixelChecked(x, y, 0);
        }
    }
    ASSERT_TRUE(IndexSpriteRuns(mask, image));
    const Geometry geometries[] = {
        {"inside", 5, 5, w, h},
        {"mirrored x", 145, 5, -w, h},
        {"mirrored y", 5, 80, w, -h},
        {"clipped left", -9, 5, w, h},
        {"clipped right", 20, 5, w, h},
        {"clipped top", 5, -20, w, h},
        {"mirrored x, clipped left", 130, 5, -w, h},
    };
    for (const Geometry& g : geometries) {
        SCOPED_TRACE(g.name);
        ExpectSameAsReference(mask, image, g.dx, g.dy, g.dw, g.dh);
    }
}

TEST_P(SpriteBltTest, LongRunsWithRowsOfManyRunsBetween) {
    // Even rows: one run of about the row's width; odd rows: 3 to 6 runs of 1
    // to 9 pixels, so that the runs are long on the mean (the walks with
    // 16-pixel moves and masked stores take the sprite) and runs of every
    // short length come between long ones. Each geometry is drawn at 17
    // places across, so that the runs begin at every place in a 64-byte line.
    constexpr int w = 150, h = 64;
    TBitmap mask(w, h, GetParam()), image = Noise(w, h, GetParam(), 41);
    for (int y = 0; y < h; ++y) {
        std::vector<bool> opaque(w, false);
        if (y % 2 == 0) {
            for (int x = y % 7; x < w - y % 5; ++x) opaque[static_cast<std::size_t>(x)] = true;
        } else {
            for (int r = 0, x = y % 13; r < 3 + y % 4; ++r, x += 1 + (y * 7 + r) % 9 + 1 + (y + r) % 3 * 4)
                for (int i = x; i < x + 1 + (y * 7 + r) % 9 && i < w; ++i) opaque[static_cast<std::size_t>(i)] = true;
        }
        for (int x = 0; x < w; ++x) {
            mask.SetRawPixelChecked(x, y, opaque[static_cast<std::size_t>(x)] ? 0 : AllBits(GetParam()));
            if (!opaque[static_cast<std::size_t>(x)]) image.SetRawPixelChecked(x, y, 0);
        }
    }
    ASSERT_TRUE(IndexSpriteRuns(mask, image));
    const Geometry geometries[] = {
        {"inside", 3, 5, w, h},          {"mirrored x", 3 + w, 5, -w, h},
        {"mirrored y", 3, 5 + h, w, -h}, {"mirrored both", 3 + w, 5 + h, -w, -h},
        {"clipped left", -9, 5, w, h},   {"mirrored x, clipped right", 3 + w + 40, 5, -w, h},
        {"clipped top", 3, -20, w, h},
    };
    for (const Geometry& g : geometries) {
        for (int shift = 0; shift <= 16; ++shift) {
            SCOPED_TRACE(std::string(g.name) + ", " + std::to_string(shift) + " pixels further right");
            TBitmap dst = Noise(200, 80, GetParam(), 42), want(dst);
            EXPECT_EQ(SpriteBlt(dst, g.dx + shift, g.dy, g.dw, g.dh, mask, image),
                      Reference(want, g.dx + shift, g.dy, g.dw, g.dh, mask, image));
            ASSERT_EQ(PixelsOf(dst), PixelsOf(want));
        }
    }
}

TEST_P(SpriteBltTest, WideScaledRowsAcrossColumnChunks) {
    // Enlarged, and reduced to under a quarter (the walk of strong reductions);
    // the tall one is too large to stay in the caches, so its walk fetches
    // source rows ahead.
    for (const auto [width, height, dx, dw] :
         {std::array{300, 7, 1278, -1271}, std::array{300, 60, 1278, -1271}, std::array{2100, 7, 530, -520}}) {
        SCOPED_TRACE(std::to_string(width) + " by " + std::to_string(height));
        Sprite s(width, height, GetParam(), 5);
        ASSERT_TRUE(IndexSpriteRuns(s.mask, s.image));
        TBitmap dst = Noise(1300, 20, GetParam(), 6), want(dst);
        SpriteBlt(dst, dx, 1, dw, 17, s.mask, s.image);
        Reference(want, dx, 1, dw, 17, s.mask, s.image);
        EXPECT_EQ(PixelsOf(dst), PixelsOf(want));
    }
}

TEST_P(SpriteBltTest, NarrowSpritesEnlarged) {
    // Sources narrower than the 8 pixels a wide expansion loads, and just as
    // wide or one wider: each load must stay inside its row. Enlarged 1.5 to
    // 7 times, plain and mirrored.
    for (int w = 1; w <= 9; ++w) {
        Sprite s(w, 9, GetParam(), 40 + static_cast<unsigned>(w));
        ASSERT_TRUE(IndexSpriteRuns(s.mask, s.image));
        for (const int dw : {w * 3 / 2, 4 * w + 1, 7 * w, -5 * w}) {
            SCOPED_TRACE(std::to_string(w) + " wide drawn " + std::to_string(dw) + " wide");
            ExpectSameAsReference(s.mask, s.image, dw < 0 ? 70 : 3, 4, dw, 40);
        }
    }
}

TEST_P(SpriteBltTest, MildReductionsOfNarrowAndWideSources) {
    // Reduced to between a quarter and the whole width: sources too narrow
    // for a 16- or 32-pixel load of the 16-pixel tiles (read one by one), and
    // rows of many whole tiles sampling 16 to 32 columns each or more (at
    // 10/21, 16 positions sample 32 or 33 columns: one tile two loads, the
    // next one by one), at several alignments of the destination's 64-byte
    // lines, plain and mirrored.
    for (const int w : {12, 20, 31, 33, 300}) {
        Sprite s(w, 11, GetParam(), 70 + static_cast<unsigned>(w));
        ASSERT_TRUE(IndexSpriteRuns(s.mask, s.image));
        for (const int dw : {w * 9 / 10, w / 2 + 1, w * 10 / 21, -(w * 3 / 10 + 1)}) {
            for (int shift = 0; shift < 16; shift += 5) {
                SCOPED_TRACE(std::to_string(w) + " wide drawn " + std::to_string(dw) + " wide at " +
                             std::to_string(shift));
                ExpectSameAsReference(s.mask, s.image, (dw < 0 ? 148 : 1) - shift, 3, dw, 9);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SpriteBltTest, ::testing::Values(PF::pf32bit, PF::pf16bit),
                         [](const ::testing::TestParamInfo<PF>& p) {
                             return p.param == PF::pf32bit ? "32bit" : "16bit";
                         });

TEST(SpriteRunIndex, QualifiesOnlyKitPairs) {
    struct Case {
        const char* name;
        std::function<void(Sprite&)> change;
        bool qualifies;
    };
    const Case cases[] = {
        {"black and white mask, black image under white", [](Sprite&) {}, true},
        {"a grey mask pixel", [](Sprite& s) { s.mask.SetRawPixelChecked(3, 2, 0x808080); }, false},
        {"image not black under white", [](Sprite& s) { s.image.SetRawPixelChecked(0, 0, 1); }, false},
        {"image of another size", [](Sprite& s) { s.image.SetSize(41, 30); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite s(20, 9, PF::pf32bit, 2);
        c.change(s);
        EXPECT_EQ(IndexSpriteRuns(s.mask, s.image), c.qualifies);
    }
    Sprite s(20, 9, PF::pf32bit, 2);
    EXPECT_FALSE(IndexSpriteRuns(s.mask, s.mask));
}

// A write to either bitmap after indexing must end the fast path: each change
// here breaks what the index holds (which pixels are opaque, and the opaque
// pixels themselves), so copying runs from it would give wrong pixels.
TEST(SpriteRunIndex, AnyWriteToEitherBitmapDropsIt) {
    struct Case {
        const char* name;
        std::function<void(Sprite&)> write;
    };
    const Case cases[] = {
        {"image pixel under white", [](Sprite& s) { s.image.SetRawPixelChecked(1, 0, 0x123456); }},
        {"opaque image pixel recoloured", [](Sprite& s) { s.image.SetRawPixelChecked(20, 1, 0x654321); }},
        {"mask pixel made grey", [](Sprite& s) { s.mask.SetRawPixelChecked(10, 1, 0x00FF00); }},
        {"image through a write access",
         [](Sprite& s) {
             const TBitmap::TPixelWrite write = s.image.WritePixels();
             reinterpret_cast<std::uint32_t*>(write.Bits())[2] = 0xABCDEF;
         }},
        {"mask through a write access",
         [](Sprite& s) {
             const TBitmap::TPixelWrite write = s.mask.WritePixels();
             reinterpret_cast<std::uint32_t*>(write.Bits())[30] = 0x0F0F0F;
         }},
        {"image filled",
         [](Sprite& s) {
             s.image.Canvas().Brush.Color = clRed;
             s.image.Canvas().FillRect(Rect(0, 0, 5, 5));
         }},
        {"mask drawn on",
         [](Sprite& s) {
             TBitmap grey(4, 4, PF::pf32bit);
             grey.Canvas().Brush.Color = clGray;
             grey.Canvas().FillRect(Rect(0, 0, 4, 4));
             s.mask.Canvas().Draw(8, 3, grey);
         }},
        {"image loaded", [](Sprite& s) { s.image.LoadFromMemory(Noise(40, 30, PF::pf32bit, 9).SaveToPngMemory()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite s(40, 30, PF::pf32bit, 4);
        ASSERT_TRUE(IndexSpriteRuns(s.mask, s.image));
        c.write(s);
        ExpectSameAsReference(s.mask, s.image, 10, 12, 40, 30);
        ExpectSameAsReference(s.mask, s.image, 50, 12, -40, 30);
        ExpectSameAsReference(s.mask, s.image, 3, 4, 76, 57);
    }
}

// Bits() cannot be written through, and a write access gives its pointer
// only to a named object, not to a temporary that would close at once.
template <class B>
concept PointerFromTemporaryWrite = requires(B& b) {
    b.WritePixels().Bits();
};
static_assert(std::is_same_v<decltype(std::declval<TBitmap&>().Bits()), const std::byte*>);
static_assert(!PointerFromTemporaryWrite<TBitmap>);

// Pixels written through a write access are drawn by every later blit: while
// it is open, after it is closed, and when it was opened before the index was
// built. An opaque image pixel recoloured and a mask pixel made grey would
// both be missed by copying runs from the index.
TEST(SpriteRunIndex, WritesThroughAWriteAccessAreDrawn) {
    const auto writeTo = [](const TBitmap::TPixelWrite& image, const TBitmap::TPixelWrite& mask, std::uint32_t colour) {
        reinterpret_cast<std::uint32_t*>(image.Bits())[40 + 20] = colour;
        reinterpret_cast<std::uint32_t*>(mask.Bits())[40 + 21] = 0x808080;
    };
    {
        SCOPED_TRACE("opened after a blit");
        Sprite s(40, 30, PF::pf32bit, 4);
        ASSERT_TRUE(IndexSpriteRuns(s.mask, s.image));
        ExpectSameAsReference(s.mask, s.image, 10, 12, 40, 30);
        {
            const TBitmap::TPixelWrite image = s.image.WritePixels(), mask = s.mask.WritePixels();
            writeTo(image, mask, 0x123456);
            ExpectSameAsReference(s.mask, s.image, 10, 12, 40, 30);
            writeTo(image, mask, 0x654321);
            ExpectSameAsReference(s.mask, s.image, 50, 12, -40, 30);
        }
        ExpectSameAsReference(s.mask, s.image, 10, 12, 40, 30);
        ExpectSameAsReference(s.mask, s.image, 3, 4, 76, 57);
    }
    {
        SCOPED_TRACE("opened before the index was built");
        Sprite s(40, 30, PF::pf32bit, 4);
        const TBitmap::TPixelWrite image = s.image.WritePixels(), mask = s.mask.WritePixels();
        ASSERT_TRUE(IndexSpriteRuns(s.mask, s.image));
        ExpectSameAsReference(s.mask, s.image, 10, 12, 40, 30);
        writeTo(image, mask, 0x123456);
        ExpectSameAsReference(s.mask, s.image, 10, 12, 40, 30);
        ExpectSameAsReference(s.mask, s.image, 3, 4, 76, 57);
    }
}

TEST(SpriteRunIndex, PairOnlyInItsOwnRoles) {
    Sprite s(40, 30, PF::pf32bit, 8);
    ASSERT_TRUE(IndexSpriteRuns(s.mask, s.image));
    // Image as the mask and mask as the image.
    ExpectSameAsReference(s.image, s.mask, 10, 12, 40, 30);
    // The mask with an image it was not indexed with.
    const TBitmap other = Noise(40, 30, PF::pf32bit, 10);
    ExpectSameAsReference(s.mask, other, 10, 12, 40, 30);
    // A copy of an indexed bitmap has no index of its own.
    const TBitmap maskCopy(s.mask);
    TBitmap imageCopy(s.image);
    imageCopy.SetRawPixelChecked(0, 0, 0x777777);
    ExpectSameAsReference(maskCopy, imageCopy, 10, 12, 40, 30);
}

TEST(SpriteBlt, MismatchedPairsAndSelfDrawingTakeTwoPasses) {
    const TBitmap mask = Noise(20, 10, PF::pf32bit, 1);
    ExpectSameAsReference(mask, Noise(25, 12, PF::pf32bit, 2), 5, 6, 30, 20);
    ExpectSameAsReference(mask, Noise(20, 10, PF::pf16bit, 2), 5, 6, 20, 10);

    TBitmap dst = Noise(30, 20, PF::pf32bit, 3), want(dst);
    const TBitmap image = Noise(30, 20, PF::pf32bit, 4);
    SpriteBlt(dst, 2, 3, 30, 20, dst, image);
    Reference(want, 2, 3, 30, 20, want, image);
    EXPECT_EQ(PixelsOf(dst), PixelsOf(want));
}

TEST(SpriteBlt, WalksAreTheCpusBestUnlessOthersAreForced) {
    Sprite sprite(8, 6, PF::pf32bit, 1);
    TBitmap dst(8, 6, PF::pf32bit);
    SpriteBlt(dst, 0, 0, 8, 6, sprite.mask, sprite.image);  // the walks are chosen at the first blit
    const std::vector<std::string> available = SpriteWalksAvailable();
    ASSERT_FALSE(available.empty());
    EXPECT_EQ(available.front(), "portable");
    const char* baseline = std::getenv("ZYN_RASTER_BASELINE");
    const char* isa = std::getenv("ZYN_RASTER_ISA");
    if (baseline != nullptr && std::string(baseline) == "1")
        EXPECT_STREQ(SpriteWalks(), "portable");
    else if (isa != nullptr && std::find(available.begin(), available.end(), isa) != available.end())
        EXPECT_STREQ(SpriteWalks(), isa);
    else
        EXPECT_EQ(SpriteWalks(), available.back());
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_EQ(std::find(available.begin(), available.end(), "avx2") != available.end(),
              __builtin_cpu_supports("avx2") != 0);
#endif
    // Each set can be chosen; one the machine lacks is refused without a change.
    const std::string before = SpriteWalks();
    for (const std::string& name : available) {
        EXPECT_TRUE(UseSpriteWalks(name));
        EXPECT_EQ(SpriteWalks(), name);
    }
    EXPECT_FALSE(UseSpriteWalks("mmx"));
    EXPECT_EQ(SpriteWalks(), available.back());
    EXPECT_TRUE(UseSpriteWalks(before));
}

}  // namespace
