// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The benchmark program: blits, frames, scaling, allocations and form reading.
#include <benchmark/benchmark.h>

namespace zynbench {
void RegisterBlitBenchmarks();
void RegisterFrameBenchmarks();
void RegisterFormReadBenchmarks();
}  // namespace zynbench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    zynbench::RegisterBlitBenchmarks();
    zynbench::RegisterFrameBenchmarks();
    zynbench::RegisterFormReadBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
