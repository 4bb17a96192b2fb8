// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The compiler-specific constructs of the raster core, each behind one name
// (GCC and Clang spell them alike; elsewhere they fall back to plain code).
#pragma once

#if defined(__GNUC__) || defined(__clang__)

// Row pointers of a kernel never alias (a copy onto itself reads a snapshot).
// Saying so lets the compiler vectorise the row loops without overlap checks.
#define ZYN_RESTRICT __restrict

// The row helpers and walks are inlined into the walk that uses them, so that
// each walk is compiled as one loop nest for its pixel type and copy routine.
#define ZYN_ALWAYS_INLINE [[gnu::always_inline]] inline

// A walk kept out of the function that dispatches the walks: inlined there,
// its loop shares the registers with all the others and measured a tenth
// slower (the comet's run list: 234 against 210 ns).
#define ZYN_NOINLINE [[gnu::noinline]]

// The helpers have internal linkage, like the walks that use them: each file
// (one is compiled for AVX2) keeps its own copies.
namespace desk::detail {
namespace {

// Asks for the cache line at p ahead of use. A scaled walk moves to a source
// row that is not adjacent to the last one, which the hardware prefetcher does
// not foresee.
ZYN_ALWAYS_INLINE void PrefetchRead(const void* p) { __builtin_prefetch(p); }

// Hides the value of p from the optimiser. A loop of vector moves through it
// is not recognised as a copy and replaced by a memmove call, whose set-up
// costs more than the short runs of a sprite row.
template <class T>
ZYN_ALWAYS_INLINE T* OpaquePointer(T* p) {
    __asm__("" : "+r"(p));
    return p;
}

#if defined(__x86_64__) || defined(__i386__)
// Whether this CPU runs AVX2 code, asked once.
inline bool CpuHasAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}
// Whether this CPU (and its operating system) runs the AVX-512 code: the
// foundation instructions, the only ones that code uses.
inline bool CpuHasAvx512() {
    static const bool avx512 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f");
    return avx512;
}
#endif

}  // namespace
}  // namespace desk::detail

#else

#define ZYN_RESTRICT
#define ZYN_ALWAYS_INLINE inline
#define ZYN_NOINLINE

namespace desk::detail {
namespace {
inline void PrefetchRead(const void*) {}
template <class T>
inline T* OpaquePointer(T* p) {
    return p;
}
}  // namespace
}  // namespace desk::detail

#endif
