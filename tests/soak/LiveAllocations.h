// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Counts the program's live heap blocks and bytes: the soak executable
// replaces the global operator new and delete with counting ones.
#pragma once

#include <cstddef>

namespace soak {

struct TLiveAllocations {
    long long Blocks = 0;
    long long Bytes = 0;
};

/// Blocks and bytes allocated through operator new and not yet freed.
[[nodiscard]] TLiveAllocations LiveAllocations();

/// The process's peak resident set size in KiB (0 where it cannot be read).
[[nodiscard]] long PeakResidentKiB();

}  // namespace soak
