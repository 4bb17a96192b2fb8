// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The web host: the page's elements, its passes, input, sounds and errors.
// The page side (elements, scheduling, events, Web Audio) is WebHost.js; the
// two talk through the zyn_js_* imports below and the zyn_web_* exports.
#include "desk/WebHost.h"

#include "WebHostCore.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

// The page side, in WebHost.js.
extern "C" {
void zyn_js_create(int id, int kind, int parent, const char* name);
void zyn_js_remove(int id);
void zyn_js_bounds(int id, int left, int top, int width, int height);
void zyn_js_visible(int id, int visible);
void zyn_js_enabled(int id, int enabled);
void zyn_js_text(int id, const char* text);
void zyn_js_form_style(int id, const char* family, int pixels, int style, int color, int background);
void zyn_js_tab_order(int id, int order);
void zyn_js_image_size(int id, int width, int height, int left, int top, int shownWidth, int shownHeight);
void zyn_js_put(int id, const void* rgba, int width, int height, int x, int y, int w, int h);
void zyn_js_start(int testHooks);
void zyn_js_request_pass();
void zyn_js_ended(int exitCode);
void zyn_js_error(const char* title, const char* text);
void zyn_js_beep(int type);
double zyn_js_time_of_day_ms();
double zyn_js_test_hold();
}

namespace desk {

namespace web {

namespace {

THostCore* current = nullptr;

// A test page lets its test hold the passes (WebHost.js) and the clock.
#ifdef ZYN_WEB_TEST_HOOKS
constexpr int kTestHooks = 1;
#else
constexpr int kTestHooks = 0;
#endif

/// A caption as shown: "&x" marks an accelerator (shown without the
/// ampersand), "&&" stands for "&".
std::string ShownCaption(const std::string& caption) {
    std::string out;
    out.reserve(caption.size());
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&') {
            out += caption[i];
        } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
            out += '&';
            ++i;
        }
    }
    return out;
}

TRect Union(const TRect& a, const TRect& b) {
    return TRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
}

long long Area(const TRect& r) {
    return static_cast<long long>(r.right - r.left) * static_cast<long long>(r.bottom - r.top);
}

int RgbOrMinus(TColor color) {
    try {
        return static_cast<int>(ColorToRGB(color));
    } catch (const Exception&) {
        return -1;  // out of the colour range: the page's own
    }
}

/// Brings the canvas's copies up to the pixels of the stage's picture `in`
/// in rows [top, bottom) and columns [left, right) and returns the part that
/// differed: a stage reports areas copied again unchanged (a hidden sprite's
/// last place, every frame), and the canvas needs only the pixels that
/// changed. `shown` holds the picture's pixels as last converted, `out` them
/// as the canvas stores them. A row is first compared whole with `shown`, a
/// loop the compiler vectorises; only a changed row is searched for its ends
/// and converted there.
template <typename In, typename Convert>
TRect SyncRows(const In* in, int width, std::uint32_t* shown, std::uint32_t* out, int left, int top, int right,
               int bottom, Convert convert) {
    int x0 = right, x1 = left, y0 = bottom, y1 = top;
    for (int y = top; y < bottom; ++y) {
        const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(y) * width;
        const In* src = in + row;
        std::uint32_t* was = shown + row;
        std::uint32_t differ = 0;
        for (int x = left; x < right; ++x) differ |= src[x] ^ was[x];
        if (differ == 0) continue;
        int a = left, b = right;
        while (src[a] == was[a]) ++a;
        while (src[b - 1] == was[b - 1]) --b;
        for (int x = a; x < b; ++x) {
            was[x] = src[x];
            out[row + x] = convert(src[x]);
        }
        x0 = std::min(x0, a);
        x1 = std::max(x1, b);
        y0 = std::min(y0, y);
        y1 = y + 1;
    }
    if (y0 >= y1) return TRect{};
    return TRect{Range16(x0), Range16(y0), Range16(x1), Range16(y1)};
}

TRect SyncRgba(const TBitmap& bitmap, std::uint32_t* shown, std::uint32_t* out, int left, int top, int right,
               int bottom) {
    const int width = bitmap.Width();
    if (bitmap.PixelFormat() == TPixelFormat::pf32bit) {
        return SyncRows(reinterpret_cast<const std::uint32_t*>(bitmap.Bits()), width, shown, out, left, top, right,
                        bottom,
                        [](std::uint32_t p) {  // 0x00RRGGBB
                            return 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
                        });
    }
    return SyncRows(reinterpret_cast<const std::uint16_t*>(bitmap.Bits()), width, shown, out, left, top, right, bottom,
                    [](std::uint16_t p) {  // 0x00BBGGRR is R, G, B bytes
                        return 0xFF000000u | static_cast<std::uint32_t>(PixelToRGB(TPixelFormat::pf16bit, p));
                    });
}

}  // namespace

// ---------------------------------------------------------------------------
// Start and end

THostCore::THostCore() { links_.emplace_back(); }  // id 0 is "no element"

THostCore::~THostCore() {
    if (current == this) current = nullptr;
    for (auto& link : links_)
        if (link && link->control) link->control->HostLink = nullptr;
}

THostCore* THostCore::Current() { return current; }

int THostCore::Run(TApplication& app) {
    if (running_) throw EInvalidOperation("The message loop is already running");
    app_ = &app;
    current = this;
    if (app.Terminated()) {  // an error before the loop
        Ended();
        return app.ExitCode();
    }
    running_ = true;
    Dispatch([&] {
        for (int i = 0; i < app.ComponentCount(); ++i)
            if (auto* form = dynamic_cast<TForm*>(app.Components(i)); form && !form->HostLink) Realise(*form);
        if (TForm* main = app.MainForm(); main && !main->Visible()) main->SetVisible(true);
    });
    if (!ended_) zyn_js_start(kTestHooks);
    return 0;
}

void THostCore::Ended() {
    if (ended_) return;
    ended_ = true;
    running_ = false;
    zyn_js_ended(app_ ? app_->ExitCode() : 1);
}

template <class F>
void THostCore::Dispatch(F&& f) {
    if (ended_) return;
    ++depth_;
    try {
        f();
    } catch (const std::exception& e) {
        Fail(&e);
    } catch (...) {
        Fail(nullptr);
    }
    --depth_;
    if (depth_ > 0) return;
    FlushPending();
    if (app_ && app_->Terminated()) Ended();
}

void THostCore::Fail(const std::exception* e) noexcept {
    try {
        if (e)
            app_->HandleException(*e);
        else
            app_->HandleUnknownException();
    } catch (...) {
        app_->Terminate(1);  // the error handler failed too: end anyway
    }
}

// ---------------------------------------------------------------------------
// Passes

int THostCore::Pass(bool present) {
    if (ended_ || !app_) return kEnded;
    bool done = true;
    passing_ = true;
    Dispatch([&] { done = app_->Idle(); });
    passing_ = false;
    if (present || ended_) Present();  // after an error the last frame stays visible under it
    if (ended_) return kEnded;
    return done ? kWait : kMore;
}

void THostCore::Present() {
    for (TLink* link : dirty_) {
        link->dirtyListed = false;
        const auto* image = link->control ? static_cast<TImage*>(link->control) : nullptr;
        const TBitmap* bitmap = image ? image->Picture().Bitmap() : nullptr;
        if (!bitmap || bitmap->Empty()) {
            link->dirtyCount = 0;
            continue;
        }
        const int w = bitmap->Width(), h = bitmap->Height();
        const bool resized = w != link->canvasWidth || h != link->canvasHeight;
        if (resized || link->dirtyAll) {
            if (resized) {
                link->canvasWidth = w;
                link->canvasHeight = h;
                link->shown.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0u);
                link->rgba.assign(link->shown.size(), 0xFF000000u);  // what 0 converts to
                PlacePicture(*link);
            }
            link->dirtyCount = 1;
            link->dirtyRects[0] = TRect{0, 0, Range16(w), Range16(h)};
        }
        link->dirtyAll = false;
        for (int i = 0; i < link->dirtyCount; ++i) {
            const TRect r = link->dirtyRects[i];
            const int left = std::clamp<int>(r.left, 0, w), right = std::clamp<int>(r.right, 0, w);
            const int top = std::clamp<int>(r.top, 0, h), bottom = std::clamp<int>(r.bottom, 0, h);
            if (left >= right || top >= bottom) continue;
            TRect c = SyncRgba(*bitmap, link->shown.data(), link->rgba.data(), left, top, right, bottom);
            if (resized) c = TRect{0, 0, Range16(w), Range16(h)};  // a resized canvas is cleared: the whole picture
            if (c.right > c.left)
                zyn_js_put(link->id, link->rgba.data(), w, h, c.left, c.top, c.right - c.left, c.bottom - c.top);
        }
        link->dirtyCount = 0;
    }
    dirty_.clear();
}

void THostCore::MarkDirty(TLink& link, const TRect& area) {
    if (area == TRect{} || static_cast<const TImage&>(*link.control).Stretch) {
        link.dirtyAll = true;
    } else if (!link.dirtyAll) {
        // Picture coordinates: the area is in the control's.
        TRect r = NormalisedRect(area);
        r.left = Range16(r.left - link.pictureLeft);
        r.right = Range16(r.right - link.pictureLeft);
        r.top = Range16(r.top - link.pictureTop);
        r.bottom = Range16(r.bottom - link.pictureTop);
        // A sprite's old and new rectangles mostly overlap: one that covers
        // no more than the two together takes the place of both, so that the
        // shared part is converted and uploaded once.
        bool merged = false;
        for (int i = 0; i < link.dirtyCount && !merged; ++i) {
            TRect& e = link.dirtyRects[i];
            const TRect u = Union(e, r);
            merged = Area(u) <= Area(e) + Area(r);
            if (merged) e = u;
        }
        if (merged) {
            // taken in
        } else if (link.dirtyCount < TLink::kMaxDirty) {
            link.dirtyRects[link.dirtyCount++] = r;
        } else {
            // Full: the last slot grows to hold this one too.
            TRect& last = link.dirtyRects[TLink::kMaxDirty - 1];
            last = Union(last, r);
        }
    }
    if (!link.dirtyListed) {
        link.dirtyListed = true;
        dirty_.push_back(&link);  // capacity reserved for every image
    }
    if (!passing_) zyn_js_request_pass();  // painted outside a pass: show it at the next one
}

// ---------------------------------------------------------------------------
// Elements

THostCore::TLink& THostCore::NewLink(TControl& control, TKind kind) {
    auto link = std::make_unique<TLink>();
    link->id = static_cast<int>(links_.size());
    link->control = &control;
    link->kind = kind;
    control.HostLink = link.get();
    links_.push_back(std::move(link));
    if (kind == TKind::Image) dirty_.reserve(static_cast<std::size_t>(++images_));  // MarkDirty never allocates
    return *links_.back();
}

THostCore::TLink* THostCore::LinkOf(const TControl& control) { return dynamic_cast<TLink*>(control.HostLink); }

void THostCore::Realise(TForm& form) {
    TLink& link = NewLink(form, TKind::Form);
    zyn_js_create(link.id, static_cast<int>(TKind::Form), 0, form.Name.c_str());
    zyn_js_text(link.id, form.Caption().c_str());
    const std::string family = form.Font.Name.empty() || form.Font.Name == "System" ? "" : form.Font.Name;
    zyn_js_form_style(link.id, family.c_str(), std::abs(form.Font.Height), form.Font.Style,
                      form.Font.Color < 0 ? -1 : RgbOrMinus(form.Font.Color), RgbOrMinus(clBtnFace));
    RealiseChildren(form, link.id);
    PlaceForm(form);
    zyn_js_visible(link.id, form.Visible());
}

void THostCore::RealiseChildren(TWinControl& parent, int parentId) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl& child = *parent.Controls(i);
        if (child.HostLink) continue;
        if (CreateElement(child, parentId))
            if (auto* win = dynamic_cast<TWinControl*>(&child)) RealiseChildren(*win, LinkOf(*win)->id);
    }
    ApplyTabOrder(parent);
}

bool THostCore::CreateElement(TControl& control, int parentId) {
    TKind kind;
    if (control.Is<TImage>())
        kind = TKind::Image;
    else if (control.Is<TLabel>())
        kind = TKind::Label;
    else if (control.Is<TButton>())
        kind = TKind::Button;
    else if (control.Is<TWinControl>() && !control.Is<TForm>())
        kind = TKind::Container;
    else {
        control.HostLink = &noElement_;
        return false;
    }
    TLink& link = NewLink(control, kind);
    zyn_js_create(link.id, static_cast<int>(kind), parentId, control.Name.c_str());
    ApplyText(control, link);
    ApplyBounds(control, link);
    zyn_js_visible(link.id, control.Visible());
    zyn_js_enabled(link.id, control.Enabled());
    if (kind == TKind::Image) MarkDirty(link, TRect{});
    return true;
}

void THostCore::ApplyTabOrder(TWinControl& parent) {
    for (int i = 0; i < parent.ControlCount(); ++i)
        if (auto* button = dynamic_cast<TButton*>(parent.Controls(i)))
            if (TLink* link = LinkOf(*button)) zyn_js_tab_order(link->id, button->TabOrder);
}

void THostCore::ApplyText(TControl& control, TLink& link) {
    if (auto* form = dynamic_cast<TForm*>(&control))
        zyn_js_text(link.id, form->Caption().c_str());
    else if (auto* label = dynamic_cast<TLabel*>(&control))
        zyn_js_text(link.id, ShownCaption(label->Caption()).c_str());
    else if (auto* button = dynamic_cast<TButton*>(&control))
        zyn_js_text(link.id, ShownCaption(button->Caption()).c_str());
}

void THostCore::ApplyBounds(TControl& control, TLink& link) {
    if (auto* form = dynamic_cast<TForm*>(&control)) {
        PlaceForm(*form);
        return;
    }
    zyn_js_bounds(link.id, control.Left(), control.Top(), std::max<int>(control.Width(), 0),
                  std::max<int>(control.Height(), 0));
    if (link.kind == TKind::Image) PlacePicture(link);
    if (auto* form = dynamic_cast<TForm*>(control.Parent())) PlaceForm(*form);
}

void THostCore::PlacePicture(TLink& link) {
    const auto& image = static_cast<const TImage&>(*link.control);
    const TRect at = image.PictureRect();
    const int left = at.left, top = at.top;
    link.pictureLeft = left;
    link.pictureTop = top;
    // A stretched picture fills the control; otherwise it shows at its own size.
    const int shownWidth = image.Stretch ? at.right - at.left : link.canvasWidth;
    const int shownHeight = image.Stretch ? at.bottom - at.top : link.canvasHeight;
    zyn_js_image_size(link.id, link.canvasWidth, link.canvasHeight, left, top, shownWidth, shownHeight);
}

void THostCore::PlaceForm(TForm& form) {
    // The client area grown so that every visible child fits at its place, as
    // the Qt host's window.
    const TClientSize size = FitClientArea(form, [](const TControl& c) { return LinkOf(c) != nullptr; });
    if (TLink* link = LinkOf(form)) zyn_js_bounds(link->id, form.Left(), form.Top(), size.Width, size.Height);
}

void THostCore::Queue(TControl& control) {
    control.HostLink = &pending_;
    pendingControls_.push_back(&control);
    if (depth_ == 0) FlushPending();
}

void THostCore::FlushPending() {
    if (pendingControls_.empty()) return;
    const std::vector<TControl*> controls = std::exchange(pendingControls_, {});
    for (TControl* c : controls)
        if (c->HostLink == &pending_ && c->Is<TForm>()) {
            c->HostLink = nullptr;
            Realise(static_cast<TForm&>(*c));
        }
    for (TControl* c : controls) {
        if (c->HostLink != &pending_) continue;  // realised with its form meanwhile
        c->HostLink = nullptr;
        TLink* parent = c->Parent() ? LinkOf(*c->Parent()) : nullptr;
        if (!parent) continue;  // no element to live in yet; asked again at the next change
        if (CreateElement(*c, parent->id)) {
            if (auto* win = dynamic_cast<TWinControl*>(c)) RealiseChildren(*win, LinkOf(*win)->id);
            ApplyTabOrder(*c->Parent());
        }
    }
}

void THostCore::ControlChanged(TControl& control, TControlChange what, const TRect& area) {
    if (!control.HostLink) {
        if (running_) Queue(control);
        return;
    }
    TLink* link = LinkOf(control);
    if (!link) return;
    switch (what) {
        case TControlChange::Repaint:
            if (link->kind == TKind::Image) MarkDirty(*link, area);
            return;
        case TControlChange::Bounds: ApplyBounds(control, *link); break;
        case TControlChange::Parent: {
            if (link->kind == TKind::Form) break;
            TLink* parent = control.Parent() ? LinkOf(*control.Parent()) : nullptr;
            if (!parent) {
                zyn_js_visible(link->id, 0);  // out of every form until it gets a parent with an element
                return;
            }
            zyn_js_create(link->id, -1, parent->id, nullptr);  // -1: move the element
            ApplyBounds(control, *link);
            zyn_js_visible(link->id, control.Visible());
            ApplyTabOrder(*control.Parent());
            break;
        }
        case TControlChange::Visible:
            zyn_js_visible(link->id, control.Visible());
            if (auto* form = dynamic_cast<TForm*>(control.Parent())) PlaceForm(*form);
            break;
        case TControlChange::Text: ApplyText(control, *link); break;
        case TControlChange::Style: break;  // a canvas paints its whole area
    }
    // The core does not report Enabled changes; pick them up with any other.
    zyn_js_enabled(link->id, control.Enabled());
}

void THostCore::ControlDestroyed(TControl& control) {
    if (std::exchange(control.HostLink, nullptr) == &pending_) std::erase(pendingControls_, &control);
    if (capture_ == &control) capture_ = nullptr;
    for (auto& link : links_) {
        if (!link || link->control != &control) continue;
        std::erase(dirty_, link.get());
        zyn_js_remove(link->id);
        // Children's elements go with it; their controls unlink themselves
        // when they are destroyed.
        link.reset();
    }
}

// ---------------------------------------------------------------------------
// Input

TControl* THostCore::ControlOf(int id) {
    if (id <= 0 || id >= static_cast<int>(links_.size()) || !links_[id]) return nullptr;
    return links_[id]->control;
}

int THostCore::Pointer(int id, int kind, int button, int shift, int x, int y) {
    TControl* c = ControlOf(id);
    if (!c || !c->Enabled() || ended_) return 0;
    if (button < 0 || button > 2) return 0;
    const auto mb = static_cast<TMouseButton>(button);
    const auto s = static_cast<TShiftState>(shift);
    int captured = 0;
    Dispatch([&] {
        switch (kind) {
            case kPointerDown:
                if (!capture_ && (c->ControlStyle() & csCaptureMouse)) {
                    capture_ = c;
                    captureButton_ = mb;
                    captured = 1;
                }
                c->DoMouseDown(mb, s, x, y);
                break;
            case kPointerMove: c->DoMouseMove(s, x, y); break;
            case kPointerUp:
                if (capture_ == c && mb == captureButton_) capture_ = nullptr;
                c->DoMouseUp(mb, s, x, y);
                break;
            default: break;
        }
    });
    Wake();
    return captured;
}

void THostCore::Click(int id) {
    TControl* c = ControlOf(id);
    if (!c || !c->Enabled()) return;
    Dispatch([&] { c->Click(); });
    Wake();
}

void THostCore::Close(int id) {
    auto* form = dynamic_cast<TForm*>(ControlOf(id));
    if (!form) return;
    Dispatch([&] { form->Close(); });
}

void THostCore::Wake() {
    if (!ended_) zyn_js_request_pass();
}

// ---------------------------------------------------------------------------
// Errors and sounds

void THostCore::ShowError(const std::string& text) {
    std::string title = "Error";
    if (app_ && app_->MainForm() && !app_->MainForm()->Caption().empty()) title = app_->MainForm()->Caption();
    zyn_js_error(title.c_str(), text.c_str());
}

void THostCore::Beep(unsigned type) { zyn_js_beep(static_cast<int>(type)); }

}  // namespace web

// ---------------------------------------------------------------------------

TWebClock::TWebClock()
    : startDay_(zyn_js_time_of_day_ms() / (kSecondsPerDay * 1000.0)), startMs_(emscripten_get_now()) {
#ifdef ZYN_WEB_TEST_HOOKS
    // A test page's clock stands from the start, before the form reads it.
    if (const double days = zyn_js_test_hold(); days >= 0) Hold(days);
#endif
}

double TWebClock::Now() {
    if (held_) return heldDays_;
    // Counting on past 1.0 after midnight, so that spans stay true.
    return startDay_ + (emscripten_get_now() - startMs_) / (kSecondsPerDay * 1000.0);
}

void TWebClock::Hold(double days) {
    held_ = true;
    heldDays_ = days;
}

TWebHost::TWebHost() : core_(std::make_unique<web::THostCore>()) {}
TWebHost::~TWebHost() = default;

int TWebHost::Run(TApplication& app) { return core_->Run(app); }
void TWebHost::ControlChanged(TControl& control, TControlChange what, const TRect& area) {
    core_->ControlChanged(control, what, area);
}
void TWebHost::ControlDestroyed(TControl& control) { core_->ControlDestroyed(control); }
void TWebHost::ShowError(const std::string& text) { core_->ShowError(text); }
void TWebHost::Beep(unsigned type) { core_->Beep(type); }
IClock& TWebHost::Clock() { return core_->Clock(); }

}  // namespace desk

// ---------------------------------------------------------------------------
// What the page calls

using desk::web::THostCore;

extern "C" {

/// One idle pass; with `present`, the changed areas go to the canvases
/// after it. 0: the application wants another, 1: it waits for input,
/// 2: it has ended.
EMSCRIPTEN_KEEPALIVE int zyn_web_pass(int present) {
    THostCore* core = THostCore::Current();
    return core ? core->Pass(present != 0) : THostCore::kEnded;
}

EMSCRIPTEN_KEEPALIVE void zyn_web_present() {
    if (THostCore* core = THostCore::Current()) core->Present();
}

EMSCRIPTEN_KEEPALIVE int zyn_web_pointer(int id, int kind, int button, int shift, int x, int y) {
    THostCore* core = THostCore::Current();
    return core ? core->Pointer(id, kind, button, shift, x, y) : 0;
}

EMSCRIPTEN_KEEPALIVE void zyn_web_click(int id) {
    if (THostCore* core = THostCore::Current()) core->Click(id);
}

EMSCRIPTEN_KEEPALIVE void zyn_web_close(int id) {
    if (THostCore* core = THostCore::Current()) core->Close(id);
}

#ifdef ZYN_WEB_TEST_HOOKS
// The test pages' hook: the clock under the test's control.
EMSCRIPTEN_KEEPALIVE void zyn_web_test_hold_clock(double days) {
    if (THostCore* core = THostCore::Current()) core->Clock().Hold(days);
}

EMSCRIPTEN_KEEPALIVE double zyn_web_test_now() {
    THostCore* core = THostCore::Current();
    return core ? core->Clock().Now() : -1.0;
}
#endif
}
