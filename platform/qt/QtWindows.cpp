// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Windows and widgets: a top-level window per form, a widget per control,
// created lazily for controls made later, kept in step with each change.
#include "QtHostCore.h"

#include <QFont>
#include <QPalette>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace desk::qt {

namespace {

// The links of a control besides its widget's (TControlLink): one waiting
// for its widget, and one that never gets one (windowless controls that paint
// nothing, such as sprites). Markers without data, compared by address; a
// control may still point at one after its host has gone.
struct TStateLink final : THostLink {};
TStateLink pendingLink;
TStateLink noWidgetLink;

// The link of a control shown by w (a linked widget), or that it has none.
THostLink* LinkFor(QWidget* w) {
    if (w == nullptr) return &noWidgetLink;
    return dynamic_cast<TControlLink*>(w);
}

int NonNegative(int v) { return std::max(v, 0); }

/// Puts a child widget at its control's place. A label is at least as large
/// as its text, as the desktop's self-sizing labels are.
void Place(const TControl& control, QWidget& w) {
    QRect r(control.Left(), control.Top(), NonNegative(control.Width()), NonNegative(control.Height()));
    if (qobject_cast<QLabel*>(&w) != nullptr) r.setSize(r.size().expandedTo(w.sizeHint()));
    w.setGeometry(r);
}

void ApplyFont(const TForm& form, QWidget& w) {
    QFont font = QApplication::font();
    if (!form.Font.Name.empty() && form.Font.Name != "System") font.setFamily(QString::fromStdString(form.Font.Name));
    if (form.Font.Height != 0) font.setPixelSize(std::abs(form.Font.Height));
    // Style bits in the desktop's order: bold, italic, underline, strike-out.
    font.setBold((form.Font.Style & 1) != 0);
    font.setItalic((form.Font.Style & 2) != 0);
    font.setUnderline((form.Font.Style & 4) != 0);
    font.setStrikeOut((form.Font.Style & 8) != 0);
    w.setFont(font);
    // A system colour (clWindowText, the default) keeps the desktop theme's
    // text colour, which matches the theme's background; an RGB one is used.
    if (form.Font.Color < 0) return;
    try {
        const TColor rgb = ColorToRGB(form.Font.Color);
        QPalette palette = w.palette();
        palette.setColor(QPalette::WindowText, QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF));
        w.setPalette(palette);
    } catch (const Exception&) {
        // out of the colour range: the theme's colour stays
    }
}

/// The client size a form's window gets (FitClientArea over the controls
/// that have widgets).
QSize FitClient(const TForm& form) {
    const TClientSize size = FitClientArea(form, [](const TControl& c) { return WidgetOf(c) != nullptr; });
    return {size.Width, size.Height};
}

}  // namespace

QWidget* WidgetOf(const TControl& control) {
    auto* link = dynamic_cast<TControlLink*>(control.HostLink);
    return link != nullptr ? &link->Widget() : nullptr;
}

void THostCore::RealiseAll(TApplication& app) {
    for (int i = 0; i < app.ComponentCount(); ++i)
        if (auto* form = dynamic_cast<TForm*>(app.Components(i)); form != nullptr && !WidgetOf(*form))
            RealiseForm(*form);
    if (TForm* main = app.MainForm(); main != nullptr && !main->Visible()) main->SetVisible(true);
}

void THostCore::RealiseForm(TForm& form) {
    auto* w = new TFormWidget(*this, form);  // top-level; deleted with its form or the host
    form.HostLink = w;
    forms_.push_back(&form);
    w->setWindowTitle(QString::fromStdString(form.Caption()));
    ApplyFont(form, *w);
    RealiseChildren(form, *w);
    PlaceForm(form, *w);
    w->setEnabled(form.Enabled());
    if (form.Visible()) w->show();
}

void THostCore::RealiseChildren(TWinControl& parent, QWidget& parentWidget) {
    for (int i = 0; i < parent.ControlCount(); ++i) {
        TControl& child = *parent.Controls(i);
        if (WidgetOf(child)) continue;
        QWidget* w = CreateWidget(child, parentWidget);
        child.HostLink = LinkFor(w);
        if (auto* win = dynamic_cast<TWinControl*>(&child); w != nullptr && win != nullptr) RealiseChildren(*win, *w);
    }
    // Windowed controls stay above windowless ones, as on the desktop.
    for (int i = 0; i < parent.ControlCount(); ++i)
        if (QWidget* w = WidgetOf(*parent.Controls(i)); w != nullptr && parent.Controls(i)->Is<TWinControl>())
            w->raise();
    ApplyTabOrder(parent);
}

QWidget* THostCore::CreateWidget(TControl& control, QWidget& parentWidget) {
    QWidget* w = nullptr;  // owned by its parent widget
    if (auto* image = dynamic_cast<TImage*>(&control))
        w = new TImageWidget(*this, *image, &parentWidget);
    else if (auto* label = dynamic_cast<TLabel*>(&control))
        w = new TLabelWidget(*this, *label, &parentWidget);
    else if (auto* button = dynamic_cast<TButton*>(&control))
        w = new TButtonWidget(*this, *button, &parentWidget);
    else if (auto* win = dynamic_cast<TWinControl*>(&control); win != nullptr && !control.Is<TForm>())
        w = new TContainerWidget(*this, *win, &parentWidget);
    else
        return nullptr;
    Place(control, *w);
    w->setEnabled(control.Enabled());
    w->setVisible(control.Visible());
    return w;
}

void THostCore::ApplyTabOrder(TWinControl& parent) {
    std::vector<std::pair<int, QWidget*>> order;
    for (int i = 0; i < parent.ControlCount(); ++i)
        if (auto* button = dynamic_cast<TButton*>(parent.Controls(i)))
            if (QWidget* w = WidgetOf(*button)) order.emplace_back(button->TabOrder, w);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1].second, order[i].second);
}

void THostCore::PlaceForm(TForm& form, QWidget& w) {
    w.resize(FitClient(form));
    w.move(form.Left(), form.Top());  // the window manager may place it elsewhere
}

void THostCore::GrowToFit(TControl& child) {
    auto* form = dynamic_cast<TForm*>(child.Parent());
    QWidget* w = form != nullptr ? WidgetOf(*form) : nullptr;
    if (w == nullptr) return;
    const QSize need = FitClient(*form);
    if (w->width() < need.width() || w->height() < need.height()) w->resize(w->size().expandedTo(need));
}

void THostCore::Queue(TControl& control) {
    control.HostLink = &pendingLink;
    pending_.push_back(&control);
    if (flushScheduled_) return;
    flushScheduled_ = true;
    // Later, when the control's construction is complete.
    QMetaObject::invokeMethod(
        &anchor_, [this] { FlushPending(); }, Qt::QueuedConnection);
}

void THostCore::FlushPending() {
    flushScheduled_ = false;
    if (!running_) {
        for (TControl* c : std::exchange(pending_, {})) c->HostLink = nullptr;
        return;
    }
    const std::vector<TControl*> controls = std::exchange(pending_, {});
    for (TControl* c : controls)
        if (c->HostLink == &pendingLink && c->Is<TForm>()) {
            c->HostLink = nullptr;
            RealiseForm(static_cast<TForm&>(*c));
        }
    for (TControl* c : controls) {
        if (c->HostLink != &pendingLink) continue;  // realised with its form meanwhile
        c->HostLink = nullptr;
        QWidget* parent = c->Parent() != nullptr ? WidgetOf(*c->Parent()) : nullptr;
        if (parent == nullptr) {
            // No window to live in yet; asked again at the next change. Controls
            // that never get a widget are marked so once and for all.
            if (!c->Is<TImage>() && !c->Is<TLabel>() && !c->Is<TWinControl>()) c->HostLink = &noWidgetLink;
            continue;
        }
        QWidget* w = CreateWidget(*c, *parent);
        c->HostLink = LinkFor(w);
        if (w == nullptr) continue;
        if (auto* win = dynamic_cast<TWinControl*>(c)) {
            RealiseChildren(*win, *w);
            w->raise();
        } else {
            // Below the windowed siblings, above the windowless ones.
            for (QObject* sibling : parent->children())
                if (auto* link = dynamic_cast<TControlLink*>(sibling);
                    link != nullptr && link->control != nullptr && link->control->Is<TWinControl>()) {
                    w->stackUnder(static_cast<QWidget*>(sibling));
                    break;
                }
        }
        ApplyTabOrder(*c->Parent());
        GrowToFit(*c);
    }
}

void THostCore::ControlChanged(TControl& control, TControlChange what, const TRect& area) {
    if (control.HostLink == nullptr) {
        if (running_) Queue(control);
        return;
    }
    QWidget* w = WidgetOf(control);
    if (w == nullptr) return;
    switch (what) {
        case TControlChange::Repaint: Repaint(*w, area); return;
        case TControlChange::Bounds: ApplyBounds(control, *w); break;
        case TControlChange::Parent: ApplyParent(control, *w); break;
        case TControlChange::Visible:
            if (control.Is<TForm>() && !running_) break;  // windows show only while the loop runs
            w->setVisible(control.Visible());
            GrowToFit(control);
            break;
        case TControlChange::Text: ApplyText(control, *w); break;
        case TControlChange::Style:
            if (control.Is<TImage>())
                w->setAttribute(Qt::WA_OpaquePaintEvent, (control.ControlStyle() & csOpaque) != 0);
            break;
    }
    // The core does not report Enabled changes; pick them up with any other.
    w->setEnabled(control.Enabled());
}

void THostCore::ApplyBounds(TControl& control, QWidget& w) {
    if (auto* form = dynamic_cast<TForm*>(&control)) {
        PlaceForm(*form, w);
        return;
    }
    Place(control, w);
    GrowToFit(control);
}

void THostCore::ApplyParent(TControl& control, QWidget& w) {
    if (control.Is<TForm>()) return;
    QWidget* parentWidget = control.Parent() != nullptr ? WidgetOf(*control.Parent()) : nullptr;
    if (parentWidget == nullptr) {
        w.hide();  // out of every window until it gets a parent with one
        return;
    }
    if (w.parentWidget() != parentWidget) {
        w.setParent(parentWidget);  // hides it
        if (control.Is<TWinControl>()) w.raise();
    }
    Place(control, w);
    w.setVisible(control.Visible());
    ApplyTabOrder(*control.Parent());
    GrowToFit(control);
}

void THostCore::ApplyText(TControl& control, QWidget& w) {
    if (auto* form = dynamic_cast<TForm*>(&control)) {
        w.setWindowTitle(QString::fromStdString(form->Caption()));
    } else if (auto* label = dynamic_cast<TLabel*>(&control)) {
        static_cast<QLabel&>(w).setText(LabelText(label->Caption()));
        Place(control, w);  // the text may need more room
    } else if (auto* button = dynamic_cast<TButton*>(&control)) {
        static_cast<QPushButton&>(w).setText(QString::fromStdString(button->Caption()));
    }
}

void THostCore::Unlink(QWidget& w) {
    const auto unlinkOne = [](QObject* o) {
        if (auto* link = dynamic_cast<TControlLink*>(o); link != nullptr && link->control != nullptr) {
            link->control->HostLink = nullptr;
            link->control = nullptr;
        }
    };
    unlinkOne(&w);
    for (QWidget* child : w.findChildren<QWidget*>()) unlinkOne(child);
}

void THostCore::ControlDestroyed(TControl& control) {
    QWidget* w = WidgetOf(control);
    if (std::exchange(control.HostLink, nullptr) == &pendingLink) std::erase(pending_, &control);
    if (w == nullptr) return;
    std::erase(forms_, &control);
    Unlink(*w);  // also the widgets of its children, which Qt deletes with it
    w->hide();
    // Inside a dispatch the widget's own handler may still be on the stack.
    if (depth_ > 0)
        w->deleteLater();
    else
        delete w;
}

}  // namespace desk::qt
