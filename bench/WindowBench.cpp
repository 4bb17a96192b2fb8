// The real window: ORBIX3 on the Qt host, against an empty application on
// the same host whose idle handler does nothing but keep Done false.
//
// Usage: zyn_bench_window orbix3|empty|paused SECONDS
//   orbix3  idle passes per second while ORBIX3 animates, and the stage's own
//           BgrFramesPerSec;
//   empty   idle passes per second of the empty application;
//   paused  ORBIX3 with BgrRunning cleared after one second: the process's
//           CPU time over the following SECONDS.
// Prints one JSON object on standard output.
#include "desk/QtHost.h"
#include "Untdemo3.h"

#include "desk/Forms.h"

#include <QTimer>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

int Usage() {
    std::fprintf(stderr, "usage: zyn_bench_window orbix3|empty|paused SECONDS\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string mode = argv[1];
    const double seconds = std::stod(argv[2]);
    if (mode != "orbix3" && mode != "empty" && mode != "paused") return Usage();

    desk::TQtHost host(argc, argv);
    desk::TApplication app(host);
    long long passes = 0;
    Clock::time_point start;
    bool started = false;
    // Counts the idle passes (from the first one on) and ends the run.
    const auto counting = [&](desk::TIdleEvent inner) {
        return [&, inner](desk::TObject* sender, bool& done) {
            if (inner) inner(sender, done);
            if (!started) {
                started = true;
                start = Clock::now();
                return;
            }
            ++passes;
            if (Seconds(start) >= seconds) app.Terminate();
        };
    };

    if (mode == "empty") {
        desk::TForm* form = nullptr;
        app.CreateForm(form);
        form->SetCaption("Empty");
        form->SetBounds(7, 103, 423, 521);
        app.OnIdle = counting([](desk::TObject*, bool& done) { done = false; });
        const int code = app.Run();
        std::printf("{\"mode\": \"empty\", \"seconds\": %.3f, \"idle_passes\": %lld, \"idle_per_sec\": %.1f}\n",
                    Seconds(start), passes, static_cast<double>(passes) / Seconds(start));
        return code;
    }

    app.CreateForm(Untdemo3::Form1);
    zyn::TZynSpriteBgr& stage = *Untdemo3::Form1->ZynSpriteBgr1;
    if (mode == "orbix3") {
        app.OnIdle = counting(app.OnIdle);
        const int code = app.Run();
        const double elapsed = Seconds(start);
        std::printf("{\"mode\": \"orbix3\", \"seconds\": %.3f, \"idle_passes\": %lld, \"idle_per_sec\": %.1f, "
                    "\"BgrFramesPerSec\": %.1f}\n",
                    elapsed, passes, static_cast<double>(passes) / elapsed, stage.BgrFramesPerSec);
        return code;
    }

    // Paused: animate for a second, stop, then measure while the host waits.
    double cpuStart = 0.0;
    Clock::time_point pausedAt;
    QTimer::singleShot(1000, [&] {
        stage.BgrRunning = false;
        cpuStart = CpuSeconds();
        pausedAt = Clock::now();
        QTimer::singleShot(static_cast<int>(seconds * 1000), [&] { app.Terminate(); });
    });
    const int code = app.Run();
    const double cpu = CpuSeconds() - cpuStart, wall = Seconds(pausedAt);
    std::printf("{\"mode\": \"paused\", \"seconds\": %.3f, \"cpu_seconds\": %.4f, \"cpu_percent\": %.2f}\n", wall, cpu,
                100.0 * cpu / wall);
    return code;
}
