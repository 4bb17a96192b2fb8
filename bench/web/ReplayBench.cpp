// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// zyn_bench_replay: replays a snapshot trace (snapshot --trace) on the
// headless host and times its idle passes, the native side of the web
// page's frame-time figure (bench/web/run.sh):
//     zyn_bench_replay orbix3 TRACE [first-timed-pass]
// prints the passes timed and their mean in nanoseconds.
#include "Untdemo2.h"
#include "Untdemo3.h"
#include "desk/HeadlessHost.h"

#include "desk/Forms.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct TLine {
    std::string Op, A;
    int X = 0, Y = 0;
    double Days = 0;
};

std::vector<TLine> ReadTrace(const char* path) {
    std::ifstream in(path);
    std::vector<TLine> lines;
    for (std::string text; std::getline(in, text);) {
        std::istringstream s(text);
        TLine l;
        s >> l.Op;
        if (l.Op == "time") s >> l.Days;
        if (l.Op == "click") s >> l.A;
        if (l.Op == "down" || l.Op == "move" || l.Op == "up") s >> l.X >> l.Y;
        lines.push_back(l);
    }
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: zyn_bench_replay orbix2|orbix3 TRACE [first-timed-pass]\n";
        return 2;
    }
    const std::string program = argv[1];
    const std::vector<TLine> lines = ReadTrace(argv[2]);
    const long first = argc > 3 ? std::stol(argv[3]) : 0;
    desk::THeadlessHost host;
    host.RecordRepaints = false;
    desk::TApplication app(host);
    desk::TForm* form = nullptr;
    if (program == "orbix2") {
        app.CreateForm(Untdemo2::Form1);
        form = Untdemo2::Form1;
    } else {
        app.CreateForm(Untdemo3::Form1);
        form = Untdemo3::Form1;
    }
    desk::TControl* stage = dynamic_cast<desk::TControl*>(form->FindComponent("ZynSpriteBgr1"));
    // Timed as the page is: one span from the first timed pass to the end.
    using TClock = std::chrono::steady_clock;
    TClock::time_point t0{};
    long passes = 0;
    for (const TLine& l : lines) {
        if (l.Op == "time") {
            host.SetTime(l.Days);
        } else if (l.Op == "click") {
            host.Click(*dynamic_cast<desk::TControl*>(form->FindComponent(l.A)));
        } else if (l.Op == "down") {
            host.MouseDown(*stage, desk::TMouseButton::mbLeft, l.X, l.Y);
        } else if (l.Op == "move") {
            host.MouseMove(*stage, l.X, l.Y);
        } else if (l.Op == "up") {
            host.MouseUp(*stage, desk::TMouseButton::mbLeft, l.X, l.Y);
        } else if (l.Op == "pass") {
            if (passes++ == first) t0 = TClock::now();
            host.Idle();
        }
    }
    const TClock::time_point t1 = TClock::now();
    const long timed = passes - first;
    const double ns =
        timed > 0 ? std::chrono::duration<double, std::nano>(t1 - t0).count() / static_cast<double>(timed) : 0;
    std::printf("%ld %.1f\n", timed, ns);
    return host.Errors().empty() ? 0 : 1;
}
