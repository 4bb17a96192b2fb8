// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// zyn_embed: each file's bytes under its stem and under the name it was listed
// with, the same as the file on disk; an empty file; a name not compiled in.
#include "embed_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> ReadFixture(const std::string& name) {
    std::ifstream in(std::string(EMBED_FIXTURE_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::uint8_t> Bytes(std::span<const std::uint8_t> s) { return {s.begin(), s.end()}; }

struct Case {
    const char* Listed;  // the name in the zyn_embed call
    const char* File;    // relative to the fixture folder
    std::span<const std::uint8_t> ByStem;
};

TEST(Embed, EveryFileUnderItsStemAndItsListedName) {
    const Case cases[] = {
        {"embed/empty.txt", "empty.txt", embed_fixture_empty},
        {"embed/sub/two-lines.txt", "sub/two-lines.txt", embed_fixture_two_lines},  // stem made an identifier
        {"embed/bytes.bin", "bytes.bin", embed_fixture_bytes},                      // every byte value may occur
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Listed);
        const std::vector<std::uint8_t> file = ReadFixture(c.File);
        EXPECT_EQ(Bytes(c.ByStem), file);
        EXPECT_EQ(Bytes(embed_fixture(c.Listed)), file);
    }
    EXPECT_TRUE(embed_fixture_empty.empty());
    EXPECT_EQ(embed_fixture_bytes.size(), 300u);
}

TEST(Embed, ANameNotListedThrows) {
    EXPECT_THROW((void)embed_fixture("bytes.bin"), std::out_of_range);  // listed with its folder
    EXPECT_THROW((void)embed_fixture(""), std::out_of_range);
}

}  // namespace
