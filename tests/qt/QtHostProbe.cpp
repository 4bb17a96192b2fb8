// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// A small program on the Qt host, run by the tests as a child process (so
// that its terminal output and exit code can be looked at) and by hand to
// measure the idle loop.
//
//     qt_host_probe beep    plays both system sounds, then ends (exit code 0)
//     qt_host_probe show    shows the test form and checks that the window
//                           system shows the image's pixels (0; 2 on a
//                           mismatch, 3 if the window never showed)
//     qt_host_probe fail    an idle pass throws; the error box is closed at
//                           once (exit code 1, the error on standard error)
//     qt_host_probe rate    prints idle passes per second with an empty
//                           handler, then the CPU time used while idle calls
//                           wait for events
#include "QtTestSupport.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int Beep(desk::TApplication& app) {
    desk::MessageBeep(desk::MB_ICONASTERISK);
    desk::MessageBeep(desk::MB_OK);
    app.OnIdle = [&](desk::TObject*, bool&) { app.Terminate(0); };
    return app.Run();
}

int Show(desk::TApplication& app, qttest::TTestForm& form) {
    QTimer::singleShot(0, [&] {
        QWidget* w = qttest::WidgetOf(*form.Image);
        if (w == nullptr || !QTest::qWaitForWindowExposed(w->window())) {
            app.Terminate(3);
            return;
        }
        QTest::qWait(200);  // the first paint reaches the X server
        const int bad = qttest::CountMismatches(qttest::Grab(*w), *form.Image->Picture().Bitmap(),
                                                static_cast<int>(w->devicePixelRatio()));
        if (bad != 0) std::fprintf(stderr, "%d pixels differ\n", bad);
        app.Terminate(bad == 0 ? 0 : 2);
    });
    return app.Run();
}

int Fail(desk::TApplication& app) {
    qttest::TBoxCloser closer;
    app.OnIdle = [](desk::TObject*, bool&) { throw desk::ERangeError(); };
    return app.Run();
}

int Rate(desk::TApplication& app) {
    long long passes = 0;
    bool busy = true;
    app.OnIdle = [&](desk::TObject*, bool& done) {
        ++passes;
        if (busy) done = false;
    };
    // Plain timers, no nested loops: the host's own loop runs throughout.
    Clock::time_point start;
    long long before = 0;
    double cpu0 = 0;
    QTimer::singleShot(200, [&] {
        passes = 0;
        start = Clock::now();
    });
    QTimer::singleShot(2200, [&] {
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("idle passes per second (empty handler): %.0f\n", static_cast<double>(passes) / seconds);
        busy = false;
    });
    QTimer::singleShot(2400, [&] {
        before = passes;
        cpu0 = CpuSeconds();
    });
    QTimer::singleShot(5400, [&] {
        std::printf("waiting: %lld idle calls, %.4f s CPU in 3 s\n", passes - before, CpuSeconds() - cpu0);
        app.Terminate(0);
    });
    return app.Run();
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    int qtArgc = 1;
    desk::TQtHost host(qtArgc, argv);
    desk::TApplication app(host);
    qttest::TTestForm* form = nullptr;
    app.CreateForm(form);
    if (std::strcmp(mode, "beep") == 0) return Beep(app);
    if (std::strcmp(mode, "show") == 0) return Show(app, *form);
    if (std::strcmp(mode, "fail") == 0) return Fail(app);
    if (std::strcmp(mode, "rate") == 0) return Rate(app);
    std::fprintf(stderr, "usage: qt_host_probe beep|show|fail|rate\n");
    return 64;
}
