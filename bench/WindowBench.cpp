// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The real window: ORBIX3 on the Qt host, against a bare Qt program that
// paints the same rectangles (alone, and with the CPU time of ORBIX3's
// headless frame spent on each pass), and an empty application on the same
// host whose idle handler does nothing but keep Done false.
//
// Usage: zyn_bench_window MODE SECONDS [FILE]
//   orbix3  idle passes and stage paints per second while ORBIX3 animates,
//           and the stage's own BgrFramesPerSec; with FILE, the region of
//           every paint of the stage is written there (one line per paint);
//   bare    a plain QWidget program with ORBIX3's window (size, buttons and
//           labels from FILE) and a widget where the stage is: a
//           zero-interval timer asks for the next region of FILE on each pass
//           and the paint draws it from an image, as the host paints the
//           stage; passes and paints per second;
//   fair    the bare program, each pass first spending (a busy wait) the
//           mean wall time of ORBIX3's idle pass on the headless host, which
//           it measures first: as many passes as FILE has regions, over
//           SECONDS of clock time (the frames of the window run that wrote
//           FILE, at its spacing); the peer whose work per pass is the
//           frame's and whose host is bare Qt;
//   hidden  ORBIX3 whose window is hidden after one second: passes per second
//           from then on;
//   empty   idle passes per second of the empty application;
//   paused  ORBIX3 with BgrRunning cleared after one second.
// orbix3, hidden and paused follow ZYN_FRAME_PACING as any program on the
// host does. Every mode measures its CPU time over the measured seconds and,
// when ZYN_XSERVER_PID names the X server's process, the server's too (from
// /proc/PID/stat); ZYN_BENCH_PLACEMENT, when set, is passed on as the run's
// "placement" (bench/run.sh: "one-cpu" for the runs that share one CPU with
// the X server). Prints one JSON object on standard output.
#include "Untdemo3.h"
#include "desk/HeadlessHost.h"
#include "desk/QtHost.h"

#include "desk/Forms.h"

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

double OwnCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

/// User plus system time of a process from /proc/PID/stat, or -1.
double ProcessCpuSeconds(long pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return -1;
    const auto close = line.rfind(')');  // the command name may hold spaces
    if (close == std::string::npos) return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string f;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stoull(f);
        if (i == 15) stime = std::stoull(f);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long XServerPid() {
    const char* v = std::getenv("ZYN_XSERVER_PID");
    return v != nullptr ? std::strtol(v, nullptr, 10) : 0;
}

/// CPU time of this process and of the X server over a stretch of wall time.
class TCpuMeter {
public:
    void Start() {
        wall_ = Clock::now();
        own_ = OwnCpuSeconds();
        server_ = xpid_ > 0 ? ProcessCpuSeconds(xpid_) : -1;
    }
    [[nodiscard]] std::string Json() const {
        const double wall = Seconds(wall_);
        char buf[200];
        std::snprintf(buf, sizeof buf, "\"wall_seconds\": %.3f, \"cpu_percent\": %.2f", wall,
                      100.0 * (OwnCpuSeconds() - own_) / wall);
        std::string out = buf;
        if (const char* placement = std::getenv("ZYN_BENCH_PLACEMENT"); placement != nullptr && *placement != 0)
            out += std::string(", \"placement\": \"") + placement + '"';
        if (const double now = xpid_ > 0 ? ProcessCpuSeconds(xpid_) : -1; server_ >= 0 && now >= 0) {
            std::snprintf(buf, sizeof buf, ", \"xserver_cpu_percent\": %.2f", 100.0 * (now - server_) / wall);
            out += buf;
        }
        return out;
    }
    [[nodiscard]] double Wall() const { return Seconds(wall_); }

private:
    long xpid_ = XServerPid();
    Clock::time_point wall_ = Clock::now();
    double own_ = 0, server_ = -1;
};

/// Counts the paints of a widget and, when asked, keeps their regions.
class TPaintCounter final : public QObject {
public:
    explicit TPaintCounter(bool keep) : keep_(keep) {
        if (keep_) regions_.reserve(1 << 20);
    }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            ++paints;
            if (keep_ && regions_.size() < regions_.capacity())
                regions_.push_back(static_cast<QPaintEvent*>(e)->region());
        }
        return false;
    }
    /// The window's size, the stage's place, the other child widgets (buttons
    /// and labels: kind, place, text) and the regions.
    void Write(const std::string& path, const QWidget& window, const QWidget& stage) const {
        std::ofstream out(path);
        out << window.width() << ' ' << window.height() << ' ' << stage.x() << ' ' << stage.y() << ' ' << stage.width()
            << ' ' << stage.height() << '\n';
        std::vector<const QWidget*> others;
        for (const QObject* o : window.children())
            if (const auto* w = qobject_cast<const QWidget*>(o);
                w != nullptr && w != &stage && (qobject_cast<const QPushButton*>(w) || qobject_cast<const QLabel*>(w)))
                others.push_back(w);
        out << others.size() << '\n';
        for (const QWidget* w : others) {
            const auto* button = qobject_cast<const QPushButton*>(w);
            const QString text = button ? button->text() : static_cast<const QLabel*>(w)->text();
            out << (button ? "button " : "label ") << w->x() << ' ' << w->y() << ' ' << w->width() << ' ' << w->height()
                << ' ' << text.toStdString() << '\n';
        }
        for (const QRegion& r : regions_) {
            for (const QRect& rect : r)
                out << rect.x() << ' ' << rect.y() << ' ' << rect.width() << ' ' << rect.height() << ' ';
            out << '\n';
        }
    }
    long long paints = 0;

private:
    bool keep_;
    std::vector<QRegion> regions_;
};

std::string Pacing() {
    const char* v = std::getenv("ZYN_FRAME_PACING");
    return v != nullptr ? v : "";
}

double RefreshRate() {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s != nullptr ? s->refreshRate() : 0.0;
}

int Usage() {
    std::fprintf(stderr, "usage: zyn_bench_window orbix3|bare|fair|hidden|empty|paused SECONDS [FILE]\n");
    return 2;
}

// ---------------------------------------------------------------------------
// ORBIX3's frame on the headless host

/// ORBIX3 on the headless host: `passes` idle passes over `seconds` of clock
/// time, at even steps; the mean wall time of a pass, in ns. Given the window
/// run's passes and seconds, these are the frames of the same scene at the
/// same spacing (the sprites move by whole pixels, so the spacing decides how
/// many frames draw anything new).
double HeadlessPassNs(double seconds, std::size_t passes) {
    desk::THeadlessHost host;
    host.RecordRepaints = false;
    desk::TApplication app(host);
    app.CreateForm(Untdemo3::Form1);
    host.Idle();  // buffers built, sprites collected
    const double step = seconds / static_cast<double>(std::max<std::size_t>(passes, 1));
    const Clock::time_point start = Clock::now();
    for (std::size_t i = 0; i < passes; ++i) {
        host.AdvanceSeconds(step);
        host.Idle();
    }
    const double wall = Seconds(start);
    Untdemo3::Form1 = nullptr;  // the application frees the form
    return passes > 0 ? wall * 1e9 / static_cast<double>(passes) : 0.0;
}

/// Keeps the CPU busy for `ns` of wall time.
void Spin(std::chrono::nanoseconds ns) {
    const Clock::time_point until = Clock::now() + ns;
    while (Clock::now() < until) {}
}

// ---------------------------------------------------------------------------
// The bare Qt program

/// Where the stage is: paints the asked regions from an image, as the host's
/// image widget does.
class TBareStage final : public QWidget {
public:
    TBareStage(QWidget* parent, const QRect& at) : QWidget(parent), image_(at.size(), QImage::Format_RGB32) {
        setGeometry(at);
        setAttribute(Qt::WA_OpaquePaintEvent);
        for (int y = 0; y < image_.height(); ++y)
            for (int x = 0; x < image_.width(); ++x) image_.setPixel(x, y, qRgb(x * 7, y * 5, (x ^ y) & 0xFF));
    }
    long long paints = 0;

protected:
    void paintEvent(QPaintEvent* e) override {
        ++paints;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        for (const QRect& r : e->region()) painter.drawImage(r.topLeft(), image_, r);
    }

private:
    QImage image_;
};

/// The bare program; with `fair`, each pass first spends the headless pass's time.
int RunBare(int argc, char** argv, double seconds, const std::string& file, bool fair) {
    std::ifstream in(file);
    int ww = 0, wh = 0, sx = 0, sy = 0, sw = 0, sh = 0;
    if (!(in >> ww >> wh >> sx >> sy >> sw >> sh)) {
        std::fprintf(stderr, "zyn_bench_window bare: no regions in %s\n", file.c_str());
        return 2;
    }
    struct TSibling {
        bool button;
        QRect at;
        QString text;
    };
    std::vector<TSibling> siblings;
    std::size_t count = 0;
    in >> count;
    std::string line;
    std::getline(in, line);
    for (std::size_t i = 0; i < count && std::getline(in, line); ++i) {
        std::istringstream fields(line);
        std::string kind;
        int x = 0, y = 0, w = 0, h = 0;
        fields >> kind >> x >> y >> w >> h;
        std::string text;
        std::getline(fields >> std::ws, text);
        siblings.push_back({kind == "button", QRect(x, y, w, h), QString::fromStdString(text)});
    }
    std::vector<QRegion> regions;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        QRegion region;
        int x = 0, y = 0, w = 0, h = 0;
        while (fields >> x >> y >> w >> h) region += QRect(x, y, w, h);
        if (!region.isEmpty()) regions.push_back(region);
    }
    if (regions.empty()) regions.emplace_back(0, 0, sw, sh);
    const double workNs = fair ? HeadlessPassNs(seconds, regions.size()) : 0.0;
    const auto work = std::chrono::nanoseconds(std::llround(workNs));

    QApplication qapp(argc, argv);
    QWidget window;
    window.setWindowTitle("Bare");
    window.resize(ww, wh);
    TBareStage stage(&window, QRect(sx, sy, sw, sh));
    // The same buttons and labels beside it, as in ORBIX3's window.
    std::vector<std::unique_ptr<QWidget>> others;
    for (const TSibling& sib : siblings) {
        if (sib.button)
            others.push_back(std::make_unique<QPushButton>(sib.text, &window));
        else
            others.push_back(std::make_unique<QLabel>(sib.text, &window));
        others.back()->setGeometry(sib.at);
    }
    window.show();

    long long passes = 0;
    std::size_t next = 0;
    TCpuMeter cpu;
    bool started = false;
    QTimer pass;
    pass.setInterval(0);
    QObject::connect(&pass, &QTimer::timeout, [&] {
        if (!started) {
            started = true;
            cpu.Start();
            stage.paints = 0;
        } else {
            ++passes;
            if (cpu.Wall() >= seconds) qapp.quit();
        }
        if (fair) Spin(work);
        stage.update(regions[next]);
        next = (next + 1) % regions.size();
    });
    pass.start();
    QApplication::exec();
    const double wall = cpu.Wall();
    std::printf(
        "{\"mode\": \"%s\", \"work_ns\": %.0f, \"idle_passes\": %lld, \"idle_per_sec\": %.1f, "
        "\"paints_per_sec\": %.1f, \"regions\": %zu, %s}\n",
        fair ? "fair" : "bare", workNs, passes, static_cast<double>(passes) / wall,
        static_cast<double>(stage.paints) / wall, regions.size(), cpu.Json().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string mode = argv[1];
    const double seconds = std::stod(argv[2]);
    const std::string file = argc > 3 ? argv[3] : "";
    if (mode == "bare" || mode == "fair")
        return file.empty() ? Usage() : RunBare(argc, argv, seconds, file, mode == "fair");
    if (mode != "orbix3" && mode != "empty" && mode != "paused" && mode != "hidden") return Usage();

    desk::TQtHost host(argc, argv);
    desk::TApplication app(host);
    long long passes = 0;
    TCpuMeter cpu;
    bool started = false;
    // Counts the idle passes (from the first one on) and ends the run.
    const auto counting = [&](desk::TIdleEvent inner) {
        return [&, inner](desk::TObject* sender, bool& done) {
            if (inner) inner(sender, done);
            if (!started) {
                started = true;
                cpu.Start();
                return;
            }
            ++passes;
            if (cpu.Wall() >= seconds) app.Terminate();
        };
    };

    if (mode == "empty") {
        desk::TForm* form = nullptr;
        app.CreateForm(form);
        form->SetCaption("Empty");
        form->SetBounds(7, 103, 423, 521);
        app.OnIdle = counting([](desk::TObject*, bool& done) { done = false; });
        const int code = app.Run();
        const double wall = cpu.Wall();
        std::printf("{\"mode\": \"empty\", \"idle_passes\": %lld, \"idle_per_sec\": %.1f, %s}\n", passes,
                    static_cast<double>(passes) / wall, cpu.Json().c_str());
        return code;
    }

    app.CreateForm(Untdemo3::Form1);
    zyn::TZynSpriteBgr& stage = *Untdemo3::Form1->ZynSpriteBgr1;
    TPaintCounter painted(!file.empty());
    // The stage's widget exists once the loop has started.
    QTimer::singleShot(0, [&] {
        if (QWidget* w = desk::TQtHost::WidgetOf(stage)) w->installEventFilter(&painted);
    });

    if (mode == "orbix3") {
        app.OnIdle = counting(app.OnIdle);
        long long paintsAtStart = -1;
        QTimer::singleShot(0, [&] { paintsAtStart = painted.paints; });
        const int code = app.Run();
        const double wall = cpu.Wall();
        std::printf(
            "{\"mode\": \"orbix3\", \"pacing\": \"%s\", \"refresh_hz\": %.1f, \"idle_passes\": %lld, "
            "\"idle_per_sec\": %.1f, \"paints_per_sec\": %.1f, \"BgrFramesPerSec\": %.1f, %s}\n",
            Pacing().c_str(), RefreshRate(), passes, static_cast<double>(passes) / wall,
            static_cast<double>(painted.paints - std::max(paintsAtStart, 0LL)) / wall, stage.BgrFramesPerSec.Get(),
            cpu.Json().c_str());
        if (!file.empty()) {
            QWidget* w = desk::TQtHost::WidgetOf(stage);
            if (w != nullptr) painted.Write(file, *w->window(), *w);
        }
        return code;
    }

    if (mode == "hidden") {
        // Animate for a second, hide the window, then count the passes.
        long long passesHidden = 0;
        bool hidden = false;
        const desk::TIdleEvent inner = app.OnIdle;
        app.OnIdle = [&, inner](desk::TObject* sender, bool& done) {
            if (inner) inner(sender, done);
            if (hidden) ++passesHidden;
        };
        QTimer::singleShot(1000, [&] {
            if (QWidget* w = desk::TQtHost::WidgetOf(*Untdemo3::Form1)) w->hide();
            hidden = true;
            cpu.Start();
            QTimer::singleShot(static_cast<int>(seconds * 1000), [&] { app.Terminate(); });
        });
        const int code = app.Run();
        const double wall = cpu.Wall();
        std::printf("{\"mode\": \"hidden\", \"pacing\": \"%s\", \"idle_passes\": %lld, \"idle_per_sec\": %.1f, %s}\n",
                    Pacing().c_str(), passesHidden, static_cast<double>(passesHidden) / wall, cpu.Json().c_str());
        return code;
    }

    // Paused: animate for a second, stop, then measure while the host waits.
    QTimer::singleShot(1000, [&] {
        stage.BgrRunning = false;
        cpu.Start();
        QTimer::singleShot(static_cast<int>(seconds * 1000), [&] { app.Terminate(); });
    });
    const int code = app.Run();
    std::printf("{\"mode\": \"paused\", \"pacing\": \"%s\", %s}\n", Pacing().c_str(), cpu.Json().c_str());
    return code;
}
