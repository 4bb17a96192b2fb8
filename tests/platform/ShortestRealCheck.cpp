// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The real-number text on a build without the library's floating-point
// to_chars, such as the web build, against a list the native library wrote.
//
//   shortest_real_check --write N > list   (native: N doubles and their text)
//   shortest_real_check list               (anywhere: checks both directions)
//
// Under Node.js the list is read through the real file system: link with
// -sNODERAWFS=1.
//
// Each line of the list is a double's 16 hexadecimal bits and its text. The
// check prints "checked N, differing M" and exits with 1 when M is not 0.
#include "ShortestReal.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

namespace {

double FromBits(std::uint64_t bits) {
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::uint64_t BitsOf(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

#if defined(__cpp_lib_to_chars)
int Write(long count) {
    std::mt19937_64 rng(21);
    for (long i = 0; i < count; ++i) {
        std::uint64_t bits = rng();
        switch (i % 4) {
            case 1: bits &= (std::uint64_t{1} << 52) - 1; break;                           // subnormals
            case 2: bits = BitsOf(static_cast<double>(bits >> (11 + rng() % 50))); break;  // whole numbers
            case 3: bits = BitsOf(static_cast<double>(rng() % 100000) * (rng() % 2 == 0 ? 1e-3 : 1e17)); break;
            default: break;
        }
        char text[64];
        const auto r = std::to_chars(std::begin(text), std::end(text), FromBits(bits));
        std::printf("%016llx %.*s\n", static_cast<unsigned long long>(bits), static_cast<int>(r.ptr - text), text);
    }
    return 0;
}
#else
int Write(long) {
    std::fputs("--write needs the library's floating-point to_chars\n", stderr);
    return 2;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0) return Write(std::strtol(argv[2], nullptr, 10));
    if (argc != 2) {
        std::fputs("usage: shortest_real_check --write N | shortest_real_check LIST\n", stderr);
        return 2;
    }
    std::ifstream list(argv[1]);
    long checked = 0;
    long differing = 0;
    std::string line;
    while (std::getline(list, line)) {
        if (line.size() < 18) continue;
        std::uint64_t bits = 0;
        std::from_chars(line.data(), line.data() + 16, bits, 16);
        const std::string expected = line.substr(17);
        const double v = FromBits(bits);
        char text[64];
        const auto w = desk::detail::RealToChars(std::begin(text), std::end(text), v);
        bool same = w.ec == std::errc() && std::string(text, w.ptr) == expected;
        if (v - v == 0) {  // finite: reads back to the same bits
            double back = 0;
            const auto r = desk::detail::RealFromChars(expected.data(), expected.data() + expected.size(), back);
            same = same && r.ec == std::errc() && BitsOf(back) == bits;
        }
        ++checked;
        if (!same && ++differing <= 10)
            std::cout << "differs: " << line << " (wrote " << std::string(text, w.ptr) << ")\n";
    }
    std::cout << "checked " << checked << ", differing " << differing << "\n";
    return differing == 0 && checked > 0 ? 0 : 1;
}
