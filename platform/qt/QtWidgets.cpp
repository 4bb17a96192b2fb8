// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The widgets that show the controls: each hands its mouse events to the host.
#include "QtHostCore.h"

#include <QCloseEvent>

namespace desk::qt {

QString LabelText(const std::string& caption) {
    // "&x" marks an accelerator (shown without the ampersand), "&&" is "&".
    const QString s = QString::fromStdString(caption);
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'&') {
            if (i + 1 < s.size() && s[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += s[i];
    }
    return out;
}

// ---------------------------------------------------------------------------

TFormWidget::TFormWidget(THostCore& core, TForm& form) : TLinkedWidget(core, form, TWidgetKind::Form, nullptr) {}

void TFormWidget::closeEvent(QCloseEvent* e) { core_.CloseRequested(*this, *e); }

// ---------------------------------------------------------------------------

TLabelWidget::TLabelWidget(THostCore& core, TLabel& label, QWidget* parent)
    : TLinkedWidget(core, label, TWidgetKind::Label, parent) {
    // Plain text keeps a caption that looks like HTML from being rendered as markup.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setText(LabelText(label.Caption()));
}

// ---------------------------------------------------------------------------

TButtonWidget::TButtonWidget(THostCore& core, TButton& button, QWidget* parent)
    : TLinkedWidget(core, button, TWidgetKind::Button, parent) {
    setAutoDefault(false);
    setText(QString::fromStdString(button.Caption()));
    connect(this, &QPushButton::clicked, this, [this] { core_.ButtonClicked(*this); });
}

void TButtonWidget::mousePressEvent(QMouseEvent* e) {
    QPushButton::mousePressEvent(e);
    Forward(*e, TMouseKind::Press);
}

// QWidget's double-click handler would call the virtual mousePressEvent above, and the control
// would also get an ordinary Press.
void TButtonWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    QPushButton::mousePressEvent(e);  // a second press for the button itself
    Forward(*e, TMouseKind::DoublePress);
}

void TButtonWidget::mouseMoveEvent(QMouseEvent* e) {
    QPushButton::mouseMoveEvent(e);
    Forward(*e, TMouseKind::Move);
}

void TButtonWidget::mouseReleaseEvent(QMouseEvent* e) {
    QPushButton::mouseReleaseEvent(e);  // a click fires OnClick before the release reaches the control
    Forward(*e, TMouseKind::Release);
}

}  // namespace desk::qt
