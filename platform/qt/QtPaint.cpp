// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Painting: repaint requests, the image widget's paint straight from the
// bitmap's pixels, and on X11 the wait for the X server before a frame's paint.
#include "QtHostCore.h"

#include <QBackingStore>
#include <QPaintEvent>
#include <QPainter>

#include <utility>

namespace desk::qt {

namespace {

/// The area (control coordinates) as a widget rectangle: normalised,
/// (0, 0, 0, 0) meaning all of it.
QRect RepaintRect(const TRect& a, const QWidget& w) {
    if (a == TRect{}) return w.rect();
    const TRect n = NormalisedRect(a);
    return QRect(n.left, n.top, n.right - n.left, n.bottom - n.top) & w.rect();
}

// How long a continuous pass must have run by its first repaint request for
// the wait of SyncBackingStore to be made there rather than at the paint.
// After a short frame (ORBIX3's first seconds: about 2 us) the X server is
// still busy with the last image both there and at the paint, and waiting
// early only leaves the program's repaint requests and the dispatch of the
// paint undone meanwhile; with the program and the server on one CPU it cost
// a seventh of the pass rate. After a long one (12 us) waiting at the paint
// finds the server asleep more often: waiting early gave 5 % more passes with
// the server on a CPU of its own, and the same rate on one CPU.
constexpr std::chrono::microseconds kSyncAfter{6};

}  // namespace

void THostCore::Repaint(QWidget& w, const TRect& area) {
    const QRect r = RepaintRect(area, w);
    if (syncAtRepaint_) {
        syncAtRepaint_ = false;
        if (TClock::now() - passStart_ >= kSyncAfter) SyncBackingStore();
    }
    if (!r.isEmpty()) w.update(r);  // Qt merges these into the next paint
}

void THostCore::ImagePainted(QWidget& widget, QPoint at) {
    lastPainted_ = &widget;
    lastPaintedAt_ = at;
}

void THostCore::SyncBackingStore() {
    // On X11 Qt's backing store lends its image to the X server by shared
    // memory, and before it paints over an area that it sent last it waits
    // for the server to be done with it: one round trip per frame, the
    // stage's areas overlapping from frame to frame. Waited for when the
    // paint after the frame begins, the round trip finds the server asleep
    // once the frame takes longer than the server's copy of the last one,
    // and the server is woken twice a pass. Waited for at the first repaint
    // request of a continuous pass instead (the stage's present, after it
    // has erased, tested and drawn its sprites), the server has copied
    // meanwhile and seldom sleeps yet, and the paint needs no wait. After a
    // short frame (kSyncAfter) the server is still busy at both places, and
    // the wait is left to the paint, so that the repaint requests and the
    // paint's dispatch run while the server copies. Only the
    // backing store's image must be left alone until then; the picture that
    // the repaint requests are about is the program's own. Beginning and
    // ending a paint on one pixel of the last painted area is what makes the
    // backing store wait; nothing is drawn or sent.
    QWidget* const painted = std::exchange(lastPainted_, nullptr).data();
    if (painted == nullptr || !painted->isVisible()) return;
    QWidget* const window = painted->window();
    QBackingStore* const store = window->backingStore();
    if (store == nullptr) return;
    const QPoint at = painted->mapTo(window, lastPaintedAt_);
    store->beginPaint(QRegion(at.x(), at.y(), 1, 1));
    store->endPaint();
}

// ---------------------------------------------------------------------------
// The image widget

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
        frame_ = QImage(reinterpret_cast<const uchar*>(frameBits_), frameWidth_, frameHeight_, bitmap.Stride(), format);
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

}  // namespace desk::qt
