// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The frame-loop invariant: after every frame the visible picture equals the
// full recomposite of the stage. Chosen scenes, then random ones.
#include "KitSupport.h"

#include "desk/Testing.h"

#include <array>
#include <cmath>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace kittest {
namespace {

using desk::TPoint;
using zyn::TZynSprite;

// Plays sprite scenes on a stage without a screen and compares the picture with a full recomposite
// after each frame. The fixture loads sprites S1, S2 and so on and steps the frames; a table of
// chosen scenes drives it through function pointers, and a seeded generator drives it with random
// acts. Spr and Stage are made public because the scene functions are not members. The path
// functions of the random scenes get no fixture either, so they share two arrays at namespace
// scope.
class SceneFixture : public KitTest {
public:
    using KitTest::Spr;
    using KitTest::Stage;

    void LoadSprites(int width, int height, const std::vector<int>& sizes) {
        TFormData data;
        data.Stage(width, height);
        for (std::size_t i = 0; i < sizes.size(); ++i)
            data.Sprite("S" + std::to_string(i + 1), Figure(sizes[i], sizes[i]));
        Load(data);
        // The first idle pass builds the stage's buffers and collects the sprites, so a scene can
        // use list positions at once.
        host.Idle();
    }
    /// Frames until `seconds` have passed, each checked against the recomposite.
    void RunChecked(int frames, double step) {
        for (int f = 0; f < frames; ++f) {
            Frame(step);
            // The message is evaluated only when the check fails, so Errors()[0] is not read from
            // an empty list. A failure leaves this helper, not the scene that called it.
            ASSERT_TRUE(host.Errors().empty()) << host.Errors()[0];
            ASSERT_TRUE(MatchesRecomposite(Stage())) << "frame " << f;
        }
    }
    /// Hides a sprite and runs two checked frames: the sprite has left the
    /// stage and the picture has changed. (The recomposite leaves out what is
    /// not on the stage, so a hide that did nothing would still match it.)
    void HideChecked(std::string_view name) {
        // Taken before Hide, as the frames below change the stage's picture.
        const desk::TBitmap before(*Stage().Picture().Bitmap());
        Spr(name).Hide();
        RunChecked(2, 0.02);
        EXPECT_FALSE(Spr(name).SprOnStage) << name << " is still on the stage";
        EXPECT_FALSE(SamePixels(*Stage().Picture().Bitmap(), before)) << "hiding " << name << " changed nothing";
    }
};

/// A chosen scene: the stage's size, the sprites' sizes (S1, S2, ...), and
/// what happens, with checked frames between the steps.
struct Scene {
    const char* name;
    int width, height;
    std::vector<int> sizes;
    // A plain pointer, so a scene's lambda can capture nothing and reaches the sprites through the
    // fixture.
    void (*play)(SceneFixture&);
};

// GoogleTest finds this overload by the argument's namespace and prints the name; without it, it
// would dump the struct's bytes.
void PrintTo(const Scene& scene, std::ostream* os) { *os << scene.name; }

const Scene kScenes[] = {
    {"CrossingMovesOverlapAndSeparate",
     160,
     120,
     {24, 32, 16},
     [](SceneFixture& t) {
         // S1 and S2 both reach (80, 60), where S3 stands, after 1 of their 2 seconds, so all
         // three overlap there. 120 frames of 0.02 make 2.4 seconds, which takes in the end of
         // both moves.
         t.Spr("S1").MoveLinear({-20, 60}, {180, 60}, 2);
         t.Spr("S2").MoveLinear({180, 50}, {-20, 70}, 2);
         t.Spr("S3").ShowAt({80, 60});
         t.RunChecked(120, 0.02);
     }},
    {"SwappingSpritesThatDoNotMove",
     100,
     100,
     {32, 32, 32},
     [](SceneFixture& t) {
         t.Spr("S1").ShowAt({40, 40});
         t.Spr("S2").ShowAt({52, 46});
         t.Spr("S3").ShowAt({46, 56});
         t.RunChecked(2, 0.02);
         // The numbers are list positions, not names. From S1,S2,S3 the swaps give S2,S1,S3, then
         // S3,S1,S2, then S3,S2,S1, and the last one restores the first order.
         for (const auto& [a, b] : {std::pair{1, 2}, std::pair{1, 3}, std::pair{2, 3}, std::pair{3, 1}}) {
             t.Stage().SwapSprites(static_cast<desk::Word>(a), static_cast<desk::Word>(b));
             t.RunChecked(2, 0.02);
         }
     }},
    {"RemovingASpriteUnderAnUnchangedOne",
     100,
     100,
     {32, 32},
     [](SceneFixture& t) {
         t.Spr("S1").ShowAt({40, 40});
         t.Spr("S2").ShowAt({50, 50});
         t.RunChecked(2, 0.02);
         t.HideChecked("S1");
         // No frame runs between this and the next Hide, so S1 comes back in the same frame in
         // which S2 leaves.
         t.Spr("S1").ShowAt({44, 44});
         t.HideChecked("S2");
     }},
    {"MirroredSpritesMovingByAFewPixels",
     120,
     100,
     {32, 24},
     [](SceneFixture& t) {
         t.Spr("S1").SetSprScaleX(-1.0);
         t.Spr("S2").SetSprScale(-1.5);
         // 100 pixels in 1 second is 2 pixels a frame; S2 below makes 80, or 1.6 a frame. Old and
         // new places overlap almost wholly.
         t.Spr("S1").MoveLinear({10, 50}, {110, 50}, 1);
         t.Spr("S2").MoveLinear({60, 10}, {60, 90}, 1);
         t.RunChecked(60, 0.02);
     }},
    {"SpritesClippedAtEveryEdge",
     80,
     60,
     {40, 24},
     [](SceneFixture& t) {
         // Doubled, S1 is 80 pixels wide, as wide as the stage, and half-way through its move it
         // stands at the stage's centre, (40, 30).
         t.Spr("S1").SetSprScale(2.0);
         t.Spr("S1").MoveLinear({-40, -30}, {120, 90}, 1);
         t.Spr("S2").SetSprScaleY(-1.0);
         t.Spr("S2").MoveLinear({90, -10}, {-10, 70}, 1);
         t.RunChecked(60, 0.02);
     }},
    {"ScaleThroughZeroAndNegative",
     100,
     100,
     {32},
     [](SceneFixture& t) {
         t.Spr("S1").ShowAt({50, 50});
         // Zero is entered from 0.5 and from 2.0 and left towards -0.5 and 1.0, so the sprite must
         // vanish and return on either side of it.
         for (const double scale : {1.0, 0.5, 0.0, -0.5, -1.0, 2.0, 0.0, 1.0}) {
             t.Spr("S1").SetSprScale(scale);
             t.RunChecked(2, 0.02);
         }
     }},
};

class SceneTest : public SceneFixture, public ::testing::WithParamInterface<Scene> {};

TEST_P(SceneTest, EveryFrameEqualsTheRecomposite) {
    const Scene& scene = GetParam();
    LoadSprites(scene.width, scene.height, scene.sizes);
    scene.play(*this);
}

// GoogleTest wants test names that are unique and made of letters, digits and underscores; a new
// scene's name has to keep to that.
INSTANTIATE_TEST_SUITE_P(Chosen, SceneTest, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& c) { return std::string(c.param.name); });

// --- random scenes

constexpr int kSprites = 7;
// Set anew by each random test and indexed by the number in the sprite's name less one, whatever
// its place in the drawing order. An entry becomes null when its sprite is freed.
std::array<TZynSprite*, kSprites> sceneSprites{};
std::array<std::array<double, 4>, kSprites> pathParams{};  // centre x, centre y, radius, turns a second

// A path function is given only the time, so the template argument tells it which sprite it moves.
template <int N>
TPoint ScenePath(double T) {
    const auto& p = pathParams[N];
    // Times are in days, turned into seconds here. With 2 turns a second, 0.25 seconds after the
    // start gives an angle of pi: half a turn, left of the centre by the radius.
    const double a = desk::DaysToSeconds(T - sceneSprites[N]->SprStartTime) * p[3] * 2 * std::numbers::pi;
    // Only wide circles do this. It changes the sprite's geometry from inside its own path
    // callback, and replaces an X scale that another act may have set.
    if (p[2] > 40) sceneSprites[N]->SetSprScaleX(std::cos(a) < 0 ? -1.0 : 1.0);  // mirrored on one half
    return desk::Point(std::lround(p[0] + p[2] * std::cos(a)), std::lround(p[1] + p[2] * std::sin(a)));
}

template <std::size_t... I>
constexpr std::array<zyn::TSprPathFunc, sizeof...(I)> MakePaths(std::index_sequence<I...>) {
    // Expands to ScenePath<0> up to ScenePath<6>. The table lets a sprite number known only at run
    // time choose among functions fixed at compile time.
    return {ScenePath<static_cast<int>(I)>...};
}
constexpr auto kScenePaths = MakePaths(std::make_index_sequence<kSprites>{});

/// A seed and the display's pixel format.
using SceneParam = std::tuple<unsigned, desk::TPixelFormat>;

class RandomSceneTest : public SceneFixture, public ::testing::WithParamInterface<SceneParam> {
protected:
    // The display format outlives the test, so it goes back to 32 bits for the tests that follow,
    // also after a fatal failure.
    void TearDown() override { desk::SetDisplayFormat(desk::TPixelFormat::pf32bit); }
    // A seed repeats a scene only with the same compiler and standard library: the distribution's
    // algorithm and the order in which arguments are evaluated are theirs to choose.
    std::mt19937 rng;
    bool destroyed_ = false;  // one sprite of each scene is freed while listed
    // Both ends are included, and lo must not exceed hi.
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    // On the 160 x 120 stage this reaches 30 pixels beyond each edge, so sprites are also clipped
    // or wholly outside.
    TPoint AnyPoint() { return desk::Point(Uniform(-30, 190), Uniform(-30, 150)); }
    double AnyScale() {
        static constexpr double scales[] = {1.0, 1.0, 0.5, 2.0, 0.0, -1.0, -0.5, 1.5, -2.0, 0.25};
        // The bounds are the first and last index of the ten scales; a longer list needs a new
        // upper bound. 1.0 stands twice, for two draws in ten.
        return scales[Uniform(0, 9)];
    }

    /// One random change, as a program or the user would make it between frames.
    void Act(int frame) {
        const int n = Stage().BgrSpriteCount;
        // The list can still be empty before the first frame has collected the sprites, and
        // Uniform(1, 0) would have no valid range.
        if (n == 0) return;
        TZynSprite& s = *Stage().BgrSprites[Uniform(1, n)];
        // Swaps change a sprite's list position, so its array index comes from its name: S3 gives
        // 2.
        const int index = std::stoi(s.Name.substr(1)) - 1;
        // Twenty equal draws; four of them lead to ShowAt, so that sprites keep coming back after
        // Hide.
        switch (Uniform(0, 19)) {
            case 0:
            case 17:
            case 18:
            case 19: s.ShowAt(AnyPoint()); break;
            case 1: s.MoveLinear(AnyPoint(), AnyPoint(), Uniform(0, 30) / 10.0); break;
            case 2:
                // The parameters are stored before the path starts, as ScenePath reads them on
                // each call. The radius runs from 5 to 60, the speed from 0.1 to 2.0 turns a
                // second.
                pathParams[static_cast<std::size_t>(index)] = {double(Uniform(20, 140)), double(Uniform(20, 100)),
                                                               double(Uniform(5, 60)), Uniform(1, 20) / 10.0};
                s.SprPathFunc = kScenePaths[static_cast<std::size_t>(index)];
                s.StartTimed(Uniform(0, 1) ? -1.0 : Uniform(5, 30) / 10.0);
                break;
            case 3: s.SetSprScaleX(AnyScale()); break;
            case 4: s.SetSprScaleY(AnyScale()); break;
            case 5: s.SetSprScale(AnyScale()); break;
            case 6: s.Hide(); break;
            case 7: s.PlaceAt(AnyPoint()); break;
            case 8: s.StopMotion(); break;
            case 9: s.SprHideAfter = !s.SprHideAfter; break;
            case 10:
                // Both positions may be the same, which must change nothing.
                Stage().SwapSprites(static_cast<desk::Word>(Uniform(1, n)), static_cast<desk::Word>(Uniform(1, n)));
                break;
            case 11: Stage().BringToTop(static_cast<desk::Word>(Uniform(1, n))); break;
            // Sprites are 6 to 40 pixels wide, so the reference point can fall outside the picture
            // on either side.
            case 12: s.SetSprRefX(static_cast<desk::Integer>(Uniform(-4, 40))); break;
            case 13: s.SetSprRefY(static_cast<desk::Integer>(Uniform(-4, 40))); break;
            case 14: s.SetSprTrColor(s.SprTrColor); break;  // rebuild, possibly while on the stage
            case 15: {
                // A drag: press on the sprite's position, a move or two, release.
                s.SprDragable = true;
                // The drag takes two frames of its own, so the picture is checked here and not
                // only by the caller's loop.
                host.MouseDown(Stage(), desk::TMouseButton::mbLeft, s.SprPos->x, s.SprPos->y);
                Frame(0.01);
                ASSERT_TRUE(MatchesRecomposite(Stage())) << "during a drag, frame " << frame;
                const TPoint to = AnyPoint();
                host.MouseMove(Stage(), to.x, to.y);
                Frame(0.01);
                ASSERT_TRUE(MatchesRecomposite(Stage())) << "during a drag, frame " << frame;
                host.MouseUp(Stage(), desk::TMouseButton::mbLeft, to.x, to.y);
                break;
            }
            case 16:
                // Waits for the second half of the 400 frames and happens once, so a scene is
                // tested both with the full list and with one sprite gone.
                if (frame > 200 && !destroyed_) {
                    destroyed_ = true;
                    sceneSprites[static_cast<std::size_t>(index)] = nullptr;
                    // Deletes the sprite at the end of this block; s must not be used after it.
                    std::unique_ptr<TZynSprite> gone(&s);  // a sprite freed while listed
                }
                break;
            default: break;
        }
    }
};

TEST_P(RandomSceneTest, EveryFrameEqualsTheRecomposite) {
    const unsigned seed = std::get<0>(GetParam());
    // Comes before the first Uniform call, since the sprites' sizes are drawn from the same
    // sequence.
    rng.seed(seed);
    // Set before Load, because loading already builds the sprites' pictures.
    desk::SetDisplayFormat(std::get<1>(GetParam()));
    TFormData data;
    data.Stage(160, 120);
    for (int i = 0; i < kSprites; ++i) {
        const int size = Uniform(6, 40);
        const desk::TColor tr = Uniform(0, 1) ? desk::clBlack : desk::clWhite;
        data.Sprite("S" + std::to_string(i + 1), Figure(size, size + Uniform(-4, 4), tr), Int(tr));
    }
    Load(data);
    for (int i = 0; i < kSprites; ++i) {
        sceneSprites[static_cast<std::size_t>(i)] = &Spr("S" + std::to_string(i + 1));
        sceneSprites[static_cast<std::size_t>(i)]->ShowAt(AnyPoint());
    }
    constexpr int kFrames = 400;
    for (int f = 0; f < kFrames; ++f) {
        for (int k = Uniform(0, 2); k > 0; --k) {
            Act(f);
            // A failed ASSERT in Act returns only from Act, so the test has to stop itself here.
            if (HasFatalFailure()) return;
        }
        // Steps run from 0 to 0.20 seconds; with 0 a frame runs although no time has passed.
        Frame(Uniform(0, 20) / 100.0);
        ASSERT_TRUE(host.Errors().empty()) << "seed " << seed << " frame " << f << ": " << host.Errors()[0];
        ASSERT_TRUE(MatchesRecomposite(Stage())) << "seed " << seed << " frame " << f;
    }
}

// Range leaves out its end: seeds 1 to 8, each in two formats, make 16 scenes.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomSceneTest,
                         ::testing::Combine(::testing::Range(1u, 9u), ::testing::Values(desk::TPixelFormat::pf32bit,
                                                                                        desk::TPixelFormat::pf16bit)),
                         [](const ::testing::TestParamInfo<SceneParam>& c) {
                             return "Seed" + std::to_string(std::get<0>(c.param)) +
                                    (std::get<1>(c.param) == desk::TPixelFormat::pf16bit ? "Bits16" : "Bits32");
                         });

}  // namespace
}  // namespace kittest
