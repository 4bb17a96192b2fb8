// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// mkpictures: draws the sprite pictures of the ORBIX demos and writes them as
// palettised PNG files.
//
//   mkpictures OUTDIR [NAME...]           draw and write (all pictures by default)
//   mkpictures --verify DIR [NAME...]     compare files in DIR with fresh drawings
//
// Everything is drawn from fixed seeds with integer pseudo-random numbers and
// plain double arithmetic, so the output is the same on every run and machine.
// Every picture is checked against its layout rules before it is written, and
// each written file is decoded again and compared with the picture in memory.
// One file per group of pictures in pictures/ (SkyPictures.cpp, EarthPicture.cpp,
// FlyingPictures.cpp), their shared helpers in Pictures.cpp, the PNG file in
// PngFile.cpp.

#include "pictures/Pictures.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace pictures;

struct Maker {
    // The name is what the command line is matched against.
    const char* name;
    Picture (*draw)();
    void (*check)(const Picture&);  // the picture's own layout rules
};

constexpr Maker kMakers[] = {
    {"stars", drawStars, checkStars},
    {"sun", drawSun, checkSun},
    {"comet", drawComet, checkComet},
    {"earth", drawEarth, checkEarth},
    {"reddot", drawRedDot, checkReddot},
    {"rocket", drawRocket, checkRocket},
    {"supernova", drawSupernova, checkSupernova},
};

// The rules every picture keeps, then its own.
void checkPicture(const Maker& m, const Picture& p) {
    if (p.bitDepth == 8)
        for (uint8_t v : p.px) require(isBasic(v), p, "colour outside the sixteen basic colours");
    m.check(p);
}

const Maker* findMaker(const std::string& name) {
    for (const Maker& m : kMakers)
        if (name == m.name) return &m;
    return nullptr;
}

int usage() {
    std::fprintf(stderr,
                 "usage: mkpictures OUTDIR [NAME...]\n"
                 "       mkpictures --verify DIR [NAME...]\n"
                 "names:");
    for (const Maker& m : kMakers) std::fprintf(stderr, " %s", m.name);
    std::fprintf(stderr, "\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int arg = 1;
    bool verify = false;
    if (arg < argc && std::strcmp(argv[arg], "--verify") == 0) {
        verify = true;
        ++arg;
    }
    if (arg >= argc) return usage();
    const std::filesystem::path dir = argv[arg++];

    std::vector<const Maker*> chosen;
    for (; arg < argc; ++arg) {
        const Maker* m = findMaker(argv[arg]);
        if (!m) return usage();
        chosen.push_back(m);
    }
    if (chosen.empty())
        for (const Maker& m : kMakers) chosen.push_back(&m);

    int failures = 0;
    try {
        if (!verify) std::filesystem::create_directories(dir);
        for (const Maker* m : chosen) {
            const Picture pic = m->draw();
            checkPicture(*m, pic);
            const std::vector<uint8_t> bytes = encodePng(pic);
            if (m->draw().px != pic.px || encodePng(m->draw()) != bytes)
                throw std::runtime_error(pic.name + ": drawing is not reproducible");
            const std::filesystem::path path = dir / (pic.name + ".png");
            if (!verify) {
                std::ofstream out(path, std::ios::binary | std::ios::trunc);
                out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
                out.close();
                if (!out) throw std::runtime_error(path.string() + ": write failed");
            }
            const std::string diff = compareWithPng(pic, readFile(path), path.string());
            if (!diff.empty()) {
                std::fprintf(stderr, "%s: %s\n", path.string().c_str(), diff.c_str());
                ++failures;
            } else if (!verify) {
                std::printf("wrote %s\n", path.string().c_str());
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkpictures: %s\n", e.what());
        return 1;
    }
    if (verify && failures == 0) std::printf("%zu pictures match\n", chosen.size());
    return failures ? 1 : 0;
}
