// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Frames on the headless host: ORBIX3 at three moments of its scene, the same
// frames recomposited over the whole stage, the floor of the bytes a frame
// must touch (a memcpy of the rectangles it erases and presents, and for each
// blit the layout floor of the runs it writes), an average over one orbit
// (with the floor for each run copy, and of its erase and present copies
// alone, and of their floor), and frame cost against the number of colliding
// sprites. Every frame benchmark counts the heap allocations of its frames.
#include "BenchSupport.h"
#include "orbix3_pictures.h"

#include "zyn/ZynSpBg.h"
#include "zyn/ZynSprt.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zynbench {

namespace {

using desk::TRect;

constexpr double kDay = desk::kSecondsPerDay;

// ---------------------------------------------------------------------------
// What one frame touches

/// The rectangles a frame copies: restored in the work buffer (erase), drawn
/// into it (blit) and copied to the visible picture (present), clipped to
/// the stage; and the runs its blits write (where the sampled mask is black),
/// their sources packed one blit after the other.
struct TFrameAreas {
    std::vector<TRect> erase, blit, present;
    std::vector<TRun> blitRuns;
    /// What the stage was handed, unclipped: the rectangles its sprites
    /// erased and the pairs they presented.
    std::vector<TRect> erased;
    std::vector<desk::TSprRectPair> presented;
    [[nodiscard]] long long Pixels() const {
        long long n = 0;
        for (const auto* list : {&erase, &blit, &present})
            for (const TRect& r : *list) n += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
        return n;
    }
    [[nodiscard]] long long OpaquePixels() const { return RunPixels(blitRuns); }
};

TRect Clipped(const TRect& r, int w, int h) {
    TRect out;
    desk::IntersectRect(out, desk::NormalisedRect(r),
                        TRect{0, 0, static_cast<desk::Integer>(w), static_cast<desk::Integer>(h)});
    return out;
}

void Add(std::vector<TRect>& list, const TRect& r, int w, int h) {
    const TRect c = Clipped(r, w, h);
    if (!desk::IsRectEmpty(c)) list.push_back(c);
}

/// Runs one frame through the host and notes what it touched.
TFrameAreas ObservedFrame(desk::THeadlessHost& host, zyn::TZynSpriteBgr& stage) {
    TFrameAreas a;
    const int w = stage.BgrWorkBitmap->Width(), h = stage.BgrWorkBitmap->Height();
    for (int i = 1; i <= stage.BgrSpriteCount; ++i)
        if (const zyn::TZynSprite* s = stage.BgrSprites[i]; s && s->SprDrawn) {
            Add(a.erase, s->SprDrawRect, w, h);
            a.erased.push_back(s->SprDrawRect);
        }
    host.Idle();
    for (int i = 1; i <= stage.BgrSpriteCount; ++i) {
        const zyn::TZynSprite* s = stage.BgrSprites[i];
        if (!s) continue;
        if (s->SprDrawn) {
            Add(a.blit, s->SprDrawRect, w, h);
            AppendSpriteRuns(a.blitRuns, *s->SprMask, s->SprDrawRect, w, h,
                             static_cast<std::uint32_t>(a.OpaquePixels()));
        }
        const desk::TSprRectPair p = s->GetRects();
        a.presented.push_back(p);
        TRect overlap, both;
        if (desk::IntersectRect(overlap, p.OldRect, p.NewRect)) {
            desk::UnionRect(both, p.OldRect, p.NewRect);
            Add(a.present, both, w, h);
        } else {
            Add(a.present, p.OldRect, w, h);
            Add(a.present, p.NewRect, w, h);
        }
    }
    return a;
}

/// The floor of a frame's copies, between buffers of the stage's size at the
/// surfaces' alignment: a memcpy of every row of every rectangle erased and
/// presented, and the runs of its blits copied from a packed source.
class TFloor {
public:
    TFloor(int w, int h, long long packed, TRunCopy how)
        : stride_(static_cast<std::size_t>(w) * 4),
          how_(how),
          from_(stride_ * static_cast<std::size_t>(h), TFloorBuffer::TRole::Target),
          to_(stride_ * static_cast<std::size_t>(h), TFloorBuffer::TRole::Target),
          packed_(static_cast<std::size_t>(packed) * 4 + 64, TFloorBuffer::TRole::Source) {
        const desk::TBitmap noise = Noise(w, h, 1);
        std::memcpy(from_.Data(), noise.Bits(), from_.Size());
        for (std::size_t i = 0; i + 4 <= packed_.Size(); i += 4) std::memcpy(packed_.Data() + i, &i, 4);
    }
    void Copy(const TFrameAreas& a) {
        Copy(a.erase);
        CopyRuns(how_, to_.As<std::uint32_t>(), packed_.As<const std::uint32_t>(), a.blitRuns);
        Copy(a.present);
    }
    /// The rectangles alone, without the blits.
    void CopyRects(const TFrameAreas& a) {
        Copy(a.erase);
        Copy(a.present);
    }

private:
    void Copy(const std::vector<TRect>& rects) {
        for (const TRect& r : rects) {
            const auto bytes = static_cast<std::size_t>(r.right - r.left) * 4;
            for (int y = r.top; y < r.bottom; ++y) {
                const std::size_t at = static_cast<std::size_t>(y) * stride_ + static_cast<std::size_t>(r.left) * 4;
                std::memcpy(to_.Data() + at, from_.Data() + at, bytes);
            }
        }
    }
    std::size_t stride_;
    TRunCopy how_;
    TFloorBuffer from_, to_, packed_;
};

/// The most pixels any of the frames blits.
long long MostBlitted(std::span<const TFrameAreas> frames) {
    long long most = 0;
    for (const TFrameAreas& f : frames) most = std::max(most, f.OpaquePixels());
    return most;
}

/// The run copy of the moments' floors: the widest this processor has.
TRunCopy WidestRunCopy() {
    TRunCopy widest = TRunCopy::Memcpy;
    for (const TRunCopy how : {TRunCopy::Avx2, TRunCopy::Avx512})
        if (Runs(how)) widest = how;
    return widest;
}

/// The same frame without the incremental bookkeeping: the whole stage
/// restored, the collision pass, every sprite advanced and drawn, the whole
/// stage presented.
void RecompositeFrame(desk::THeadlessHost& host, zyn::TZynSpriteBgr& stage) {
    const TRect whole{0, 0, static_cast<desk::Integer>(stage.BgrWorkBitmap->Width()),
                      static_cast<desk::Integer>(stage.BgrWorkBitmap->Height())};
    stage.EraseRect(whole);
    const double t = host.Now();
    stage.CollisionPass(t);
    stage.AdvanceAll(t);
    stage.PresentRects({whole, {}});
}

// ---------------------------------------------------------------------------
// ORBIX3 at moments of its scene

enum class TMoment { Calm, Contact, Supernova };

/// ORBIX3 brought to a moment; frames then swing between it and 1/100 s later.
std::unique_ptr<TOrbix3> AtMoment(TMoment m) {
    auto scene = std::make_unique<TOrbix3>();
    constexpr double step = 0.05;
    switch (m) {
        case TMoment::Calm:
            // Earth on the left of its circle at scale 1, comet on the upper left.
            scene->RunUntil(15.0, step);
            break;
        case TMoment::Contact: {
            // The first contact of comet and Earth, then a little into it.
            while (!Untdemo3::Touching && scene->Elapsed() < 120) scene->RunUntil(scene->Elapsed() + step, step);
            scene->RunUntil(scene->Elapsed() + 0.3, step);
            break;
        }
        case TMoment::Supernova: {
            scene->RunUntil(2.0, step);
            scene->host.Click(*scene->Form().Button1);
            while (!Untdemo3::Exploded && scene->Elapsed() < 30) scene->RunUntil(scene->Elapsed() + step, step);
            const zyn::TZynSprite& nova = *scene->Form().ZynSprite6;
            // Full growth: just before the supernova vanishes at 17 seconds.
            while ((scene->host.Now() - nova.SprStartTime) * kDay < 16.8)
                scene->RunUntil(scene->Elapsed() + step, step);
            break;
        }
    }
    scene->host.ClearRecords();
    return scene;
}

const char* MomentName(TMoment m) {
    switch (m) {
        case TMoment::Calm: return "calm";
        case TMoment::Contact: return "contact";
        case TMoment::Supernova: return "supernova";
    }
    return "";
}

/// The two frames a moment swings between, as observed.
std::array<TFrameAreas, 2> AreasAt(TMoment m) {
    auto scene = AtMoment(m);
    std::array<TFrameAreas, 2> areas;
    scene->host.AdvanceSeconds(0.01);
    areas[0] = ObservedFrame(scene->host, scene->Stage());
    scene->host.AdvanceSeconds(-0.01);
    areas[1] = ObservedFrame(scene->host, scene->Stage());
    return areas;
}

void SetFrameCounters(benchmark::State& state, std::uint64_t allocations, long long pixels) {
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    if (pixels > 0) state.counters["touched_px"] = static_cast<double>(pixels);
}

void RunMoment(benchmark::State& state, TMoment m, bool recomposite) {
    auto scene = AtMoment(m);
    desk::THeadlessHost& host = scene->host;
    zyn::TZynSpriteBgr& stage = scene->Stage();
    double swing = 0.01;
    const std::uint64_t before = AllocationCount();
    for (auto _ : state) {
        host.AdvanceSeconds(swing);
        swing = -swing;
        if (recomposite)
            RecompositeFrame(host, stage);
        else
            host.Idle();
    }
    const std::uint64_t allocations = AllocationCount() - before;
    const auto areas = AreasAt(m);
    SetFrameCounters(state, allocations, recomposite ? 0 : (areas[0].Pixels() + areas[1].Pixels()) / 2);
    state.counters["sprites_drawn"] = static_cast<double>(areas[0].blit.size());
}

void RunMomentFloor(benchmark::State& state, TMoment m) {
    const auto areas = AreasAt(m);
    TFloor floor(400, 400, MostBlitted(areas), WidestRunCopy());
    std::size_t k = 0;
    for (auto _ : state) {
        floor.Copy(areas[k]);
        k ^= 1;
        benchmark::ClobberMemory();
    }
    state.counters["touched_px"] = static_cast<double>(areas[0].Pixels() + areas[1].Pixels()) / 2;
    state.counters["blit_opaque_px"] = static_cast<double>(areas[0].OpaquePixels() + areas[1].OpaquePixels()) / 2;
}

// ---------------------------------------------------------------------------
// One orbit

constexpr double kOrbitStep = 0.1;  // seconds of clock time per frame
constexpr int kOrbitFrames = 600;   // one minute: one turn of comet and Earth

void RunOrbit(benchmark::State& state, bool recomposite) {
    TOrbix3 scene;
    const auto orbit = [&] {
        for (int i = 0; i < kOrbitFrames; ++i) {
            scene.host.AdvanceSeconds(kOrbitStep);
            if (recomposite)
                RecompositeFrame(scene.host, scene.Stage());
            else
                scene.host.Idle();
        }
    };
    orbit();  // steady state: the host's record of beeps has grown to its size
    scene.host.ClearRecords();
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = AllocationCount();
        orbit();
        allocations += AllocationCount() - before;
        state.PauseTiming();
        scene.host.ClearRecords();  // the host's record of beeps
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kOrbitFrames);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * kOrbitFrames);
}

/// The frames of one orbit, as observed (once per process).
const std::vector<TFrameAreas>& OrbitFrames() {
    static const std::vector<TFrameAreas> frames = [] {
        std::vector<TFrameAreas> list;
        TOrbix3 scene;
        for (int i = 0; i < kOrbitFrames; ++i) {
            scene.host.AdvanceSeconds(kOrbitStep);
            list.push_back(ObservedFrame(scene.host, scene.Stage()));
        }
        return list;
    }();
    return frames;
}

/// The floor averaged over the same orbit, its runs copied `how`; with
/// `rectsOnly`, the floor of its erase and present copies alone.
void RunOrbitFloor(benchmark::State& state, bool rectsOnly, TRunCopy how) {
    const std::vector<TFrameAreas>& frames = OrbitFrames();
    TFloor floor(400, 400, MostBlitted(frames), how);
    long long pixels = 0, opaque = 0, erased = 0, presented = 0;
    const auto area = [](const std::vector<TRect>& list) {
        long long n = 0;
        for (const TRect& r : list) n += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
        return n;
    };
    for (const TFrameAreas& f : frames) {
        pixels += f.Pixels();
        opaque += f.OpaquePixels();
        erased += area(f.erase);
        presented += area(f.present);
    }
    for (auto _ : state) {
        for (const TFrameAreas& f : frames) {
            if (rectsOnly)
                floor.CopyRects(f);
            else
                floor.Copy(f);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kOrbitFrames);
    state.counters["touched_px"] = static_cast<double>(pixels) / kOrbitFrames;
    state.counters["blit_opaque_px"] = static_cast<double>(opaque) / kOrbitFrames;
    state.counters["erase_px"] = static_cast<double>(erased) / kOrbitFrames;
    state.counters["present_px"] = static_cast<double>(presented) / kOrbitFrames;
}

/// The kit's own erase and present copies of the same orbit, without the
/// blits, the motion and the collision pass: the stage's EraseRect and
/// PresentRects handed the rectangles the frames handed them.
void RunOrbitCopies(benchmark::State& state) {
    const std::vector<TFrameAreas>& frames = OrbitFrames();
    TOrbix3 scene;
    zyn::TZynSpriteBgr& stage = scene.Stage();
    const auto orbit = [&] {
        for (const TFrameAreas& f : frames) {
            for (const TRect& r : f.erased) stage.EraseRect(r);
            for (const desk::TSprRectPair& p : f.presented) stage.PresentRects(p);
        }
    };
    orbit();  // steady state, as for the kit's orbit
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = AllocationCount();
        orbit();
        allocations += AllocationCount() - before;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kOrbitFrames);
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / (static_cast<double>(state.iterations()) * kOrbitFrames);
}

// ---------------------------------------------------------------------------
// Scaling: N colliding sprites on the star field

void NoCollisionWork(zyn::TZynSprite*, double) {}

/// A stage with N suns, all colliding, each on its own straight move across
/// the stage (a minute long), so that some pairs overlap and most do not.
class TCrowd {
public:
    explicit TCrowd(int n) {
        host.RecordRepaints = false;
        form_ = std::make_unique<desk::TForm>(nullptr);
        form_->SetBounds(0, 0, 400 + desk::TForm::FrameWidth, 400 + desk::TForm::FrameHeight);
        // The form owns and frees its components, as one read from form data.
        stage_ = new zyn::TZynSpriteBgr(form_.get());
        stage_->SetParent(form_.get());
        stage_->Picture().LoadFromMemory(orbix3_pictures_stars);
        const desk::TBitmap sun = Decode(orbix3_pictures_sun);
        unsigned seed = 12345;
        const auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 8) % 400);
        };
        for (int i = 0; i < n; ++i) {
            auto* sprite = new zyn::TZynSprite(form_.get());
            sprite->SetParent(form_.get());
            sprite->SetSprSpriteBitmap(sun);
            sprite->SetSprTrColor(desk::clBlack);
            sprite->SprColliding = true;
            sprite->SprOnCollision = NoCollisionWork;
            const int x0 = next(), y0 = next(), x1 = next(), y1 = next();
            sprite->MoveLinear(desk::Point(x0, y0), desk::Point(x1, y1), 60.0);
        }
        host.Idle();  // buffers built, sprites collected
        host.Idle();
    }
    [[nodiscard]] zyn::TZynSpriteBgr& Stage() const { return *stage_; }
    /// Pixels drawn in the last frame.
    [[nodiscard]] long long DrawnPixels() const {
        long long n = 0;
        for (int i = 1; i <= stage_->BgrSpriteCount; ++i) {
            const TRect r = Clipped(stage_->BgrSprites[i]->SprDrawRect, 400, 400);
            n += static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
        }
        return n;
    }

    desk::THeadlessHost host;
    desk::TApplication app{host};

private:
    std::unique_ptr<desk::TForm> form_;
    zyn::TZynSpriteBgr* stage_ = nullptr;
};

enum class TPart { Frame, Collision, Drawing };

void RunCrowd(benchmark::State& state, TPart part) {
    const int n = static_cast<int>(state.range(0));
    TCrowd crowd(n);
    zyn::TZynSpriteBgr& stage = crowd.Stage();
    const std::uint64_t before = AllocationCount();
    for (auto _ : state) {
        crowd.host.AdvanceSeconds(0.02);
        const double t = crowd.host.Now();
        switch (part) {
            case TPart::Frame: crowd.host.Idle(); break;
            case TPart::Collision: stage.CollisionPass(t); break;
            case TPart::Drawing:
                stage.EraseAll();
                stage.AdvanceAll(t);
                stage.PresentAll();
                break;
        }
    }
    SetFrameCounters(state, AllocationCount() - before, 0);
    state.counters["sprites"] = n;
    state.counters["drawn_px"] = static_cast<double>(crowd.DrawnPixels());
}

}  // namespace

void RegisterFrameBenchmarks() {
    for (const TMoment m : {TMoment::Calm, TMoment::Contact, TMoment::Supernova}) {
        const std::string base = std::string("frame/") + MomentName(m) + "/";
        benchmark::RegisterBenchmark((base + "kit").c_str(), [m](benchmark::State& s) { RunMoment(s, m, false); });
        benchmark::RegisterBenchmark((base + "recomposite").c_str(),
                                     [m](benchmark::State& s) { RunMoment(s, m, true); });
        benchmark::RegisterBenchmark((base + "floor").c_str(), [m](benchmark::State& s) { RunMomentFloor(s, m); });
    }
    benchmark::RegisterBenchmark("orbit/kit", [](benchmark::State& s) {
        RunOrbit(s, false);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("orbit/recomposite", [](benchmark::State& s) {
        RunOrbit(s, true);
    })->Unit(benchmark::kMillisecond);
    for (const TRunCopy how : kRunCopies)
        if (Runs(how))
            benchmark::RegisterBenchmark((std::string("orbit/floor_") + NameOf(how)).c_str(), [how](
                                                                                                  benchmark::State& s) {
                RunOrbitFloor(s, false, how);
            })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("orbit/copies", RunOrbitCopies)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("orbit/copies_floor", [](benchmark::State& s) {
        RunOrbitFloor(s, true, TRunCopy::Memcpy);
    })->Unit(benchmark::kMillisecond);

    const std::vector<std::int64_t> counts = {1, 2, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    const std::pair<const char*, TPart> parts[] = {
        {"scale/frame", TPart::Frame}, {"scale/collision", TPart::Collision}, {"scale/drawing", TPart::Drawing}};
    for (const auto& [name, part] : parts) {
        auto* b = benchmark::RegisterBenchmark(name, [part = part](benchmark::State& s) { RunCrowd(s, part); });
        for (const std::int64_t n : counts) b->Arg(n);
    }
}

}  // namespace zynbench
