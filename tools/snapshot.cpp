// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// snapshot: renders a program's scene on the headless host to a PNG file.
//
//     snapshot orbix2 --seconds 12.5 --out shot.png
//     snapshot orbix2 --seconds 45 --window --out window.png
//     snapshot orbix3 --click Button2 --at 1 --drag 200,420-120,300 --at 3 --for 0.5 --seconds 4 --out drag.png
//     snapshot orbix3 --click Button2 --at 0.5 --from 0 --seconds 5 --every 50 --apng orbix3.png
//     snapshot orbix3 --click Button1 --at 1 --seconds 20 --out nova.png --trace nova.txt
//
// The program starts with the clock at a time of day (--start, noon unless
// given) and runs frames at a fixed step (--step, 20 ms) until --seconds have
// passed; the last frame runs at exactly that time. Input actions happen
// before the first frame whose time has reached their --at time, in the order
// given. The output is the visible picture of the form's first stage (the
// first one in a panel when the form owns none itself), or the whole client area
// of the window with --window. With --apng the tool also takes that picture
// every --every milliseconds from --from seconds on, up to --seconds, and
// writes them as one animated PNG; frames run at those times too, besides the
// --step ones. With --trace the run is also written as text, for another host
// to replay (tests/web). Exit code 0, 1 when the program raised an error (its text is
// printed), 2 for a wrong command line.
#include "Untdemo2.h"
#include "Untdemo3.h"
#include "desk/HeadlessHost.h"
#ifdef ZYN_SNAPSHOT_BALLS
#include "Balls.h"
#include "ExampleForms.h"
#endif
#include "AnimatedPng.h"

#include "zyn/ZynSpBg.h"

#include "desk/Forms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr double kSecond = desk::SecondsToDays(1.0);

// ---------------------------------------------------------------------------
// The programs: one row each, a name and how its start-up creates the form.
// The globals of each unit are at their initial values in a fresh process.

struct TProgram {
    std::string_view Name;
    desk::TForm* (*Start)(desk::TApplication& app);
};

desk::TForm* StartOrbix2(desk::TApplication& app) {
    app.CreateForm(Untdemo2::Form1);
    return Untdemo2::Form1;
}

desk::TForm* StartOrbix3(desk::TApplication& app) {
    app.CreateForm(Untdemo3::Form1);
    return Untdemo3::Form1;
}

#ifdef ZYN_SNAPSHOT_BALLS
desk::TForm* StartBalls(desk::TApplication& app) {
    app.CreateForm(Balls::Form1);
    return Balls::Form1;
}
#endif

const TProgram kPrograms[] = {
    {"orbix2", StartOrbix2},
    {"orbix3", StartOrbix3},
#ifdef ZYN_SNAPSHOT_BALLS
    {"balls", StartBalls},
    {"codeform", examples::StartCodeForm},
    {"twostages", examples::StartTwoStages},
    {"pathdrag", examples::StartPathDrag},
#endif
};

// ---------------------------------------------------------------------------
// The command line

class EUsage : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TKind { Click, Down, Move, Up, Drag };

struct TAction {
    TKind Kind;
    double At = 0.0;
    std::string Target;  // Click: the control's name
    desk::TPoint From, To;
    double For = 0.0;  // Drag: seconds from press to release
};

/// Input as it reaches the program: one press, move, release or click.
struct TStep {
    TKind Kind;
    double At;
    std::string Target;
    desk::TPoint Point;
};

struct TOptions {
    const TProgram* Program = nullptr;
    double Seconds = 0.0;
    double StartDays = 0.5;
    double StepSeconds = 0.02;
    std::string Out;
    bool Window = false;
    std::string Apng;
    double FromSeconds = 0.0;
    double EverySeconds = 0.05;
    std::string Trace;
    std::vector<TAction> Actions;
};

double Number(std::string_view text, std::string_view what) {
    try {
        std::size_t used = 0;
        const double v = std::stod(std::string(text), &used);
        if (used == text.size() && std::isfinite(v)) return v;
    } catch (const std::exception&) {}
    throw EUsage("not a number for " + std::string(what) + ": " + std::string(text));
}

desk::TPoint ParsePoint(std::string_view text) {
    const std::size_t comma = text.find(',');
    if (comma == std::string_view::npos) throw EUsage("a point is X,Y: " + std::string(text));
    const double x = Number(text.substr(0, comma), "X"), y = Number(text.substr(comma + 1), "Y");
    if (x != std::floor(x) || y != std::floor(y) || std::abs(x) > 32767 || std::abs(y) > 32767)
        throw EUsage("a point has whole 16-bit coordinates: " + std::string(text));
    return desk::Point(static_cast<long long>(x), static_cast<long long>(y));
}

/// HH:MM or HH:MM:SS(.ss) as days since midnight.
double ParseTimeOfDay(std::string_view text) {
    double parts[3] = {0, 0, 0};
    int n = 0;
    for (std::size_t begin = 0; n < 3; ++n) {
        const std::size_t colon = text.find(':', begin);
        parts[n] = Number(text.substr(begin, colon - begin), "--start");
        if (colon == std::string_view::npos) break;
        begin = colon + 1;
    }
    if (n < 1 || n > 2 || parts[0] < 0 || parts[0] >= 24 || parts[1] < 0 || parts[1] >= 60 || parts[2] < 0 ||
        parts[2] >= 60)
        throw EUsage("--start takes HH:MM or HH:MM:SS: " + std::string(text));
    return ((parts[0] * 60 + parts[1]) * 60 + parts[2]) * kSecond;
}

std::string ProgramNames() {
    std::string names;
    for (const TProgram& p : kPrograms) names += (names.empty() ? "" : ", ") + std::string(p.Name);
    return names;
}

void PrintUsage(std::ostream& os) {
    os << "usage: snapshot PROGRAM --out FILE.png [options] [actions]\n"
          "  PROGRAM           one of: "
       << ProgramNames()
       << "\n"
          "  --seconds S       clock time to run before the picture is taken (default 0)\n"
          "  --start HH:MM[:SS]  time of day the clock starts at (default 12:00)\n"
          "  --step MS         milliseconds between frames (default 20)\n"
          "  --window          the whole window's client area instead of the stage\n"
          "  --apng FILE       also an animated PNG of the pictures from --from S (default 0)\n"
          "                    to --seconds, one every --every MS (default 50)\n"
          "  --trace FILE      the run as text, one line each, in the order they happened:\n"
          "                    the clock set (time DAYS), input (click NAME, down|move|up X Y),\n"
          "                    an idle pass (pass) and a sound (beep TYPE)\n"
          "actions (each may be followed by --at S, seconds after the start; default 0):\n"
          "  --click NAME      click the button NAME\n"
          "  --down X,Y | --move X,Y | --up X,Y   left mouse button on the stage\n"
          "  --drag X,Y-X,Y    press, move along the line, release; --for S spreads it\n"
          "                    over S seconds of frames (default 0)\n";
}

TOptions ParseArgs(int argc, char** argv) {
    if (argc < 2) throw EUsage("no program named");
    TOptions o;
    const std::string_view name = argv[1];
    for (const TProgram& p : kPrograms)
        if (p.Name == name) o.Program = &p;
    if (!o.Program) throw EUsage("unknown program " + std::string(name) + " (known: " + ProgramNames() + ")");
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&]() -> std::string_view {
            if (i + 1 >= argc) throw EUsage(std::string(arg) + " needs a value");
            return argv[++i];
        };
        auto last = [&]() -> TAction& {
            if (o.Actions.empty()) throw EUsage(std::string(arg) + " follows no action");
            return o.Actions.back();
        };
        if (arg == "--seconds") {
            o.Seconds = Number(value(), arg);
            if (o.Seconds < 0) throw EUsage("--seconds must not be negative");
        } else if (arg == "--start") {
            o.StartDays = ParseTimeOfDay(value());
        } else if (arg == "--step") {
            o.StepSeconds = Number(value(), arg) / 1000;
            if (o.StepSeconds <= 0) throw EUsage("--step must be positive");
        } else if (arg == "--out") {
            o.Out = value();
        } else if (arg == "--trace") {
            o.Trace = value();
        } else if (arg == "--window") {
            o.Window = true;
        } else if (arg == "--apng") {
            o.Apng = value();
        } else if (arg == "--from") {
            o.FromSeconds = Number(value(), arg);
            if (o.FromSeconds < 0) throw EUsage("--from must not be negative");
        } else if (arg == "--every") {
            o.EverySeconds = Number(value(), arg) / 1000;
            if (o.EverySeconds < 0.001) throw EUsage("--every takes at least 1 millisecond");
        } else if (arg == "--click") {
            o.Actions.push_back({TKind::Click, 0.0, std::string(value()), {}, {}, 0.0});
        } else if (arg == "--down" || arg == "--move" || arg == "--up") {
            const TKind kind = arg == "--down" ? TKind::Down : arg == "--move" ? TKind::Move : TKind::Up;
            const desk::TPoint p = ParsePoint(value());
            o.Actions.push_back({kind, 0.0, {}, p, p, 0.0});
        } else if (arg == "--drag") {
            const std::string_view v = value();
            const std::size_t dash = v.find('-', v.find(',') + 1);
            if (dash == std::string_view::npos) throw EUsage("--drag takes X,Y-X,Y: " + std::string(v));
            o.Actions.push_back(
                {TKind::Drag, 0.0, {}, ParsePoint(v.substr(0, dash)), ParsePoint(v.substr(dash + 1)), 0.0});
        } else if (arg == "--at") {
            last().At = Number(value(), arg);
        } else if (arg == "--for") {
            TAction& a = last();
            if (a.Kind != TKind::Drag) throw EUsage("--for belongs to --drag");
            a.For = Number(value(), arg);
            if (a.For < 0) throw EUsage("--for must not be negative");
        } else {
            throw EUsage("unknown option " + std::string(arg));
        }
    }
    if (o.Out.empty() && o.Apng.empty()) throw EUsage("--out FILE.png or --apng FILE.png is required");
    if (!o.Apng.empty() && o.FromSeconds > o.Seconds) throw EUsage("--from lies after --seconds");
    return o;
}

/// The actions as single input steps in time order (a drag becomes a press,
/// one move per frame along its line and a release).
std::vector<TStep> Steps(const TOptions& o) {
    std::vector<TStep> steps;
    for (const TAction& a : o.Actions) {
        if (a.Kind != TKind::Drag) {
            steps.push_back({a.Kind, a.At, a.Target, a.From});
            continue;
        }
        steps.push_back({TKind::Down, a.At, {}, a.From});
        const int moves = std::max(1, static_cast<int>(std::ceil(a.For / o.StepSeconds - 1e-9)));
        for (int k = 1; k <= moves; ++k) {
            const double f = static_cast<double>(k) / moves;
            const desk::TPoint p = desk::Point(std::lround(a.From.x + (a.To.x - a.From.x) * f),
                                               std::lround(a.From.y + (a.To.y - a.From.y) * f));
            steps.push_back({TKind::Move, a.At + a.For * f, {}, p});
        }
        steps.push_back({TKind::Up, a.At + a.For, {}, a.To});
    }
    std::stable_sort(steps.begin(), steps.end(), [](const TStep& a, const TStep& b) { return a.At < b.At; });
    return steps;
}

/// The first stage the form owns, or one of its components owns (a stage in
/// a panel of its own).
zyn::TZynSpriteBgr* FindStage(const desk::TComponent& owner) {
    for (int i = 0; i < owner.ComponentCount(); ++i)
        if (auto* stage = dynamic_cast<zyn::TZynSpriteBgr*>(owner.Components(i))) return stage;
    for (int i = 0; i < owner.ComponentCount(); ++i)
        if (zyn::TZynSpriteBgr* stage = FindStage(*owner.Components(i))) return stage;
    return nullptr;
}

/// The run as text (--trace): what another host replays to reach the same
/// pictures. Clock readings are written with enough digits to read back to
/// the same double.
class TTrace {
public:
    explicit TTrace(const std::string& path) {
        if (path.empty()) return;
        file_ = std::fopen(path.c_str(), "w");
        if (!file_) throw std::runtime_error("cannot write " + path);
    }
    ~TTrace() {
        if (file_) std::fclose(file_);
    }
    TTrace(const TTrace&) = delete;
    TTrace& operator=(const TTrace&) = delete;

    void Time(double days) {
        if (file_) std::fprintf(file_, "time %.17g\n", days);
    }
    void Pass() {
        if (file_) std::fputs("pass\n", file_);
    }
    void Step(const TStep& step) {
        if (!file_) return;
        switch (step.Kind) {
            case TKind::Click: std::fprintf(file_, "click %s\n", step.Target.c_str()); break;
            case TKind::Down: std::fprintf(file_, "down %d %d\n", step.Point.x, step.Point.y); break;
            case TKind::Move: std::fprintf(file_, "move %d %d\n", step.Point.x, step.Point.y); break;
            case TKind::Up: std::fprintf(file_, "up %d %d\n", step.Point.x, step.Point.y); break;
            case TKind::Drag: break;
        }
    }
    /// The sounds played since the last call.
    void Beeps(const desk::THeadlessHost& host) {
        for (; beeps_ < host.Beeps().size(); ++beeps_)
            if (file_) std::fprintf(file_, "beep %u\n", host.Beeps()[beeps_]);
    }

private:
    std::FILE* file_ = nullptr;
    std::size_t beeps_ = 0;
};

void Apply(desk::THeadlessHost& host, desk::TForm& form, zyn::TZynSpriteBgr& stage, const TStep& step) {
    const desk::TPoint p = step.Point;
    switch (step.Kind) {
        case TKind::Click: {
            auto* control = dynamic_cast<desk::TControl*>(form.FindComponent(step.Target));
            if (!control) throw EUsage("the form has no control " + step.Target);
            host.Click(*control);
            break;
        }
        case TKind::Down: host.MouseDown(stage, desk::TMouseButton::mbLeft, p.x, p.y); break;
        case TKind::Move: host.MouseMove(stage, p.x, p.y); break;
        case TKind::Up: host.MouseUp(stage, desk::TMouseButton::mbLeft, p.x, p.y); break;
        case TKind::Drag: break;  // already split into its steps
    }
}

/// The clock times of the frames, in seconds from the start: every --step up
/// to --seconds (the last at exactly that time) and, with --apng, every
/// picture's time; each time once. Pictures are taken at the marked ones.
struct TFrameTime {
    double Seconds;
    bool Picture;
};

std::vector<TFrameTime> FrameTimes(const TOptions& o) {
    std::vector<TFrameTime> times;
    const long long frames = static_cast<long long>(std::ceil(o.Seconds / o.StepSeconds - 1e-9));
    for (long long k = 0; k <= frames; ++k)
        times.push_back({std::min(static_cast<double>(k) * o.StepSeconds, o.Seconds), false});
    if (!o.Apng.empty()) {
        const long long pictures =
            static_cast<long long>(std::floor((o.Seconds - o.FromSeconds) / o.EverySeconds + 1e-9));
        for (long long k = 0; k <= pictures; ++k)
            times.push_back({o.FromSeconds + static_cast<double>(k) * o.EverySeconds, true});
    }
    std::stable_sort(times.begin(), times.end(),
                     [](const TFrameTime& a, const TFrameTime& b) { return a.Seconds < b.Seconds; });
    std::vector<TFrameTime> once;
    for (const TFrameTime& t : times) {
        if (!once.empty() && t.Seconds - once.back().Seconds < 1e-9)
            once.back().Picture = once.back().Picture || t.Picture;
        else
            once.push_back(t);
    }
    return once;
}

int Run(const TOptions& o) {
    desk::THeadlessHost host(o.StartDays);
    host.RecordRepaints = false;
    desk::TApplication app(host);
    desk::TForm* form = o.Program->Start(app);
    zyn::TZynSpriteBgr* stage = FindStage(*form);
    if (!stage) throw std::runtime_error("the form has no stage");
    auto picture = [&] {
        if (o.Window) return host.RenderForm(*form);
        const desk::TBitmap* visible = host.VisiblePicture(*stage);
        if (!visible) throw std::runtime_error("the stage holds no picture");
        return desk::TBitmap(*visible);
    };

    const std::vector<TStep> steps = Steps(o);
    std::size_t next = 0;
    TTrace trace(o.Trace);
    TAnimatedPng movie(static_cast<int>(std::lround(o.EverySeconds * 1000)));
    for (const TFrameTime& frame : FrameTimes(o)) {
        if (!host.Errors().empty()) break;
        const double t = frame.Seconds;
        host.SetTime(o.StartDays + t * kSecond);
        trace.Time(host.Now());
        for (; next < steps.size() && steps[next].At <= t + 1e-9; ++next) {
            trace.Step(steps[next]);
            Apply(host, *form, *stage, steps[next]);
            trace.Beeps(host);
        }
        trace.Pass();
        host.Idle();
        trace.Beeps(host);
        if (frame.Picture && host.Errors().empty()) movie.Add(picture());
    }
    for (const std::string& e : host.Errors()) std::cerr << "snapshot: the program raised: " << e << '\n';
    if (!host.Errors().empty()) return 1;

    if (!o.Out.empty()) picture().SaveToFile(o.Out);
    if (!o.Apng.empty()) movie.Save(o.Apng);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        PrintUsage(std::cout);
        return 0;
    }
    try {
        return Run(ParseArgs(argc, argv));
    } catch (const EUsage& e) {
        std::cerr << "snapshot: " << e.what() << '\n';
        PrintUsage(std::cerr);
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "snapshot: " << e.what() << '\n';
        return 1;
    }
}
