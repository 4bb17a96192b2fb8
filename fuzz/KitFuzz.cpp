// The sprite kit under random scenes and random operation sequences.
//
// The input builds a scene (stage size and picture, display format, up to
// eight sprites with random pictures and transparent colours) and then runs a
// script of operations on it: placing, showing and moving sprites with any
// duration (zero, negative, NaN, infinite), scales and reference points at
// extreme values, any transparent colour (out-of-range ones too), new
// pictures, path functions and callbacks that restack, hide, raise errors or
// destroy sprites, SwapSprites and BringToTop with any positions, mouse
// presses, moves and releases anywhere, frames at random clock steps (also
// backwards), sprites destroyed and created mid-scene.
//
// After every operation the stage's list must be consistent; after every
// frame that ran to its end the visible picture must equal the full
// recomposite. Only the kit's own errors ("Integer overflow", "Range check
// error") and the errors the script's callbacks raise may escape; after an
// error the frame's closing steps must have run, and later frames are checked
// like any other. Anything else is a fault: the target aborts with its text.
#include "Noise.h"
#include "SceneCheck.h"

#include "HeadlessHost.h"
#include "ZynSpBg.h"
#include "ZynSprt.h"
#include "desk/Testing.h"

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

// One draw in four is an edge value, one in four is spread over the finite doubles, and the rest
// lie in the caller's typical range. NaN and the infinities come only from kEdges, since the
// provider's own draws are finite. Once the input is used up the provider yields its lowest
// choice, so the result is then 0.0.
double Real(FuzzedDataProvider& in, double typicalLow, double typicalHigh) {
    static constexpr std::array<double, 16> kEdges = {
        0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 1e-300, -1e-300, 1e300, -1e300, kNaN, kInf, -kInf, 5e-324, 32767.5, 65536.0};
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

// A quarter of the draws are any value of the type, a quarter are plain colours with the top byte
// cleared, and half come from kColours, which mixes ordinary, system and out-of-range values.
desk::TColor Colour(FuzzedDataProvider& in) {
    static constexpr std::array<desk::TColor, 12> kColours = {
        desk::clBlack,   desk::clGreen,       desk::clWhite,   desk::clRed,        desk::clYellow,
        desk::clBtnFace, desk::clWindowText,  -22,             0x03000000,         std::numeric_limits<desk::TColor>::min(),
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

struct TScene {
    // Members are destroyed in reverse order, so the form, with the stage and sprites it owns,
    // goes before the application, and the application before the host it refers to. Keep these
    // three in this order.
    desk::THeadlessHost host;
    desk::TApplication app{host};
    std::unique_ptr<desk::TForm> form = std::make_unique<desk::TForm>(nullptr);
    // Owned by the form, and set before the first sprite is added or the first step runs.
    zyn::TZynSpriteBgr* stage = nullptr;
    std::vector<TZynSprite*> sprites;  // alive, listed or not
    zyncheck::TRecomposite recomposite;

    // Values the callbacks use, set by the script.
    TZynSprite* target = nullptr;
    TPoint point{};
    // Drawn with Real, so it can also be NaN, infinite or huge; PathOrbit passes the result on to
    // Round16.
    double radius = 10;
    double scale = 1;
    // Ranges from 0 to 9 while a scene starts with at most eight sprites, so swaps are also asked
    // for positions outside the list.
    desk::Word position = 1;
    bool hideInPath = false;
    // Counts creations and is not lowered by Destroy, so a name in the trace stands for one sprite
    // throughout the scene.
    int created = 0;

    // Returns null without reading any input when no sprite is alive; callers must test for it.
    TZynSprite* Sprite(FuzzedDataProvider& in) {
        if (sprites.empty()) return nullptr;
        return sprites[in.ConsumeIntegralInRange<std::size_t>(0, sprites.size() - 1)];
    }
    // Also called from callbacks in the middle of a frame. The pointer leaves the list and the
    // target before the delete, so neither the script nor another callback can pick up a sprite
    // that is gone.
    void Destroy(TZynSprite* s) {
        std::erase(sprites, s);
        if (target == s) target = nullptr;
        delete s;  // owned by the form until now; the stage is told
    }
    TZynSprite* AddSprite(FuzzedDataProvider& in) {
        auto* s = new TZynSprite(form.get());  // the form owns it
        s->SetParent(form.get());
        s->Name = "S" + std::to_string(++created);
        s->SetBounds(in.ConsumeIntegralInRange(-20, 80), in.ConsumeIntegralInRange(-20, 80), 1, 1);
        // The colour is drawn before the picture because Picture paints some of its pixels with
        // it.
        const desk::TColor tr = Colour(in);
        // As form data does: the picture straight into the sprite's bitmap,
        // then the transparent colour builds image and mask.
        const desk::TBitmap picture = Picture(in, tr);
        s->SprSpriteBitmap->SetSize(picture.Width(), picture.Height());
        s->SprSpriteBitmap->Canvas().Draw(0, 0, picture);
        // Listed before the transparent colour is set: if that call raises an error, the form
        // still owns the sprite, and the script can go on choosing and destroying it.
        sprites.push_back(s);
        Trace("%s at (%d, %d), %d x %d picture, transparent %d\n", s->Name.c_str(), s->Left(), s->Top(),
              picture.Width(), picture.Height(), tr);
        s->SetSprTrColor(tr);
        return s;
    }
};

// The kit's callbacks are plain functions without a context argument, so they reach the scene
// through this pointer. It is set while one input runs and null otherwise.
TScene* g = nullptr;

TPoint PathFixed(double) { return g->point; }
// T counts days, and 1440 turns a day make one turn a minute, anticlockwise on the screen around
// (32, 32). With radius 10, T = 0 gives (42, 32), and 15 seconds later a is a quarter turn further
// and the place is (32, 22).
TPoint PathOrbit(double T) {
    const double a = T * 2 * std::numbers::pi * 1440;
    return TPoint{desk::Round16(32 + g->radius * std::cos(a)), desk::Round16(32 - g->radius * std::sin(a))};
}
// Changes a sprite while the kit is asking for a place. The target may be the very sprite being
// asked about, another one, or null, in which case only the point is returned.
TPoint PathScaling(double) {
    if (g->target) {
        g->target->SetSprScale(g->scale);
        if (g->hideInPath) g->target->Hide();
    }
    return g->point;
}
TPoint PathThrow(double) { throw TScriptError(); }
// Entry 0 is null, so the script can also take a path function away again.
constexpr std::array<zyn::TSprPathFunc, 5> kPaths = {nullptr, PathFixed, PathOrbit, PathScaling, PathThrow};

// Restacks the list from inside a collision callback. The other sprite's index is read at the
// moment of the call, since earlier callbacks may have moved it.
void CollSwap(TZynSprite* other, double) { g->stage->SwapSprites(other->SprIndex, g->position); }
void CollRemove(TZynSprite* other, double) {
    other->StopMotion();
    other->Hide();
}
void CollToTop(TZynSprite* other, double) { g->stage->BringToTop(other->SprIndex); }
void CollThrow(TZynSprite*, double) { throw TScriptError(); }
// Deletes the sprite the kit has just passed in, so the kit must not use it after the callback
// returns.
void CollDestroy(TZynSprite* other, double) { g->Destroy(other); }
constexpr std::array<zyn::TSprCollisionProc, 6> kCollisions = {nullptr,   CollSwap,  CollRemove,
                                                               CollToTop, CollThrow, CollDestroy};

void TimeBeep(double) { desk::MessageBeep(desk::MB_ICONASTERISK); }
void TimeShow(double) {
    if (g->target) g->target->ShowAt(g->point);
}
void TimeThrow(double) { throw TScriptError(); }
// The target may be the sprite whose callback is running. Destroy takes the pointer by value, so
// clearing target inside it does not lose the sprite to delete.
void TimeDestroy(double) {
    if (g->target) g->Destroy(g->target);
}
void TimeSwap(double) { g->stage->SwapSprites(1, g->position); }
// Serves both the border and the no-collision callback, which share one signature.
constexpr std::array<zyn::TSprTimeProc, 6> kTimeProcs = {nullptr, TimeBeep, TimeShow, TimeThrow, TimeDestroy, TimeSwap};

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

// An empty text from ListFault means a consistent list. The second argument only says in the
// report which kind of step came before.
void CheckList(TScene& s, const char* after) {
    if (std::string why = zyncheck::ListFault(*s.stage); !why.empty()) Fault(std::string(after) + ": " + why);
}

void CheckPicture(TScene& s) {
    if (std::string why = s.recomposite.PictureFault(*s.stage); !why.empty()) Fault("after a frame: " + why);
}

// The result points into the sprite's own name, so it is valid only while the sprite lives. A null
// sprite gives "-", which keeps a null pointer away from %s.
const char* Name(const TZynSprite* sp) { return sp ? sp->Name.c_str() : "-"; }

// Moves the clock, runs one idle pass and checks its outcome. Half the draws advance by at most
// 0.2 seconds, as in ordinary play; the others stand still, go back, leap by fixed amounts or set
// the clock outright.
void Frame(TScene& s, FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
        case 0: break;  // the clock stands still
        case 1: s.host.AdvanceSeconds(-in.ConsumeFloatingPointInRange(0.0, 3.0)); break;
        // 86400 seconds are one whole day, so the clock value changes by exactly 1 in either
        // direction.
        case 2: s.host.AdvanceSeconds(in.PickValueInArray({86400.0, -86400.0, 17.0, 20.0, 5.0})); break;
        // SetTime takes days, so this is a jump to anywhere within three days, not a step of three
        // seconds.
        case 3: s.host.SetTime(in.ConsumeFloatingPointInRange(0.0, 3.0)); break;
        default: s.host.AdvanceSeconds(in.ConsumeFloatingPointInRange(0.0, 0.2)); break;
    }
    Trace("frame at %.17g\n", s.host.Now());
    bool done = true;
    const bool raised = Guarded([&] { done = s.app.Idle(); });
    // The list is checked even when the frame raised an error, because a callback that throws must
    // not leave it half changed.
    CheckList(s, "after a frame");
    // A frame cut short by an error may have an unfinished picture, so only the closing steps are
    // checked: both flags must be down, or later frames would be affected. The picture is compared
    // again after the next frame that runs.
    if (raised) {
        if (s.stage->BgrInFrame) Fault("BgrInFrame is still set after an error in a frame");
        if (s.stage->BgrBusy) Fault("BgrBusy is still set after an error in a frame");
        return;
    }
    if (!s.stage->BgrBuffersReady) Fault("an idle pass left the buffers unbuilt");
    // A frame that ran shows the recomposite; so does a stage whose list has emptied.
    if (!done || s.stage->BgrSpriteCount == 0) CheckPicture(s);
}

// Of the 25 values, 0 to 4 run a frame, so about one step in five does. The others perform one
// operation each, with the list checked afterwards.
void Step(TScene& s, FuzzedDataProvider& in) {
    const int op = in.ConsumeIntegralInRange(0, 24);
    if (op <= 4) {
        Frame(s, in);
        return;
    }
    zyn::TZynSpriteBgr& stage = *s.stage;
    // Drawn for each operation that is not a frame, including those that do not use it. Reading it
    // only where needed would change the meaning of inputs already saved.
    TZynSprite* sp = s.Sprite(in);
    // The result is ignored: an allowed error just ends the operation, and the scene goes on in
    // the state it left.
    Guarded([&] {
        switch (op) {
            case 5:
                if (sp) {
                    const TPoint p = Point(in);
                    // Traced before the call, here and in the other cases, so the last line
                    // printed names the operation that failed.
                    Trace("%s ShowAt(%d, %d)\n", Name(sp), p.x, p.y);
                    sp->ShowAt(p);
                }
                break;
            case 6:
                if (sp) {
                    const TPoint p = Point(in);
                    Trace("%s PlaceAt(%d, %d)\n", Name(sp), p.x, p.y);
                    sp->PlaceAt(p);
                }
                break;
            case 7:
                if (sp) {
                    const TPoint from = Point(in), to = Point(in);
                    const double seconds = Real(in, -5, 30);
                    Trace("%s MoveLinear((%d, %d), (%d, %d), %.17g)\n", Name(sp), from.x, from.y, to.x, to.y,
                          seconds);
                    sp->MoveLinear(from, to, seconds);
                }
                break;
            case 8:
                if (sp) {
                    const double seconds = Real(in, -5, 30);
                    Trace("%s StartTimed(%.17g)\n", Name(sp), seconds);
                    sp->StartTimed(seconds);
                }
                break;
            case 9:
                if (sp) {
                    const bool stop = in.ConsumeBool();
                    Trace("%s %s\n", Name(sp), stop ? "StopMotion" : "Hide");
                    stop ? sp->StopMotion() : sp->Hide();
                }
                break;
            case 10:
                if (sp) {
                    const double v = Real(in, -4, 4);
                    // 0 scales the width, 1 the height and 2 both together.
                    const int which = in.ConsumeIntegralInRange(0, 2);
                    Trace("%s SetSprScale%s(%.17g)\n", Name(sp), which == 0 ? "X" : which == 1 ? "Y" : "", v);
                    if (which == 0)
                        sp->SetSprScaleX(v);
                    else if (which == 1)
                        sp->SetSprScaleY(v);
                    else
                        sp->SetSprScale(v);
                }
                break;
            case 11:
                if (sp) {
                    const bool x = in.ConsumeBool();
                    const Integer v = Int16(in, -20, 20);
                    Trace("%s SetSprRef%s(%d)\n", Name(sp), x ? "X" : "Y", v);
                    x ? sp->SetSprRefX(v) : sp->SetSprRefY(v);
                }
                break;
            case 12:
                if (sp) {
                    // The radii are plain fields written directly, so negative and extreme values
                    // reach the collision and border tests as they are.
                    sp->SprRadiusX = Int16(in, -20, 20);
                    sp->SprRadiusY = Int16(in, -20, 20);
                    Trace("%s radii %d, %d\n", Name(sp), sp->SprRadiusX, sp->SprRadiusY);
                }
                break;
            case 13:
                if (sp) {
                    sp->SprColliding = in.ConsumeBool();
                    sp->SprCollStop = in.ConsumeIntegralInRange(0, 3) == 0;
                    sp->SprHideAfter = in.ConsumeBool();
                    sp->SprDragable = in.ConsumeBool();
                    Trace("%s colliding %d, stop %d, hide after %d, dragable %d\n", Name(sp), sp->SprColliding,
                          sp->SprCollStop, sp->SprHideAfter, sp->SprDragable);
                }
                break;
            case 14:
                if (sp) {
                    const desk::TColor c = Colour(in);
                    Trace("%s SetSprTrColor(%d)\n", Name(sp), c);
                    sp->SetSprTrColor(c);
                }
                break;
            case 15:
                if (sp) {
                    // Painted with the sprite's present transparent colour, so that the new
                    // picture usually has transparent pixels too.
                    const desk::TBitmap picture = Picture(in, sp->SprTrColor);
                    Trace("%s SetSprSpriteBitmap(%d x %d)\n", Name(sp), picture.Width(), picture.Height());
                    sp->SetSprSpriteBitmap(picture);
                }
                break;
            case 16:
                if (sp) {
                    // The limit comes from the array's size, so a path function added to kPaths is
                    // reached without a change here.
                    const std::size_t k = in.ConsumeIntegralInRange<std::size_t>(0, kPaths.size() - 1);
                    Trace("%s path %zu\n", Name(sp), k);
                    sp->SprPathFunc = kPaths[k];
                }
                break;
            case 17:
                if (sp) {
                    const std::size_t c = in.ConsumeIntegralInRange<std::size_t>(0, kCollisions.size() - 1);
                    const std::size_t b = in.ConsumeIntegralInRange<std::size_t>(0, kTimeProcs.size() - 1);
                    const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, kTimeProcs.size() - 1);
                    Trace("%s callbacks collision %zu, border %zu, no collision %zu\n", Name(sp), c, b, n);
                    sp->SprOnCollision = kCollisions[c];
                    sp->SprOnBorder = kTimeProcs[b];
                    sp->SprOnNoCollision = kTimeProcs[n];
                }
                break;
            case 18: {
                const desk::Word a = in.ConsumeIntegralInRange<desk::Word>(0, 9);
                // Half the time b is any Word, up to 65535, and otherwise 0 to 9, which often hits
                // a real position.
                const desk::Word b = in.ConsumeBool() ? in.ConsumeIntegral<desk::Word>()
                                                      : in.ConsumeIntegralInRange<desk::Word>(0, 9);
                const bool swap = in.ConsumeBool();
                Trace(swap ? "SwapSprites(%u, %u)\n" : "BringToTop(%2$u)\n", unsigned{a}, unsigned{b});
                swap ? stage.SwapSprites(a, b) : stage.BringToTop(b);
                break;
            }
            case 19:
                if (in.ConsumeBool())
                    stage.BgrRunning = !stage.BgrRunning;
                else
                    stage.BgrRespondToMouse = !stage.BgrRespondToMouse;
                Trace("running %d, mouse %d\n", stage.BgrRunning, stage.BgrRespondToMouse);
                break;
            case 20: {
                const auto button = static_cast<desk::TMouseButton>(in.ConsumeIntegralInRange(0, 2));
                const TPoint p = Point(in);
                const int kind = in.ConsumeIntegralInRange(0, 2);
                Trace("mouse %s button %d at (%d, %d)\n", kind == 0 ? "down" : kind == 1 ? "move" : "up",
                      static_cast<int>(button), p.x, p.y);
                // Presses, moves and releases are drawn independently, so a release may come
                // without a press, and a second press before any release.
                if (kind == 0)
                    stage.DoMouseDown(button, 0, p.x, p.y);
                else if (kind == 1)
                    stage.DoMouseMove(0, p.x, p.y);
                else
                    stage.DoMouseUp(button, 0, p.x, p.y);
                break;
            }
            case 21:
                if (sp) {
                    // The trace must come first, since Name reads from the sprite that Destroy
                    // deletes.
                    Trace("%s destroyed\n", Name(sp));
                    s.Destroy(sp);
                }
                break;
            // The sprite is created inside Trace's argument list, and so also when nothing is
            // printed. With twelve sprites alive the operation does nothing.
            case 22:
                // A sprite that comes after the stage has collected its list:
                // bound by its guess, never listed, never drawn.
                if (s.sprites.size() < 12) Trace("%s created\n", Name(s.AddSprite(in)));
                break;
            case 23:
                // The values stay in force for the callbacks until the next such operation, except
                // that target becomes null when its sprite is destroyed.
                s.target = s.Sprite(in);
                s.point = Point(in);
                s.radius = Real(in, 0, 60);
                s.scale = Real(in, -3, 3);
                s.position = in.ConsumeIntegralInRange<desk::Word>(0, 9);
                s.hideInPath = in.ConsumeBool();
                Trace("script: target %s, point (%d, %d), radius %.17g, scale %.17g, position %u, hide %d\n",
                      Name(s.target), s.point.x, s.point.y, s.radius, s.scale, unsigned{s.position}, s.hideInPath);
                break;
            // Only 24 arrives here, as 0 to 4 have returned and 5 to 23 have their own cases. The
            // sprite may be attached already.
            default:
                if (sp) {
                    Trace("%s AttachToBgr\n", Name(sp));
                    sp->AttachToBgr(&stage);
                }
                break;
        }
    });
    CheckList(s, "after an operation");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    // Set before the scene exists, so that its bitmaps are all made under the same display format.
    desk::SetDisplayFormat(in.ConsumeBool() ? desk::TPixelFormat::pf16bit : desk::TPixelFormat::pf32bit);
    {
        // The inner block ends the scene's life before the display format is put back.
        TScene scene;
        g = &scene;
        scene.host.RecordRepaints = false;
        scene.host.SetTime(in.ConsumeFloatingPointInRange(0.0, 1.0));
        scene.stage = new zyn::TZynSpriteBgr(scene.form.get());  // the form owns it
        scene.stage->SetParent(scene.form.get());
        const int w = in.ConsumeIntegralInRange(1, 64), h = in.ConsumeIntegralInRange(1, 64);
        if (in.ConsumeIntegralInRange(0, 7) == 0) {
            scene.stage->SetBounds(0, 0, w, h);  // no picture: a blank one is made when needed
        } else {
            auto background = std::make_unique<desk::TBitmap>(w, h);
            TNoise noise{in.ConsumeIntegral<std::uint64_t>() | 1};
            // Raw pixels are random numbers cut down to the bits the bitmap's format uses, so the
            // background takes varied values in both display formats.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    background->SetRawPixel(x, y, noise.Next() & desk::AllBits(background->PixelFormat()));
            scene.stage->Picture().SetGraphic(std::move(background));
        }
        Trace("stage %d x %d, %s\n", w, h, scene.stage->Picture().Graphic() ? "picture" : "no picture");
        const int count = in.ConsumeIntegralInRange(0, 8);
        // Guarded one by one, so a sprite whose setup raises an allowed error does not keep the
        // rest from being added.
        for (int i = 0; i < count; ++i) Guarded([&] { scene.AddSprite(in); });

        // The limit of 600 bounds the time a long input can take. A step that begins with a few
        // bytes left still completes, on the provider's lowest values.
        for (int steps = 0; steps < 600 && in.remaining_bytes() > 0; ++steps) Step(scene, in);
        // A last frame with the clock moved on, checked like every other.
        scene.host.AdvanceSeconds(0.02);
        bool done = true;
        // Guarded runs first and fills in done, which is read only if no error was raised. The
        // picture is compared under the same condition as in Frame.
        if (!Guarded([&] { done = scene.app.Idle(); }) && (!done || scene.stage->BgrSpriteCount == 0))
            CheckPicture(scene);
        // Cleared while the scene still exists, so the pointer does not outlive it.
        g = nullptr;
    }
    // The display format is global and outlasts the scene, so it is reset once the scene's bitmaps
    // are gone.
    desk::SetDisplayFormat(desk::TPixelFormat::pf32bit);
    return 0;
}
