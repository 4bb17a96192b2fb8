// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Reading form text against the number of components: the parse and the
// reader together, the form's creation and destruction left out. report.py
// fits a line through the times (time per component, R^2).
#include "desk/HeadlessHost.h"

#include "desk/FormFile.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

namespace zynbench {

namespace {

// A form of `count` buttons and labels, each with a place and a caption.
std::string ManyComponents(std::int64_t count) {
    std::string text = "object Form1: TForm\n  ClientWidth = 640\n  ClientHeight = 480\n";
    for (std::int64_t i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        text += (i % 2 ? "  object Label" : "  object Button") + n + (i % 2 ? ": TLabel\n" : ": TButton\n");
        text += "    Left = " + std::to_string(i % 600) + "\n    Top = " + std::to_string(i % 400) + "\n";
        text += "    Caption = 'Item " + n + "'\n  end\n";
    }
    return text + "end\n";
}

void RunFormRead(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    const std::string text = ManyComponents(count);
    desk::THeadlessHost host;
    desk::TApplication app{host};
    desk::TFormTextOptions options;
    options.FileName = "many.form";
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<desk::TForm>(nullptr);
        state.ResumeTiming();
        desk::ReadFormText(*form, desk::TForm::StaticClassInfo, text, options);
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
    state.counters["components"] = static_cast<double>(count);
    state.counters["bytes"] = static_cast<double>(text.size());
}

}  // namespace

void RegisterFormReadBenchmarks() {
    benchmark::RegisterBenchmark("formread", RunFormRead)
        ->Arg(1000)
        ->Arg(10000)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->UseRealTime();
}

}  // namespace zynbench
