// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Checked 16-bit arithmetic and the rectangle helpers.
#include "desk/Types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace desk;

// Probes checked integer helpers and rectangle functions at the edges of their ranges, where a
// wrong cast or rounding rule would first show. Sums that leave 16 bits must raise EIntOverflow,
// while conversions, rounding and coordinates out of range must raise ERangeError. The rounding
// and rectangle tests walk tables of named cases, and SCOPED_TRACE puts the case name into a
// failure message. No state is shared between the tests, so their order does not matter.
TEST(CheckedArithmetic, SumsAndDifferencesAtTheBoundaries) {
    EXPECT_EQ(Add16(32766, 1), 32767);
    EXPECT_EQ(Sub16(-32767, 1), -32768);
    EXPECT_THROW(static_cast<void>(Add16(32767, 1)), EIntOverflow);
    EXPECT_THROW(static_cast<void>(Sub16(-32768, 1)), EIntOverflow);
    EXPECT_THROW(static_cast<void>(Check16(40000)), EIntOverflow);
    // Caught as the base class Exception, so this also shows that handlers for the base see the
    // error with its text.
    try {
        static_cast<void>(Add16(32767, 1));
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Integer overflow");
    }
}

TEST(CheckedArithmetic, RangeConversions) {
    EXPECT_EQ(Range16(-32768), -32768);
    EXPECT_THROW(static_cast<void>(Range16(32768)), ERangeError);
    EXPECT_THROW(static_cast<void>(Range16(-32769)), ERangeError);
    try {
        static_cast<void>(Range16(32768));
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Range check error");
    }
}

struct RoundCase {
    const char* name;
    double value;
    int rounded;  // expected Round16
    // Expected Trunc16: the fraction is dropped, so -2.7 gives -2 where rounding gives -3.
    int truncated;
};

// A tie goes to the even neighbour: 0.5 gives 0, 1.5 gives 2, and 2.5 gives 2 again. That is why
// -32768.5 still fits: it rounds to -32768, not to -32769.
TEST(CheckedArithmetic, RoundHalvesToEvenAndTruncTowardZero) {
    const RoundCase cases[] = {
        {"half", 0.5, 0, 0},
        {"one and a half", 1.5, 2, 1},
        {"minus half", -0.5, 0, 0},
        {"two and a half", 2.5, 2, 2},
        {"minus 2.5", -2.5, -2, -2},
        {"minus 1.5", -1.5, -2, -1},
        {"just above half", 0.5000001, 1, 0},
        {"minus 2.7", -2.7, -3, -2},
        {"top", 32767.4, 32767, 32767},
        {"bottom", -32768.5, -32768, -32768},
    };
    for (const RoundCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Round16(c.value), c.rounded);
        EXPECT_EQ(Trunc16(c.value), c.truncated);
    }
}

TEST(CheckedArithmetic, RoundAndTruncOutOfRangeAndNonFinite) {
    const double inf = std::numeric_limits<double>::infinity();
    // 32767.5 is a tie whose even neighbour is 32768, one too high; -32768.6 rounds to -32769, one
    // too low.
    for (double v : {32767.5, -32768.6, 1e300, std::nan(""), inf, -inf}) {
        SCOPED_TRACE(v);
        EXPECT_THROW(static_cast<void>(Round16(v)), ERangeError);
    }
    // Truncation accepts more at the top than rounding does: the fraction goes first and 32767 is
    // left.
    EXPECT_EQ(Trunc16(32767.9), 32767);
    EXPECT_THROW(static_cast<void>(Trunc16(32768.0)), ERangeError);
    EXPECT_THROW(static_cast<void>(Trunc16(std::nan(""))), ERangeError);
    EXPECT_EQ(Round32(2147483647.4), 2147483647);
    EXPECT_EQ(Round32(-3.5), -4);
    // A double holds this tie exactly; its even neighbour, 2147483648, is past the 32-bit range.
    EXPECT_THROW(static_cast<void>(Round32(2147483647.5)), ERangeError);
    EXPECT_THROW(static_cast<void>(Round32(inf)), ERangeError);
}

TEST(Rectangles, ConstructionIsRangeChecked) {
    EXPECT_EQ(Rect(1, 2, 3, 4), (TRect{1, 2, 3, 4}));
    EXPECT_EQ(Point(-32768, 32767), (TPoint{-32768, 32767}));
    EXPECT_THROW(static_cast<void>(Rect(0, 0, 32768, 1)), ERangeError);
    EXPECT_THROW(static_cast<void>(Point(0, -32769)), ERangeError);
}

struct RectCase {
    const char* name;
    TRect a, b;
    bool intersects;
    // Expected contents of the result, all zero when the rectangles do not intersect.
    TRect intersection;
    bool unites;
    TRect unionRect;
};

TEST(Rectangles, IntersectAndUnion) {
    const RectCase cases[] = {
        {"overlap", {10, 10, 42, 42}, {14, 12, 46, 44}, true, {14, 12, 42, 42}, true, {10, 10, 46, 44}},
        {"touching edges", {10, 10, 20, 20}, {20, 10, 30, 20}, false, {}, true, {10, 10, 30, 20}},
        {"contained", {0, 0, 100, 100}, {5, 5, 6, 6}, true, {5, 5, 6, 6}, true, {0, 0, 100, 100}},
        {"disjoint", {0, 0, 5, 5}, {50, 50, 60, 60}, false, {}, true, {0, 0, 60, 60}},
        {"reversed operand", {40, 10, 8, 42}, {44, 12, 12, 44}, false, {}, false, {}},
        {"one reversed", {40, 10, 8, 42}, {0, 0, 10, 10}, false, {}, true, {0, 0, 10, 10}},
        {"empty operand", {5, 5, 5, 9}, {0, 0, 10, 10}, false, {}, true, {0, 0, 10, 10}},
        {"both zero", {}, {}, false, {}, false, {}},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts out nonzero, so a case without an intersection passes only if the function clears
        // the result itself.
        TRect r{1, 1, 1, 1};
        EXPECT_EQ(IntersectRect(r, c.a, c.b), c.intersects);
        EXPECT_EQ(r, c.intersection);
        TRect u{1, 1, 1, 1};
        EXPECT_EQ(UnionRect(u, c.a, c.b), c.unites);
        EXPECT_EQ(u, c.unionRect);
        // Both are symmetric.
        EXPECT_EQ(IntersectRect(r, c.b, c.a), c.intersects);
        EXPECT_EQ(UnionRect(u, c.b, c.a), c.unites);
        EXPECT_EQ(u, c.unionRect);
    }
}

TEST(Rectangles, EmptinessCountsReversedAsEmpty) {
    EXPECT_TRUE(IsRectEmpty(TRect{}));
    // Zero width is enough to be empty, whatever the height.
    EXPECT_TRUE(IsRectEmpty(TRect{5, 5, 5, 9}));
    EXPECT_TRUE(IsRectEmpty(TRect{10, 0, 0, 10}));
    EXPECT_FALSE(IsRectEmpty(TRect{0, 0, 1, 1}));
}

}  // namespace
