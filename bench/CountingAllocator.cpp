// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Global operator new and delete for the benchmark binary: every allocation is
// counted, so a benchmark can report the heap allocations of the code it runs;
// and allocations of one size can be placed at the surfaces' alignment
// (TPlacedAllocations).
#include "BenchSupport.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>

namespace {

// Constant-initialised, so allocations made by static constructors in other files are counted too.
std::atomic<std::uint64_t> allocations{0};

// The size placed while a TPlacedAllocations lives (0: none), and the blocks
// placed so far, which delete must hand back by the address they came from.
std::atomic<std::size_t> placedSize{0};
// The largest alignment a placed block satisfies.
constexpr std::size_t kSurfaceOffsetAlign = zynbench::kSurfaceOffset & (~zynbench::kSurfaceOffset + 1);
struct TPlacedBlock {
    void* user;
    void* base;
};
std::array<TPlacedBlock, 64> placedBlocks{};
std::atomic<int> placedCount{0};
std::mutex placedLock;

void* AllocatePlaced(std::size_t size) {
    const std::lock_guard lock(placedLock);
    auto* const slot =
        std::find_if(placedBlocks.begin(), placedBlocks.end(), [](const TPlacedBlock& b) { return b.user == nullptr; });
    if (slot == placedBlocks.end()) throw std::bad_alloc();
    using zynbench::kPageBytes, zynbench::kSurfaceOffset;
    void* base = std::aligned_alloc(kPageBytes, (size + kSurfaceOffset + kPageBytes - 1) / kPageBytes * kPageBytes);
    if (!base) throw std::bad_alloc();
    *slot = {static_cast<std::byte*>(base) + kSurfaceOffset, base};
    placedCount.fetch_add(1, std::memory_order_release);
    return slot->user;
}

void Free(void* p) noexcept {
    if (p && placedCount.load(std::memory_order_acquire) > 0) {
        const std::lock_guard lock(placedLock);
        for (TPlacedBlock& b : placedBlocks)
            if (b.user == p) {
                std::free(b.base);
                b = {};
                placedCount.fetch_sub(1, std::memory_order_release);
                return;
            }
    }
    std::free(p);
}

void* Allocate(std::size_t size, std::size_t align) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (size == 0) size = 1;
    if (size == placedSize.load(std::memory_order_relaxed) && align <= kSurfaceOffsetAlign) return AllocatePlaced(size);
    void* p = nullptr;
    if (align <= alignof(std::max_align_t)) {
        p = std::malloc(size);
    } else {
        // aligned_alloc wants a size that is a multiple of the alignment.
        p = std::aligned_alloc(align, (size + align - 1) / align * align);
    }
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

zynbench::TPlacedAllocations::TPlacedAllocations(std::size_t bytes) { placedSize.store(bytes); }
zynbench::TPlacedAllocations::~TPlacedAllocations() { placedSize.store(0); }

// Callers subtract two readings. TFloorBuffer's blocks come straight from aligned_alloc and are
// not included.
std::uint64_t zynbench::AllocationCount() { return allocations.load(std::memory_order_relaxed); }

void* operator new(std::size_t size) { return Allocate(size, alignof(std::max_align_t)); }
void* operator new[](std::size_t size) { return Allocate(size, alignof(std::max_align_t)); }
void* operator new(std::size_t size, std::align_val_t align) { return Allocate(size, static_cast<std::size_t>(align)); }
void* operator new[](std::size_t size, std::align_val_t align) {
    return Allocate(size, static_cast<std::size_t>(align));
}
// Allocate reports failure by throwing, which a noexcept form has to turn into null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, alignof(std::max_align_t));
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size, alignof(std::max_align_t));
    } catch (...) {
        return nullptr;
    }
}

void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
