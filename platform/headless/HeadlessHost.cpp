// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The headless host: deterministic idle passes, injected input, recorded output.
#include "desk/HeadlessHost.h"

#include <cmath>
#include <stdexcept>

namespace desk {

namespace {

// Position of a control's client origin relative to its top-level form.
TPoint FormOffset(const TControl& control) {
    // The climb stops at the control that has no parent, whose own Left and Top are left out, so a
    // top-level form gives (0, 0). The sums are long long and are narrowed only once, at the end.
    long long x = 0, y = 0;
    for (const TControl* c = &control; c->Parent(); c = c->Parent()) {
        x += c->Left();
        y += c->Top();
    }
    return TPoint{Range16(x), Range16(y)};
}

void DrawControls(TBitmap& out, const TWinControl& parent, int originX, int originY);

void DrawImage(TBitmap& out, TImage& image, int x, int y) {
    const TBitmap* picture = image.Picture().Bitmap();
    // An image without a bitmap, or with an empty one, leaves what lies beneath it untouched.
    if (!picture || picture->Empty()) return;
    const int w = image.Width(), h = image.Height();
    const TRect at = image.PictureRect();
    if (image.Stretch) {
        StretchBlt(out, x + at.left, y + at.top, at.right - at.left, at.bottom - at.top, *picture, 0, 0,
                   picture->Width(), picture->Height(), SRCCOPY);
        return;
    }
    const int px = x + at.left, py = y + at.top;
    // Only the part inside the control shows.
    const int left = std::max(x, px), top = std::max(y, py);
    // Example: a control 100 wide at x = 10 with a 140 wide picture at at.left = -20 gives px =
    // -10, left = 10 and right = min(110, 130) = 110, so 100 columns are copied from picture
    // column left - px = 20.
    const int right = std::min(x + w, px + picture->Width()), bottom = std::min(y + h, py + picture->Height());
    if (left < right && top < bottom)
        StretchBlt(out, left, top, right - left, bottom - top, *picture, left - px, top - py, right - left,
                   bottom - top, SRCCOPY);
}

void FillBox(TBitmap& out, int l, int t, int r, int b, TColor color) {
    out.Canvas().Brush.Color = color;
    out.Canvas().FillRect(TRect{Range16(l), Range16(t), Range16(r), Range16(b)});
}

void DrawControls(TBitmap& out, const TWinControl& parent, int originX, int originY) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl* c = parent.Controls(i);
        // Skipping a hidden container skips its children too, since the descent below is not
        // reached.
        if (!c->Visible()) continue;
        const int x = originX + c->Left(), y = originY + c->Top(), w = c->Width(), h = c->Height();
        if (auto* image = dynamic_cast<TImage*>(c)) {
            DrawImage(out, *image, x, y);
        } else if (dynamic_cast<TButton*>(c)) {
            FillBox(out, x, y, x + w, y + h, clBtnShadow);
            // Inset by one pixel on each side, so the shadow box stays visible as a frame.
            FillBox(out, x + 1, y + 1, x + w - 1, y + h - 1, clSilver);
        } else if (dynamic_cast<TLabel*>(c)) {
            FillBox(out, x, y + h - 1, x + w, y + h, clGrayText);  // a thin line along its bottom edge
        }
        // Kept outside the chain above so that a control drawn there can still have children,
        // which are drawn over it with its corner as their origin.
        if (auto* container = dynamic_cast<TWinControl*>(c)) DrawControls(out, *container, x, y);
    }
}

}  // namespace

THeadlessHost::THeadlessHost(double startDays) : clock_(startDays) {}

// Runs f and lets no exception out: it goes to the application's handler or, while there is no
// application, its text is kept in errors_.
template <class F>
void THeadlessHost::Dispatch(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        if (Application)
            Application->HandleException(e);
        else
            errors_.emplace_back(e.what());
    } catch (...) {
        if (Application)
            Application->HandleUnknownException();
        else
            errors_.emplace_back("Unknown error");
    }
}

// --- idle passes

bool THeadlessHost::Idle() {
    // Stays true when there is no application or the pass throws; Run takes that as a reason to
    // stop.
    bool done = true;
    Dispatch([&] {
        if (Application) done = Application->Idle();
    });
    return done;
}

void THeadlessHost::Idle(int n, double stepSeconds) {
    for (int i = 0; i < n; ++i) {
        if (Application && Application->Terminated()) return;
        // The clock moves before the pass, so the first pass already sees the start time plus one
        // step.
        clock_.AdvanceSeconds(stepSeconds);
        Idle();
    }
}

void THeadlessHost::RunFor(double seconds, double stepSeconds) {
    // Written as a negation so that NaN is refused along with zero and negative steps.
    if (!(stepSeconds > 0.0)) throw std::invalid_argument("RunFor needs a positive step");
    // A whole number of steps, so that rounding of the clock sum cannot add one.
    const double steps = std::ceil(seconds / stepSeconds - 1e-9);
    // A part step counts as a whole one: 2.5 seconds in steps of 1 make 3 passes. Zero or negative
    // seconds make none.
    for (double i = 0; i < steps; ++i) {
        if (Application && Application->Terminated()) return;
        clock_.AdvanceSeconds(stepSeconds);
        Idle();
    }
}

int THeadlessHost::Run(TApplication& app) {
    for (long long pass = 0; !app.Terminated(); ++pass) {
        // A limit of 3 lets passes 0, 1 and 2 run; zero or less means no limit.
        if (RunPassLimit > 0 && pass >= RunPassLimit) break;
        clock_.AdvanceSeconds(RunStepSeconds);
        if (Idle() && !app.Terminated()) break;  // nothing would ever wake the loop again
    }
    return app.ExitCode();
}

// --- input

void THeadlessHost::MouseDown(TControl& control, TMouseButton button, int x, int y, TShiftState shift) {
    Dispatch([&] {
        // The first press holds the capture: a second button pressed meanwhile changes neither the
        // control nor the button that releases it.
        if (!capture_ && (control.ControlStyle() & csCaptureMouse)) {
            capture_ = &control;
            captureButton_ = button;
        }
        control.DoMouseDown(button, shift, x, y);
    });
}

// Picks the control that gets a move or release and rewrites x and y into its coordinates. With
// control at 10 and the capturing one at 50, x = 60 becomes 60 + 10 - 50 = 20. Both offsets are
// form-relative, so the two controls must share a form.
TControl& THeadlessHost::CaptureTarget(TControl& control, int& x, int& y) const {
    if (!capture_ || capture_ == &control) return control;
    const TPoint from = FormOffset(control), to = FormOffset(*capture_);
    x += from.x - to.x;
    y += from.y - to.y;
    return *capture_;
}

void THeadlessHost::MouseMove(TControl& control, int x, int y, TShiftState shift) {
    // CaptureTarget must run before x and y are read as arguments; C++17 guarantees that order for
    // this call form.
    Dispatch([&] { CaptureTarget(control, x, y).DoMouseMove(shift, x, y); });
}

void THeadlessHost::MouseUp(TControl& control, TMouseButton button, int x, int y, TShiftState shift) {
    Dispatch([&] {
        TControl& target = CaptureTarget(control, x, y);
        // Released after the target is chosen but before its handler runs, so the capture is gone
        // even if the handler throws. Another button's release still goes to the capturing control
        // and keeps the capture.
        if (capture_ && button == captureButton_) capture_ = nullptr;
        target.DoMouseUp(button, shift, x, y);
    });
}

void THeadlessHost::Click(TControl& control) {
    Dispatch([&] { control.Click(); });
}

// --- output

const TBitmap* THeadlessHost::VisiblePicture(TImage& image) const { return image.Picture().Bitmap(); }

void THeadlessHost::SaveImagePng(TImage& image, const std::string& path) const {
    const TBitmap* picture = VisiblePicture(image);
    // Thrown straight to the caller, not routed through Dispatch.
    if (!picture) throw EInvalidOperation("Image " + image.Name + " holds no bitmap");
    picture->SaveToFile(path);
}

TBitmap THeadlessHost::RenderForm(TForm& form) const {
    TBitmap out(form.ClientWidth(), form.ClientHeight());
    FillBox(out, 0, 0, out.Width(), out.Height(), clBtnFace);
    DrawControls(out, form, 0, 0);
    return out;
}

void THeadlessHost::ClearRecords() {
    beeps_.clear();
    errors_.clear();
    repaints_.clear();
}

// --- THost

void THeadlessHost::ControlChanged(TControl& control, TControlChange what, const TRect& area) {
    if (what == TControlChange::Repaint && RecordRepaints) repaints_.push_back(TRepaint{&control, area});
}

void THeadlessHost::ControlDestroyed(TControl& control) {
    // Both the capture and the repaint records hold plain pointers, so they must be dropped here
    // before the control goes away.
    if (capture_ == &control) capture_ = nullptr;
    std::erase_if(repaints_, [&](const TRepaint& r) { return r.Control == &control; });
}

// Shares errors_ with the exceptions Dispatch records when there is no application.
void THeadlessHost::ShowError(const std::string& text) { errors_.push_back(text); }

void THeadlessHost::Beep(unsigned type) { beeps_.push_back(type); }

}  // namespace desk
