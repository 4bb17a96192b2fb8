// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The sprite kit under random scenes and random operation sequences.
//
// The input builds a scene (stage size and picture, display format, up to
// eight sprites with random pictures and transparent colours) and then runs a
// script of named operations on it (kOps): placing, showing and moving sprites
// with any duration (zero, negative, NaN, infinite), scales and reference
// points at extreme values, any transparent colour (out-of-range ones too),
// new pictures, path functions and callbacks that restack, hide, raise errors,
// destroy sprites (the pair partner, any sprite the script chose: the sprite
// itself or a third one) or stages (their own or another), or run a nested
// idle pass as a modal dialog would; SwapSprites and BringToTop with any
// positions, mouse presses, moves and releases anywhere, frames at random clock
// steps (also backwards), sprites destroyed and created mid-scene; up to three
// stages at once on forms of their own, constructed and destroyed in any order,
// with handlers of the program's (chaining by hand) installed and removed
// between them; ready procedures that destroy a stage or run a nested pass.
// CollectSprites (from the stage's own parent, another place's form, or none;
// also followed by destroying a sprite) and AttachToBgr (to the sprite's own
// stage or another place's) run between frames and from every kind of
// callback, path function and ready procedure.
//
// After every operation every stage's list must be consistent; after every
// idle pass that ran to its end every program handler in the chain has been
// called once, and the visible picture of every stage that drew a frame equals
// its full recomposite (unless the program's code changed its sprites after
// its frame in that pass). Only the kit's own errors ("Integer overflow",
// "Range check error") and the errors the script's callbacks raise may escape;
// after an error the frame's closing steps must have run, and later frames are
// checked like any other. Anything else is a fault: the target aborts with its
// text; AddressSanitizer and UndefinedBehaviorSanitizer stop it on any use of
// freed memory.
#include "Noise.h"
#include "SceneCheck.h"

#include "desk/HeadlessHost.h"
#include "desk/Testing.h"
#include "zyn/ZynSpBg.h"
#include "zyn/ZynSprt.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using desk::Integer;
using desk::TPoint;
using zyn::TZynSprite;

// With ZYN_FUZZ_TRACE set, every operation is printed (to replay a finding).
const bool kTrace = std::getenv("ZYN_FUZZ_TRACE") != nullptr;

// The arguments are evaluated before the call whether or not kTrace is set, so an argument with
// side effects still takes effect in a silent run. The creation of a late sprite in Step relies on
// this; a macro that skipped its arguments would change the scene.
template <class... A>
void Trace(const char* format, A... args) {
    if (kTrace) std::fprintf(stderr, format, args...);
}

// Abort is what makes the fuzzer keep the input. As this does not return, code after a call may
// assume that the check held.
[[noreturn]] void Fault(const std::string& what) {
    std::fprintf(stderr, "kit fault: %s\n", what.c_str());
    std::abort();
}

/// The error a script callback raises on purpose.
class TScriptError : public std::runtime_error {
public:
    TScriptError() : std::runtime_error("script error") {}
};

using zynfuzz::TNoise;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

double Real(FuzzedDataProvider& in, double typicalLow, double typicalHigh) {
    static constexpr std::array<double, 16> kEdges = {0.0,   -0.0,   1.0,  -1.0, 0.5,   -0.5,   1e-300,  -1e-300,
                                                      1e300, -1e300, kNaN, kInf, -kInf, 5e-324, 32767.5, 65536.0};
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: return in.PickValueInArray(kEdges);
        case 1: return in.ConsumeFloatingPoint<double>();
        default: return in.ConsumeFloatingPointInRange(typicalLow, typicalHigh);
    }
}

// Split like Real: a quarter at the ends of the 16-bit range or around zero, a quarter anywhere in
// it, half in the typical range. The last branch narrows an int, so callers must pass limits that
// fit an Integer.
Integer Int16(FuzzedDataProvider& in, int typicalLow, int typicalHigh) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: return in.PickValueInArray<Integer>({-32768, -32767, 32767, 32766, 0, -1, 1});
        case 1: return in.ConsumeIntegral<Integer>();
        default: return static_cast<Integer>(in.ConsumeIntegralInRange(typicalLow, typicalHigh));
    }
}

// Braces fix the order of evaluation, so x is read from the input before y. The typical range
// reaches past both sides of a stage of at most 64 x 64.
TPoint Point(FuzzedDataProvider& in) { return TPoint{Int16(in, -40, 110), Int16(in, -40, 110)}; }

desk::TColor Colour(FuzzedDataProvider& in) {
    static constexpr std::array<desk::TColor, 12> kColours = {
        desk::clBlack,   desk::clGreen,      desk::clWhite, desk::clRed, desk::clYellow,
        desk::clBtnFace, desk::clWindowText, -22,           0x03000000,  std::numeric_limits<desk::TColor>::min(),
        0x01000007,      0x02008000};
    switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0: return in.ConsumeIntegral<desk::TColor>();
        case 1: return static_cast<desk::TColor>(in.ConsumeIntegral<std::uint32_t>() & 0x00FFFFFF);
        default: return in.PickValueInArray(kColours);
    }
}

/// A picture of up to 14 x 14 pixels in four colours, one of them usually the
/// transparent colour; sometimes empty.
desk::TBitmap Picture(FuzzedDataProvider& in, desk::TColor transparent) {
    const int w = in.ConsumeIntegralInRange(0, 14), h = in.ConsumeIntegralInRange(0, 14);
    desk::TBitmap b(w, h);
    // One 64-bit seed supplies all the pixels, which leaves the rest of the input for operations.
    // The lowest bit is set so that the seed cannot be 0.
    TNoise noise{in.ConsumeIntegral<std::uint64_t>() | 1};
    // A pixel needs a real colour, so an out-of-range transparent colour is replaced by 0 for
    // painting only. The caller still hands the original value to the sprite.
    const desk::TColor valid = (transparent >= desk::clMinColor && transparent <= desk::clMaxColor) ? transparent : 0;
    const desk::TColor palette[4] = {valid, desk::clBlack, static_cast<desk::TColor>(noise.Next() & 0xFFFFFF),
                                     desk::clYellow};
    // The low two bits choose one of the four palette entries. With a width or height of 0 no
    // pixel is set and the bitmap stays empty.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.Canvas().SetPixel(x, y, palette[noise.Next() & 3]);
    return b;
}

// ---------------------------------------------------------------------------
// The scene, and what the script's callbacks act on

/// One form with its stage (null once destroyed) and its sprites.
struct TPlace {
    std::unique_ptr<desk::TForm> form = std::make_unique<desk::TForm>(nullptr);
    // Owned by the form, and set before the first sprite is added or the first step runs.
    zyn::TZynSpriteBgr* stage = nullptr;
    std::vector<TZynSprite*> sprites;  // alive, listed or not
    zyncheck::TRecomposite recomposite;
};

/// A handler of the program's that chains by hand to the one it found.
struct TProgramIdleHandler {
    int id;
    desk::TIdleEvent saved;
    void operator()(desk::TObject* sender, bool& done) const;
};

constexpr std::size_t kMaxPlaces = 3;
constexpr int kMaxForeign = 4;
constexpr int kMaxNesting = 2;

struct TScene {
    desk::THeadlessHost host;
    desk::TApplication app{host};
    std::vector<std::unique_ptr<TPlace>> places;
    std::size_t current = 0;  // the place the script's operations act on
    int foreign = 0;          // program handlers in the chain
    int foreignIds = 0;
    int foreignCalls = 0;  // calls of program handlers in the outer pass
    int nesting = 0;       // nested idle passes running
    /// Stages whose sprites the program's code changed outside their frame
    /// during the current pass: their pictures are checked after their next.
    std::vector<const zyn::TZynSpriteBgr*> touched;

    // Values the callbacks use, set by the script.
    TZynSprite* target = nullptr;
    std::size_t targetPlace = 0;
    TPoint point{};
    double radius = 10;
    double scale = 1;
    double nestedSeconds = 0.02;
    desk::Word position = 1;
    bool hideInPath = false;
    int collectFrom = 0;           // CollectSprites: 0 the stage's parent, 1 the form of targetPlace, 2 none
    bool attachElsewhere = false;  // AttachToBgr: the stage of targetPlace, else that of the sprite's form
    // Counts creations and is not lowered by Destroy, so a name in the trace stands for one sprite
    // throughout the scene.
    int created = 0;

    TPlace& Here() { return *places[current]; }
    TZynSprite* Sprite(FuzzedDataProvider& in) {
        std::vector<TZynSprite*>& sprites = Here().sprites;
        if (sprites.empty()) return nullptr;
        return sprites[in.ConsumeIntegralInRange<std::size_t>(0, sprites.size() - 1)];
    }
    /// Notes a change the program's code makes to a sprite outside its
    /// stage's frame.
    void Touch(const TZynSprite* s) {
        if (s) TouchStage(s->SprBgr);
    }
    void TouchStage(const zyn::TZynSpriteBgr* stage) {
        if (stage && !stage->BgrInFrame) touched.push_back(stage);
    }
    void Destroy(TZynSprite* s) {
        Touch(s);
        for (auto& place : places) std::erase(place->sprites, s);
        if (target == s) target = nullptr;
        delete s;  // owned by its form until now; the stage is told
    }
    void DestroyStage(zyn::TZynSpriteBgr* stage) {
        if (!stage) return;
        for (auto& place : places)
            if (place->stage == stage) place->stage = nullptr;
        delete stage;  // owned by its form until now
    }
    zyn::TZynSpriteBgr* TargetStage() { return targetPlace < places.size() ? places[targetPlace]->stage : nullptr; }
    /// The stage of the form that owns the sprite, or null.
    zyn::TZynSpriteBgr* OwnStage(const TZynSprite* s) {
        for (auto& place : places)
            if (std::find(place->sprites.begin(), place->sprites.end(), s) != place->sprites.end()) return place->stage;
        return nullptr;
    }
    /// CollectSprites on `stage` from the container the script chose. The
    /// stage and every stage a collected sprite was bound to change.
    void Collect(zyn::TZynSpriteBgr* stage) {
        if (!stage) return;
        desk::TComponent* from = nullptr;
        if (collectFrom == 0)
            from = stage->Parent();
        else if (collectFrom == 1 && targetPlace < places.size())
            from = places[targetPlace]->form.get();
        Trace("  %s CollectSprites(%s)\n", stage->Name.c_str(),
              collectFrom == 0 ? "its parent"
              : from           ? "another form"
                               : "null");
        TouchStage(stage);
        for (int i = 0; from && i < from->ComponentCount(); ++i)
            if (const auto* sprite = dynamic_cast<const TZynSprite*>(from->Components(i))) Touch(sprite);
        stage->CollectSprites(from);
    }
    /// AttachToBgr to the stage of the sprite's own form or, as the script
    /// chose, to the stage of place targetPlace.
    void Attach(TZynSprite* s) {
        if (!s) return;
        zyn::TZynSpriteBgr* to = attachElsewhere ? TargetStage() : OwnStage(s);
        if (!to) return;
        Trace("  %s AttachToBgr(%s)\n", s->Name.c_str(), to->Name.c_str());
        Touch(s);
        s->AttachToBgr(to);
    }
    TZynSprite* AddSprite(TPlace& place, FuzzedDataProvider& in) {
        auto* s = new TZynSprite(place.form.get());  // the form owns it
        s->SetParent(place.form.get());
        s->Name = "S" + std::to_string(++created);
        s->SetBounds(in.ConsumeIntegralInRange(-20, 80), in.ConsumeIntegralInRange(-20, 80), 1, 1);
        const desk::TColor tr = Colour(in);
        // As form data does: the picture straight into the sprite's bitmap,
        // then the transparent colour builds image and mask.
        const desk::TBitmap picture = Picture(in, tr);
        desk::TBitmap& bitmap = *desk::TReadOnlyTesting::Mutable(s->SprSpriteBitmap);
        bitmap.SetSize(picture.Width(), picture.Height());
        bitmap.Canvas().Draw(0, 0, picture);
        place.sprites.push_back(s);
        Trace("%s at (%d, %d), %d x %d picture, transparent %d\n", s->Name.c_str(), s->Left(), s->Top(),
              picture.Width(), picture.Height(), tr);
        s->SetSprTrColor(tr);
        return s;
    }
    /// A stage on the place's form: random size, a random picture or none.
    void AddStage(TPlace& place, FuzzedDataProvider& in) {
        place.stage = new zyn::TZynSpriteBgr(place.form.get());  // the form owns it
        place.stage->Name = "Stage" + std::to_string(++created);
        place.stage->SetParent(place.form.get());
        const int w = in.ConsumeIntegralInRange(1, 64), h = in.ConsumeIntegralInRange(1, 64);
        if (in.ConsumeIntegralInRange(0, 7) == 0) {
            place.stage->SetBounds(0, 0, w, h);  // no picture: a blank one is made when needed
        } else {
            auto background = std::make_unique<desk::TBitmap>(w, h);
            TNoise noise{in.ConsumeIntegral<std::uint64_t>() | 1};
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    background->SetRawPixelChecked(x, y, noise.Next() & desk::AllBits(background->PixelFormat()));
            place.stage->Picture().SetGraphic(std::move(background));
        }
        Trace("%s %d x %d, %s\n", place.stage->Name.c_str(), w, h,
              place.stage->Picture().Graphic() ? "picture" : "no picture");
    }
};

// The kit's callbacks are plain functions without a context argument, so they reach the scene
// through this pointer. It is set while one input runs and null otherwise.
TScene* g = nullptr;

void TProgramIdleHandler::operator()(desk::TObject* sender, bool& done) const {
    if (g->nesting == 0) ++g->foreignCalls;
    if (saved) saved(sender, done);
}

/// An idle pass run from a callback, as a modal dialog's message loop runs it.
void NestedPass() {
    if (g->nesting >= kMaxNesting) return;
    ++g->nesting;
    struct TLeave {
        ~TLeave() { --g->nesting; }
    } leave;
    g->host.AdvanceSeconds(g->nestedSeconds);
    Trace("  nested idle pass at %.17g\n", g->host.Now());
    (void)g->app.Idle();
}

TPoint PathFixed(double) { return g->point; }
TPoint PathOrbit(double T) {
    const double a = T * 2 * std::numbers::pi * 1440;
    return TPoint{desk::Round16(32 + g->radius * std::cos(a)), desk::Round16(32 - g->radius * std::sin(a))};
}
TPoint PathScaling(double) {
    if (g->target) {
        g->Touch(g->target);
        g->target->SetSprScale(g->scale);
        if (g->hideInPath) g->target->Hide();
    }
    return g->point;
}
TPoint PathThrow(double) { throw TScriptError(); }
TPoint PathDestroy(double) {
    if (g->target) g->Destroy(g->target);
    return g->point;
}
TPoint PathDestroyStage(double) {
    g->DestroyStage(g->TargetStage());
    return g->point;
}
TPoint PathNested(double) {
    NestedPass();
    return g->point;
}
TPoint PathCollect(double) {
    g->Collect(g->target ? g->target->SprBgr : g->TargetStage());
    return g->point;
}
TPoint PathCollectAndDestroy(double) {
    g->Collect(g->target ? g->target->SprBgr : g->TargetStage());
    if (g->target) g->Destroy(g->target);
    return g->point;
}
TPoint PathAttach(double) {
    g->Attach(g->target);
    return g->point;
}
constexpr std::array<zyn::TSprPathFunc, 11> kPaths = {
    nullptr,          PathFixed,  PathOrbit,   PathScaling,           PathThrow, PathDestroy,
    PathDestroyStage, PathNested, PathCollect, PathCollectAndDestroy, PathAttach};

void CollSwap(TZynSprite* other, double) {
    if (!other->SprBgr) return;
    g->TouchStage(other->SprBgr);
    other->SprBgr->SwapSprites(other->SprIndex, g->position);
}
void CollRemove(TZynSprite* other, double) {
    g->Touch(other);
    other->StopMotion();
    other->Hide();
}
void CollToTop(TZynSprite* other, double) {
    if (!other->SprBgr) return;
    g->TouchStage(other->SprBgr);
    other->SprBgr->BringToTop(other->SprIndex);
}
void CollThrow(TZynSprite*, double) { throw TScriptError(); }
void CollDestroy(TZynSprite* other, double) { g->Destroy(other); }
void CollDestroyTarget(TZynSprite*, double) {
    if (g->target) g->Destroy(g->target);
}
void CollDestroyOwnStage(TZynSprite* other, double) { g->DestroyStage(other->SprBgr); }
void CollDestroyStage(TZynSprite*, double) { g->DestroyStage(g->TargetStage()); }
void CollNested(TZynSprite*, double) { NestedPass(); }
void CollCollect(TZynSprite* other, double) { g->Collect(other->SprBgr); }
void CollCollectAndDestroy(TZynSprite* other, double) {
    g->Collect(other->SprBgr);
    if (g->target) g->Destroy(g->target);
}
void CollAttach(TZynSprite* other, double) { g->Attach(other); }
constexpr std::array<zyn::TSprCollisionProc, 13> kCollisions = {
    nullptr,          CollSwap,    CollRemove,        CollToTop,
    CollThrow,        CollDestroy, CollDestroyTarget, CollDestroyOwnStage,
    CollDestroyStage, CollNested,  CollCollect,       CollCollectAndDestroy,
    CollAttach};

void TimeBeep(double) { desk::MessageBeep(desk::MB_ICONASTERISK); }
void TimeShow(double) {
    if (!g->target) return;
    g->Touch(g->target);
    g->target->ShowAt(g->point);
}
void TimeThrow(double) { throw TScriptError(); }
void TimeDestroy(double) {
    if (g->target) g->Destroy(g->target);
}
void TimeSwap(double) {
    if (zyn::TZynSpriteBgr* stage = g->TargetStage()) {
        g->TouchStage(stage);
        stage->SwapSprites(1, g->position);
    }
}
void TimeDestroyTargetsStage(double) {
    if (g->target) g->DestroyStage(g->target->SprBgr);
}
void TimeDestroyStage(double) { g->DestroyStage(g->TargetStage()); }
void TimeNested(double) { NestedPass(); }
void TimeCollect(double) { g->Collect(g->TargetStage()); }
void TimeCollectAndDestroy(double) {
    g->Collect(g->target ? g->target->SprBgr : g->TargetStage());
    if (g->target) g->Destroy(g->target);
}
void TimeAttach(double) { g->Attach(g->target); }
constexpr std::array<zyn::TSprTimeProc, 12> kTimeProcs = {nullptr,
                                                          TimeBeep,
                                                          TimeShow,
                                                          TimeThrow,
                                                          TimeDestroy,
                                                          TimeSwap,
                                                          TimeDestroyTargetsStage,
                                                          TimeDestroyStage,
                                                          TimeNested,
                                                          TimeCollect,
                                                          TimeCollectAndDestroy,
                                                          TimeAttach};

void ReadyDestroyStage() { g->DestroyStage(g->TargetStage()); }
void ReadyNested() { NestedPass(); }
void ReadyCollect() { g->Collect(g->TargetStage()); }
void ReadyAttach() { g->Attach(g->target); }
constexpr std::array<zyn::TBgrReadyProc, 5> kReadyProcs = {nullptr, ReadyDestroyStage, ReadyNested, ReadyCollect,
                                                           ReadyAttach};

// ---------------------------------------------------------------------------
// Running the script

/// Runs one operation; true if it raised an error that may escape.
template <class F>
bool Guarded(F&& f) {
    try {
        f();
    } catch (const desk::EIntOverflow& e) {
        Trace("  error: %s\n", e.what());
        return true;
    } catch (const desk::ERangeError& e) {
        Trace("  error: %s\n", e.what());
        return true;
    } catch (const TScriptError& e) {
        // TScriptError derives from std::runtime_error, so this handler must stand before the one
        // for std::exception; otherwise each deliberate error would count as a fault.
        Trace("  error: %s\n", e.what());
        return true;
    } catch (const std::exception& e) {
        Fault(std::string("an error that must not escape: ") + e.what());
    }
    return false;
}

void CheckLists(TScene& s, const char* after) {
    for (auto& place : s.places)
        if (place->stage)
            if (std::string why = zyncheck::ListFault(*place->stage); !why.empty())
                Fault(std::string(after) + ": " + why);
}

void CheckPicture(TPlace& p) {
    if (std::string why = p.recomposite.PictureFault(*p.stage); !why.empty())
        Fault("after a frame, " + p.stage->Name + ": " + why);
}

// The result points into the sprite's own name, so it is valid only while the sprite lives. A null
// sprite gives "-", which keeps a null pointer away from %s.
const char* Name(const TZynSprite* sp) { return sp ? sp->Name.c_str() : "-"; }

/// One idle pass of the host over the whole chain, then the checks: every
/// list consistent; the program's handlers each called once; every stage
/// that drew a frame (or whose list has emptied) shows the recomposite.
void Pass(TScene& s) {
    s.touched.clear();
    s.foreignCalls = 0;
    const bool raised = Guarded([&] { (void)s.app.Idle(); });
    CheckLists(s, "after a frame");
    if (raised) {
        for (auto& place : s.places) {
            if (!place->stage) continue;
            if (place->stage->BgrInFrame) Fault("BgrInFrame is still set after an error in a frame");
            if (place->stage->BgrBusy) Fault("BgrBusy is still set after an error in a frame");
        }
        return;
    }
    if (s.foreignCalls != s.foreign)
        Fault("the pass called " + std::to_string(s.foreignCalls) + " of " + std::to_string(s.foreign) +
              " program handlers");
    for (auto& place : s.places) {
        zyn::TZynSpriteBgr* stage = place->stage;
        if (!stage) continue;
        if (!stage->BgrBuffersReady) Fault("an idle pass left the buffers unbuilt");
        if (std::find(s.touched.begin(), s.touched.end(), stage) != s.touched.end()) continue;
        // A frame that ran shows the recomposite; so does a stage whose list has emptied.
        if ((stage->BgrRunning && stage->BgrSpriteCount > 0) || stage->BgrSpriteCount == 0) CheckPicture(*place);
    }
}

// --- the operations

using TRun = void (*)(TScene&, FuzzedDataProvider&);
struct TOp {
    const char* name;
    TRun run;
};

void OpFrame(TScene& s, FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0: break;  // the clock stands still
        case 1: s.host.AdvanceSeconds(-in.ConsumeFloatingPointInRange(0.0, 3.0)); break;
        case 2: s.host.AdvanceSeconds(in.PickValueInArray({86400.0, -86400.0, 17.0, 20.0, 5.0})); break;
        case 3: s.host.SetTime(in.ConsumeFloatingPointInRange(0.0, 3.0)); break;
        default: s.host.AdvanceSeconds(in.ConsumeFloatingPointInRange(0.0, 0.2)); break;
    }
    Trace("frame at %.17g\n", s.host.Now());
    Pass(s);
}

/// An operation on a sprite of the current place, if it has any.
template <void (*F)(TZynSprite&, FuzzedDataProvider&)>
void OnSprite(TScene& s, FuzzedDataProvider& in) {
    if (TZynSprite* sp = s.Sprite(in)) F(*sp, in);
}

void ShowAt(TZynSprite& sp, FuzzedDataProvider& in) {
    const TPoint p = Point(in);
    Trace("%s ShowAt(%d, %d)\n", Name(&sp), p.x, p.y);
    sp.ShowAt(p);
}
void PlaceAt(TZynSprite& sp, FuzzedDataProvider& in) {
    const TPoint p = Point(in);
    Trace("%s PlaceAt(%d, %d)\n", Name(&sp), p.x, p.y);
    sp.PlaceAt(p);
}
void MoveLinear(TZynSprite& sp, FuzzedDataProvider& in) {
    const TPoint from = Point(in), to = Point(in);
    const double seconds = Real(in, -5, 30);
    Trace("%s MoveLinear((%d, %d), (%d, %d), %.17g)\n", Name(&sp), from.x, from.y, to.x, to.y, seconds);
    sp.MoveLinear(from, to, seconds);
}
void StartTimed(TZynSprite& sp, FuzzedDataProvider& in) {
    const double seconds = Real(in, -5, 30);
    Trace("%s StartTimed(%.17g)\n", Name(&sp), seconds);
    sp.StartTimed(seconds);
}
void StopOrHide(TZynSprite& sp, FuzzedDataProvider& in) {
    const bool stop = in.ConsumeBool();
    Trace("%s %s\n", Name(&sp), stop ? "StopMotion" : "Hide");
    stop ? sp.StopMotion() : sp.Hide();
}
void Scale(TZynSprite& sp, FuzzedDataProvider& in) {
    const double v = Real(in, -4, 4);
    const int which = in.ConsumeIntegralInRange(0, 2);
    Trace("%s SetSprScale%s(%.17g)\n", Name(&sp), which == 0 ? "X" : which == 1 ? "Y" : "", v);
    if (which == 0)
        sp.SetSprScaleX(v);
    else if (which == 1)
        sp.SetSprScaleY(v);
    else
        sp.SetSprScale(v);
}
void Reference(TZynSprite& sp, FuzzedDataProvider& in) {
    const bool x = in.ConsumeBool();
    const Integer v = Int16(in, -20, 20);
    Trace("%s SetSprRef%s(%d)\n", Name(&sp), x ? "X" : "Y", v);
    x ? sp.SetSprRefX(v) : sp.SetSprRefY(v);
}
void Radii(TZynSprite& sp, FuzzedDataProvider& in) {
    sp.SprRadiusX = Int16(in, -20, 20);
    sp.SprRadiusY = Int16(in, -20, 20);
    Trace("%s radii %d, %d\n", Name(&sp), sp.SprRadiusX, sp.SprRadiusY);
}
void Flags(TZynSprite& sp, FuzzedDataProvider& in) {
    sp.SprColliding = in.ConsumeBool();
    sp.SprCollStop = in.ConsumeIntegralInRange(0, 3) == 0;
    sp.SprHideAfter = in.ConsumeBool();
    sp.SprDragable = in.ConsumeBool();
    Trace("%s colliding %d, stop %d, hide after %d, dragable %d\n", Name(&sp), sp.SprColliding, sp.SprCollStop,
          sp.SprHideAfter, sp.SprDragable);
}
void TrColour(TZynSprite& sp, FuzzedDataProvider& in) {
    const desk::TColor c = Colour(in);
    Trace("%s SetSprTrColor(%d)\n", Name(&sp), c);
    sp.SetSprTrColor(c);
}
void NewPicture(TZynSprite& sp, FuzzedDataProvider& in) {
    const desk::TBitmap picture = Picture(in, sp.SprTrColor);
    Trace("%s SetSprSpriteBitmap(%d x %d)\n", Name(&sp), picture.Width(), picture.Height());
    sp.SetSprSpriteBitmap(picture);
}
void Path(TZynSprite& sp, FuzzedDataProvider& in) {
    const std::size_t k = in.ConsumeIntegralInRange<std::size_t>(0, kPaths.size() - 1);
    Trace("%s path %zu\n", Name(&sp), k);
    sp.SprPathFunc = kPaths[k];
}
void Callbacks(TZynSprite& sp, FuzzedDataProvider& in) {
    const std::size_t c = in.ConsumeIntegralInRange<std::size_t>(0, kCollisions.size() - 1);
    const std::size_t b = in.ConsumeIntegralInRange<std::size_t>(0, kTimeProcs.size() - 1);
    const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, kTimeProcs.size() - 1);
    Trace("%s callbacks collision %zu, border %zu, no collision %zu\n", Name(&sp), c, b, n);
    sp.SprOnCollision = kCollisions[c];
    sp.SprOnBorder = kTimeProcs[b];
    sp.SprOnNoCollision = kTimeProcs[n];
}
void Attach(TZynSprite& sp, FuzzedDataProvider&) {
    // To the stage of the current form.
    zyn::TZynSpriteBgr* stage = g->Here().stage;
    if (!stage) return;
    Trace("%s AttachToBgr\n", Name(&sp));
    sp.AttachToBgr(stage);
}
void AttachElsewhere(TZynSprite& sp, FuzzedDataProvider& in) {
    // To the stage of any place, the sprite's own or another one.
    const std::size_t place = in.ConsumeIntegralInRange<std::size_t>(0, kMaxPlaces - 1);
    zyn::TZynSpriteBgr* stage = place < g->places.size() ? g->places[place]->stage : nullptr;
    if (!stage) return;
    Trace("%s AttachToBgr(%s)\n", Name(&sp), stage->Name.c_str());
    sp.AttachToBgr(stage);
}

/// An operation on the current place's stage, if it has one.
template <void (*F)(TScene&, zyn::TZynSpriteBgr&, FuzzedDataProvider&)>
void OnStage(TScene& s, FuzzedDataProvider& in) {
    if (zyn::TZynSpriteBgr* stage = s.Here().stage) F(s, *stage, in);
}

void SwapOrRaise(TScene&, zyn::TZynSpriteBgr& stage, FuzzedDataProvider& in) {
    const desk::Word a = in.ConsumeIntegralInRange<desk::Word>(0, 9);
    const desk::Word b =
        in.ConsumeBool() ? in.ConsumeIntegral<desk::Word>() : in.ConsumeIntegralInRange<desk::Word>(0, 9);
    const bool swap = in.ConsumeBool();
    Trace(swap ? "SwapSprites(%u, %u)\n" : "BringToTop(%2$u)\n", unsigned{a}, unsigned{b});
    swap ? stage.SwapSprites(a, b) : stage.BringToTop(b);
}
void StageFlags(TScene&, zyn::TZynSpriteBgr& stage, FuzzedDataProvider& in) {
    if (in.ConsumeBool())
        stage.BgrRunning = !stage.BgrRunning;
    else
        stage.BgrRespondToMouse = !stage.BgrRespondToMouse;
    Trace("running %d, mouse %d\n", stage.BgrRunning, stage.BgrRespondToMouse);
}
void Mouse(TScene&, zyn::TZynSpriteBgr& stage, FuzzedDataProvider& in) {
    const auto button = static_cast<desk::TMouseButton>(in.ConsumeIntegralInRange(0, 2));
    const TPoint p = Point(in);
    const int kind = in.ConsumeIntegralInRange(0, 2);
    Trace("mouse %s button %d at (%d, %d)\n",
          kind == 0   ? "down"
          : kind == 1 ? "move"
                      : "up",
          static_cast<int>(button), p.x, p.y);
    if (kind == 0)
        stage.DoMouseDown(button, 0, p.x, p.y);
    else if (kind == 1)
        stage.DoMouseMove(0, p.x, p.y);
    else
        stage.DoMouseUp(button, 0, p.x, p.y);
}
void ReadyProc(TScene&, zyn::TZynSpriteBgr& stage, FuzzedDataProvider& in) {
    const std::size_t k = in.ConsumeIntegralInRange<std::size_t>(0, kReadyProcs.size() - 1);
    Trace("%s ready procedure %zu\n", stage.Name.c_str(), k);
    stage.BgrOnReady = kReadyProcs[k];
}
void CollectSprites(TScene& s, zyn::TZynSpriteBgr& stage, FuzzedDataProvider& in) {
    // From the stage's own parent, the form of any place, or none.
    s.collectFrom = in.ConsumeIntegralInRange(0, 2);
    s.targetPlace = in.ConsumeIntegralInRange<std::size_t>(0, kMaxPlaces - 1);
    s.Collect(&stage);
}
void DestroyStage(TScene& s, zyn::TZynSpriteBgr& stage, FuzzedDataProvider&) {
    Trace("%s destroyed\n", stage.Name.c_str());
    s.DestroyStage(&stage);
}

void DestroySprite(TScene& s, FuzzedDataProvider& in) {
    if (TZynSprite* sp = s.Sprite(in)) {
        Trace("%s destroyed\n", Name(sp));
        s.Destroy(sp);
    }
}
void CreateSprite(TScene& s, FuzzedDataProvider& in) {
    // A sprite that comes after the stage has collected its list: bound by
    // its guess, never listed, never drawn.
    if (s.Here().sprites.size() < 12) Trace("%s created\n", Name(s.AddSprite(s.Here(), in)));
}
void ScriptValues(TScene& s, FuzzedDataProvider& in) {
    s.target = s.Sprite(in);
    s.point = Point(in);
    s.radius = Real(in, 0, 60);
    s.scale = Real(in, -3, 3);
    s.position = in.ConsumeIntegralInRange<desk::Word>(0, 9);
    s.hideInPath = in.ConsumeBool();
    s.targetPlace = in.ConsumeIntegralInRange<std::size_t>(0, kMaxPlaces - 1);
    s.nestedSeconds = in.ConsumeFloatingPointInRange(-1.0, 2.0);
    s.collectFrom = in.ConsumeIntegralInRange(0, 2);
    s.attachElsewhere = in.ConsumeBool();
    Trace(
        "script: target %s, point (%d, %d), radius %.17g, scale %.17g, position %u, hide %d, stage of place %zu, "
        "nested step %.17g, collect from %d, attach elsewhere %d\n",
        Name(s.target), s.point.x, s.point.y, s.radius, s.scale, unsigned{s.position}, s.hideInPath, s.targetPlace,
        s.nestedSeconds, s.collectFrom, s.attachElsewhere);
}
void NewStage(TScene& s, FuzzedDataProvider& in) {
    // On a form whose stage is gone (it collects the sprites there), or on a
    // new form with sprites of its own.
    if (!s.Here().stage) {
        s.AddStage(s.Here(), in);
        return;
    }
    if (s.places.size() >= kMaxPlaces) return;
    auto& place = *s.places.emplace_back(std::make_unique<TPlace>());
    s.AddStage(place, in);
    const int count = in.ConsumeIntegralInRange(0, 4);
    for (int i = 0; i < count; ++i) s.AddSprite(place, in);
    s.current = s.places.size() - 1;
}
void SelectPlace(TScene& s, FuzzedDataProvider& in) {
    s.current = in.ConsumeIntegralInRange<std::size_t>(0, s.places.size() - 1);
    Trace("place %zu\n", s.current);
}
void InstallForeign(TScene& s, FuzzedDataProvider&) {
    if (s.foreign >= kMaxForeign) return;
    ++s.foreign;
    s.app.OnIdle = TProgramIdleHandler{++s.foreignIds, s.app.OnIdle};
    Trace("program handler %d installed\n", s.foreignIds);
}
void RemoveForeign(TScene& s, FuzzedDataProvider&) {
    const auto* top = s.app.OnIdle.target<TProgramIdleHandler>();
    if (!top) return;
    Trace("program handler %d removed\n", top->id);
    desk::TIdleEvent saved = top->saved;
    s.app.OnIdle = std::move(saved);
    --s.foreign;
}

// Operations 0 to 24 keep the numbers they had as cases of one switch.
constexpr std::array<TOp, 35> kOps = {{
    {"frame", OpFrame},
    {"frame", OpFrame},
    {"frame", OpFrame},
    {"frame", OpFrame},
    {"frame", OpFrame},
    {"show at", OnSprite<ShowAt>},
    {"place at", OnSprite<PlaceAt>},
    {"move linear", OnSprite<MoveLinear>},
    {"start timed", OnSprite<StartTimed>},
    {"stop or hide", OnSprite<StopOrHide>},
    {"scale", OnSprite<Scale>},
    {"reference point", OnSprite<Reference>},
    {"radii", OnSprite<Radii>},
    {"flags", OnSprite<Flags>},
    {"transparent colour", OnSprite<TrColour>},
    {"picture", OnSprite<NewPicture>},
    {"path function", OnSprite<Path>},
    {"callbacks", OnSprite<Callbacks>},
    {"swap or bring to top", OnStage<SwapOrRaise>},
    {"running or mouse flag", OnStage<StageFlags>},
    {"mouse", OnStage<Mouse>},
    {"destroy sprite", DestroySprite},
    {"create sprite", CreateSprite},
    {"script values", ScriptValues},
    {"attach", OnSprite<Attach>},
    {"new stage", NewStage},
    {"destroy stage", OnStage<DestroyStage>},
    {"install program handler", InstallForeign},
    {"remove program handler", RemoveForeign},
    {"select place", SelectPlace},
    {"ready procedure", OnStage<ReadyProc>},
    {"frame", OpFrame},
    {"frame", OpFrame},
    {"collect sprites", OnStage<CollectSprites>},
    {"attach to any stage", OnSprite<AttachElsewhere>},
}};

void Step(TScene& s, FuzzedDataProvider& in) {
    const TOp& op = kOps[in.ConsumeIntegralInRange<std::size_t>(0, kOps.size() - 1)];
    if (op.run == OpFrame) {
        op.run(s, in);
        return;
    }
    Guarded([&] { op.run(s, in); });
    CheckLists(s, "after an operation");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    desk::SetDisplayFormat(in.ConsumeBool() ? desk::TPixelFormat::pf16bit : desk::TPixelFormat::pf32bit);
    {
        TScene scene;
        g = &scene;
        scene.host.RecordRepaints = false;
        scene.host.SetTime(in.ConsumeFloatingPointInRange(0.0, 1.0));
        TPlace& first = *scene.places.emplace_back(std::make_unique<TPlace>());
        scene.AddStage(first, in);
        const int count = in.ConsumeIntegralInRange(0, 8);
        for (int i = 0; i < count; ++i) Guarded([&] { scene.AddSprite(first, in); });

        for (int steps = 0; steps < 600 && in.remaining_bytes() > 0; ++steps) Step(scene, in);
        // A last pass with the clock moved on, checked like every other.
        scene.host.AdvanceSeconds(0.02);
        Pass(scene);
        // The forms go in an order the script chose; stages and sprites
        // left alive go with them.
        if (in.ConsumeBool()) std::reverse(scene.places.begin(), scene.places.end());
        scene.places.clear();
        scene.foreignCalls = 0;
        if (!Guarded([&] { (void)scene.app.Idle(); }) && scene.foreignCalls != scene.foreign)
            Fault("after every stage had gone the pass called " + std::to_string(scene.foreignCalls) + " of " +
                  std::to_string(scene.foreign) + " program handlers");
        g = nullptr;
    }
    desk::SetDisplayFormat(desk::TPixelFormat::pf32bit);
    return 0;
}
