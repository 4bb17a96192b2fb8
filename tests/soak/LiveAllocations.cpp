// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The counting operator new and delete. Each block carries its size in a
// header, so that the bytes freed are known without a sized delete. The
// blocks come from malloc, so sanitizers still see every one of them.
#include "LiveAllocations.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// One thread allocates in the soak; plain counters suffice.
long long liveBlocks = 0;
long long liveBytes = 0;

constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
    void* block = std::malloc(size + kHeader);
    if (!block) throw std::bad_alloc();
    std::memcpy(block, &size, sizeof size);
    ++liveBlocks;
    liveBytes += static_cast<long long>(size);
    return static_cast<char*>(block) + kHeader;
}

void Free(void* p) noexcept {
    if (!p) return;
    void* block = static_cast<char*>(p) - kHeader;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    --liveBlocks;
    liveBytes -= static_cast<long long>(size);
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }

namespace soak {

TLiveAllocations LiveAllocations() { return {liveBlocks, liveBytes}; }

long PeakResidentKiB() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
    std::fclose(f);
    return kib;
}

}  // namespace soak
