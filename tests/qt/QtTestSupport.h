// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Shared pieces of the Qt host tests: running a script inside an
// application's message loop under a watchdog, a small form (an image holding
// a bitmap, two buttons, a label) with its fixture, and pixel helpers.
#pragma once

#include "desk/QtHost.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

// Readable values in failure messages.
inline void PrintTo(const QPoint& p, std::ostream* os) { *os << '(' << p.x() << ", " << p.y() << ')'; }
inline void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << " x " << s.height(); }
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << r.width() << " x " << r.height() << " at (" << r.x() << ", " << r.y() << ')';
}
inline void PrintTo(const QRegion& region, std::ostream* os) {
    *os << '{';
    for (const QRect& r : region) {
        PrintTo(r, os);
        *os << "; ";
    }
    *os << '}';
}
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace qttest {

inline int argc = 1;
inline char arg0[] = "qt_host_tests";
inline char* argv[] = {arg0, nullptr};

/// Runs `app`'s message loop until the program ends by itself; a watchdog
/// ends it with 99 (and a test failure) after `timeoutMs`. Returns the exit code.
inline int RunGuarded(desk::TApplication& app, int timeoutMs = 10000) {
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the message loop did not end";
        app.Terminate(99);
    });
    watchdog.start(timeoutMs);
    return app.Run();
}

/// Runs `app`'s message loop under RunGuarded's watchdog, calls `script` inside
/// it once the window of `mainForm` shows, then ends the application (exit
/// code 0 unless something else came first). Returns the exit code.
inline int RunScript(desk::TApplication& app, const desk::TControl& mainForm, const std::function<void()>& script,
                     int timeoutMs = 10000) {
    QTimer::singleShot(0, [&] {
        if (QWidget* w = desk::TQtHost::WidgetOf(mainForm)) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        }
        script();
        app.Terminate(0);
    });
    return RunGuarded(app, timeoutMs);
}

/// The test form: client area 200 x 120 at (30, 40); an opaque,
/// mouse-capturing 63 x 47 image at (8, 8) filled with a pattern; buttons
/// "&Ok" and "Cancel" (Cancel first in tab order); a label.
class TTestForm : public desk::TForm {
public:
    explicit TTestForm(desk::TComponent* owner) : TForm(owner) {
        SetCaption("Qt host test");
        SetBounds(30, 40, 200 + FrameWidth, 120 + FrameHeight);
        Image = Make<desk::TImage>(8, 8, 63, 47);
        Image->Picture().SetGraphic(std::make_unique<desk::TBitmap>(63, 47));
        Image->SetControlStyle(desk::csOpaque | desk::csCaptureMouse);
        auto& canvas = Image->Canvas();
        for (int y = 0; y < 47; ++y)
            for (int x = 0; x < 63; ++x) canvas.SetPixel(x, y, (x * 4) | ((y * 5) << 8) | (((x + y) * 2) << 16));
        Ok = Make<desk::TButton>(100, 8, 75, 25);
        Ok->SetCaption("&Ok");
        Ok->TabOrder = 1;
        Cancel = Make<desk::TButton>(100, 40, 75, 25);
        Cancel->SetCaption("Cancel");
        Cancel->TabOrder = 0;
        Label = Make<desk::TLabel>(8, 70, 120, 16);
        Label->SetCaption("Speed && &Time");
    }

    template <class C>
    C* Make(int left, int top, int width, int height) {
        auto* c = new C(this);  // owned by the form
        c->SetParent(this);
        c->SetBounds(left, top, width, height);
        return c;
    }

    desk::TImage* Image;
    desk::TButton* Ok;
    desk::TButton* Cancel;
    desk::TLabel* Label;
};

inline QWidget* WidgetOf(const desk::TControl& c) { return desk::TQtHost::WidgetOf(c); }

/// The control's area as it is on the screen (device pixels), read back from
/// the window system, not painted anew.
inline QImage Grab(const QWidget& w) {
    const QPoint at = w.mapTo(w.window(), QPoint(0, 0));
    return w.screen()->grabWindow(w.window()->winId(), at.x(), at.y(), w.width(), w.height()).toImage();
}

/// The bitmap's pixel as a Qt colour (0xRRGGBB).
inline QRgb ExpectedRgb(const desk::TBitmap& b, int x, int y) {
    const desk::TColor c = desk::PixelToRGB(b.PixelFormat(), b.RawPixelChecked(x, y));
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

/// Number of device pixels of `grab` that differ from the bitmap drawn at
/// `scale` device pixels per bitmap pixel.
inline int CountMismatches(const QImage& grab, const desk::TBitmap& b, int scale) {
    int bad = 0;
    for (int y = 0; y < b.Height() * scale; ++y)
        for (int x = 0; x < b.Width() * scale; ++x)
            if ((grab.pixel(x, y) & 0xFFFFFF) != (ExpectedRgb(b, x / scale, y / scale) & 0xFFFFFF)) ++bad;
    return bad;
}

/// Closes the next message box once it shows, keeping its title and text.
class TBoxCloser {
public:
    TBoxCloser() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                Title = box->windowTitle().toStdString();
                Text = box->text().toStdString();
                ++Shown;
                box->close();
            }
        });
        timer_.start();
    }
    std::string Title, Text;
    int Shown = 0;

private:
    QTimer timer_;
};

/// A host, an application and the test form; Run* run the message loop.
class QtHostFixture : public ::testing::Test {
protected:
    void SetUp() override { app.CreateForm(form); }

    /// RunScript with the test form as the main window.
    int RunScript(const std::function<void()>& script) { return qttest::RunScript(app, *form, script); }
    /// RunGuarded for this application.
    int RunGuarded() { return qttest::RunGuarded(app); }

    desk::TQtHost host{argc, argv};
    desk::TApplication app{host};
    TTestForm* form = nullptr;
};

}  // namespace qttest
