// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The benchmark program: blits, frames, scaling and allocations.
#include <benchmark/benchmark.h>

namespace zynbench {
void RegisterBlitBenchmarks();
void RegisterFrameBenchmarks();
}  // namespace zynbench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    zynbench::RegisterBlitBenchmarks();
    zynbench::RegisterFrameBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
