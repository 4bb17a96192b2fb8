// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
#include "QtHostCore.h"

#include <QCloseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace desk::qt {

TFormWidget::TFormWidget(THostCore& core, TForm& form)
    : TLinkedWidget(core, form, TWidgetKind::Form, nullptr) {}

void TFormWidget::closeEvent(QCloseEvent* e) { core_.CloseRequested(*this, *e); }

// ---------------------------------------------------------------------------

TImageWidget::TImageWidget(THostCore& core, TImage& image, QWidget* parent)
    : TLinkedWidget(core, image, TWidgetKind::Image, parent) {
    setAttribute(Qt::WA_OpaquePaintEvent, (image.ControlStyle() & csOpaque) != 0);
}

const QImage& TImageWidget::Frame(const TBitmap& bitmap) {
    if (bitmap.Bits() != frameBits_ || bitmap.Width() != frameWidth_ || bitmap.Height() != frameHeight_ ||
        bitmap.PixelFormat() != frameFormat_) {
        frameBits_ = bitmap.Bits();
        frameWidth_ = bitmap.Width();
        frameHeight_ = bitmap.Height();
        frameFormat_ = bitmap.PixelFormat();
        // 0x00RRGGBB words and 5-6-5 words are Qt's RGB32 and RGB16 layouts;
        // RGB32 ignores the top byte, so the pixels paint opaque as stored.
        const QImage::Format format =
            frameFormat_ == TPixelFormat::pf32bit ? QImage::Format_RGB32 : QImage::Format_RGB16;
        frame_ = QImage(reinterpret_cast<const uchar*>(frameBits_), frameWidth_, frameHeight_,
                        bitmap.Stride(), format);
    }
    return frame_;
}

void TImageWidget::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    // Whole pixels only: at an integer device-pixel ratio every picture
    // pixel becomes an exact block of device pixels.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRegion& region = e->region();
    const auto* image = static_cast<const TImage*>(control);
    const TBitmap* bitmap = image != nullptr ? image->Picture().Bitmap() : nullptr;
    QRect picture;
    if (bitmap != nullptr && !bitmap->Empty()) {
        const QImage& frame = Frame(*bitmap);
        const TRect shown = image->PictureRect();
        if (image->Stretch) {
            picture = rect();
            painter.setClipRegion(region);
            painter.drawImage(picture, frame);
        } else {
            const QPoint at(shown.left, shown.top);
            picture = QRect(at, frame.size());
            for (const QRect& r : region) {
                const QRect target = r & picture;
                if (!target.isEmpty()) painter.drawImage(target.topLeft(), frame, target.translated(-at));
            }
            if (!region.isEmpty()) core_.ImagePainted(*this, region.begin()->topLeft());
        }
    }
    // An opaque control paints all of its area: outside the picture, the
    // window's background.
    if (testAttribute(Qt::WA_OpaquePaintEvent) && !picture.contains(region.boundingRect())) {
        for (const QRect& r : region.subtracted(picture)) painter.fillRect(r, palette().window());
    }
}

// ---------------------------------------------------------------------------

TLabelWidget::TLabelWidget(THostCore& core, TLabel& label, QWidget* parent)
    : TLinkedWidget(core, label, TWidgetKind::Label, parent) {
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
