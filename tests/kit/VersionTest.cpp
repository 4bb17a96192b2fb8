// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The version header and the library's version query: both come from the
// version of the project() call (ZYN_PROJECT_VERSION, given by the build).
#include "zyn/Version.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Version, HeaderAndLibraryGiveTheProjectVersion) {
    const zyn::TVersion v = zyn::Version();
    EXPECT_STREQ(v.String, ZYN_PROJECT_VERSION);
    EXPECT_STREQ(ZYNSPRITE_VERSION_STRING, ZYN_PROJECT_VERSION);
    EXPECT_EQ(v.Major, ZYNSPRITE_VERSION_MAJOR);
    EXPECT_EQ(v.Minor, ZYNSPRITE_VERSION_MINOR);
    EXPECT_EQ(v.Patch, ZYNSPRITE_VERSION_PATCH);
    EXPECT_EQ(std::to_string(v.Major) + "." + std::to_string(v.Minor) + "." + std::to_string(v.Patch), v.String);
}

TEST(Version, AtLeastComparesMajorThenMinorThenPatch) {
    constexpr int major = ZYNSPRITE_VERSION_MAJOR, minor = ZYNSPRITE_VERSION_MINOR, patch = ZYNSPRITE_VERSION_PATCH;
    struct Case {
        const char* what;
        bool atLeast;
        bool expected;
    };
    const Case cases[] = {
        {"the same version", ZYNSPRITE_VERSION_AT_LEAST(major, minor, patch), true},
        {"an earlier patch", ZYNSPRITE_VERSION_AT_LEAST(major, minor, patch - 1), true},
        {"a later patch", ZYNSPRITE_VERSION_AT_LEAST(major, minor, patch + 1), false},
        {"a later minor, patch 0", ZYNSPRITE_VERSION_AT_LEAST(major, minor + 1, 0), false},
        {"an earlier minor, a high patch", ZYNSPRITE_VERSION_AT_LEAST(major, minor - 1, 99), true},
        {"the next major", ZYNSPRITE_VERSION_AT_LEAST(major + 1, 0, 0), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.atLeast, c.expected) << c.what;
}

}  // namespace
