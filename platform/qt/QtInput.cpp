// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Input: mouse events in client coordinates to the control they happened on
// (or, outside one without the capture style, to the one under the pointer),
// clicks and close requests.
#include "QtHostCore.h"

#include <QCloseEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace desk::qt {

namespace {

int Clamp16(double v) { return static_cast<int>(std::clamp(std::floor(v), double{INT16_MIN}, double{INT16_MAX})); }

std::optional<TMouseButton> MapButton(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return TMouseButton::mbLeft;
        case Qt::RightButton: return TMouseButton::mbRight;
        case Qt::MiddleButton: return TMouseButton::mbMiddle;
        default: return std::nullopt;
    }
}

TShiftState ShiftOf(const QMouseEvent& e) {
    TShiftState s = 0;
    const Qt::KeyboardModifiers m = e.modifiers();
    const Qt::MouseButtons b = e.buttons();
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::AltModifier) s |= ssAlt;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    if (b & Qt::LeftButton) s |= ssLeft;
    if (b & Qt::RightButton) s |= ssRight;
    if (b & Qt::MiddleButton) s |= ssMiddle;
    return s;
}

}  // namespace

void THostCore::Mouse(QWidget& widget, TControlLink& link, const QMouseEvent& e, TMouseKind kind) {
    TControl* const c = link.control;
    if (c == nullptr || !c->Enabled()) return;
    TMouseButton button = TMouseButton::mbLeft;
    if (kind != TMouseKind::Move) {
        const std::optional<TMouseButton> b = MapButton(e.button());
        if (!b) return;
        button = *b;
    }
    // Logical position, floored: at an integer device-pixel ratio every device
    // pixel of a control pixel maps to that pixel.
    const int x = Clamp16(e.position().x());
    const int y = Clamp16(e.position().y());
    const bool inside = x >= 0 && y >= 0 && x < widget.width() && y < widget.height();
    TShiftState shift = ShiftOf(e);
    if (kind == TMouseKind::DoublePress) shift |= ssDouble;
    // Qt keeps sending to the pressed widget while a button is held. Only
    // controls with the capture style (and buttons, which capture natively)
    // keep what happens outside them; otherwise it goes to whatever is under
    // the pointer, as without a capture.
    const bool native = link.kind == TWidgetKind::Button;
    const bool captures = native || (c->ControlStyle() & csCaptureMouse) != 0;
    if (!inside && !captures) {
        if (kind == TMouseKind::Release && button == TMouseButton::mbLeft) link.leftPressed = false;
        Redirect(widget, kind, button, shift, x, y);
        return;
    }
    switch (kind) {
        case TMouseKind::Press:
        case TMouseKind::DoublePress:
            if (button == TMouseButton::mbLeft) link.leftPressed = true;
            Dispatch([&] { c->DoMouseDown(button, shift, x, y); });
            break;
        case TMouseKind::Move: Dispatch([&] { c->DoMouseMove(shift, x, y); }); break;
        case TMouseKind::Release: {
            const bool click = button == TMouseButton::mbLeft && link.leftPressed && inside && !native;
            if (button == TMouseButton::mbLeft) link.leftPressed = false;
            if (click) {
                Dispatch([&] { c->Click(); });
                if (link.control != c) return;  // destroyed by its handler
            }
            Dispatch([&] { c->DoMouseUp(button, shift, x, y); });
            break;
        }
    }
}

void THostCore::Redirect(QWidget& from, TMouseKind kind, TMouseButton button, TShiftState shift, int x, int y) {
    QWidget* window = from.window();
    const QPoint at = from.mapTo(window, QPoint(x, y));
    if (!window->rect().contains(at)) return;  // outside the program's window
    QWidget* under = window->childAt(at);
    for (QWidget* w = under != nullptr ? under : window; w != nullptr; w = w->parentWidget()) {
        auto* link = dynamic_cast<TControlLink*>(w);
        if (link == nullptr || link->control == nullptr) continue;
        TControl* const c = link->control;
        if (!c->Enabled()) return;
        const QPoint p = w->mapFrom(window, at);
        Dispatch([&] {
            switch (kind) {
                case TMouseKind::Press:
                case TMouseKind::DoublePress: c->DoMouseDown(button, shift, p.x(), p.y()); break;
                case TMouseKind::Move: c->DoMouseMove(shift, p.x(), p.y()); break;
                case TMouseKind::Release: c->DoMouseUp(button, shift, p.x(), p.y()); break;
            }
        });
        return;
    }
}

void THostCore::ButtonClicked(TControlLink& link) {
    if (TControl* c = link.control) Dispatch([&] { c->Click(); });
}

void THostCore::CloseRequested(TControlLink& link, QCloseEvent& e) {
    auto* form = static_cast<TForm*>(link.control);
    if (form == nullptr || app_ == nullptr || app_->Terminated()) {
        e.accept();
        return;
    }
    // The form decides: it hides, or it ends the application (main form).
    e.ignore();
    Dispatch([&] { form->Close(); });
}

}  // namespace desk::qt
