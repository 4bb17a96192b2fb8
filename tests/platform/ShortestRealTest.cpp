// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The form files' own real-number text against the C++ library's
// std::to_chars and std::from_chars, on every class of double.
#include "ShortestReal.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using desk::detail::RealFromChars;
using desk::detail::RealToChars;

// The 52 fraction bits of a double. As a bit pattern it is the largest subnormal, and kFrac + 1 is
// the smallest normal number.
constexpr std::uint64_t kFrac = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t kSign = std::uint64_t{1} << 63;

double FromBits(std::uint64_t b) { return std::bit_cast<double>(b); }
// Values are compared by their bits because == would take -0 for 0 and a NaN as different from
// itself.
std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

std::string Native(double v) {
    char b[64];
    const auto r = std::to_chars(std::begin(b), std::end(b), v);
    return {b, r.ptr};
}

// When the text is out of range, from_chars leaves v as it was and the result is 0, so callers
// that build values from random exponents still get a usable double.
double NativeRead(const std::string& text) {
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// A failed conversion becomes a text the library never writes, so it shows up as an ordinary
// mismatch in the comparison.
std::string Ours(double v) {
    char b[64];
    const auto r = RealToChars(std::begin(b), std::end(b), v);
    return r.ec == std::errc() ? std::string(b, r.ptr) : std::string("<error>");
}

// Compares many values and reports only the first few mismatches.
class TChecker {
public:
    // The verdict falls when the checker goes out of scope at the end of a test, so mismatches
    // beyond those printed still appear in the total.
    ~TChecker() { EXPECT_EQ(failures_, 0) << "of " << checked_ << " values"; }

    // Our text is the library's, and reads back to the same bits.
    void Write(double v) {
        ++checked_;
        const std::string ours = Ours(v);
        const std::string native = Native(v);
        if (ours != native) Fail("writing " + Hex(v) + ": " + ours + " instead of " + native);
        // Infinities and NaNs are compared as text only; the way back is checked for finite
        // values.
        if (!std::isfinite(v)) return;
        double back = 0;
        const auto r = RealFromChars(ours.data(), ours.data() + ours.size(), back);
        // The end pointer is checked as well, since a reader that stopped early could still arrive
        // at the right value.
        if (r.ec != std::errc() || r.ptr != ours.data() + ours.size() || Bits(back) != Bits(v))
            Fail("reading " + ours + " back gives " + Hex(back));
    }

    // Our reading of text is the library's: result, end and value.
    void Read(const std::string& text) {
        ++checked_;
        // Both start from the same unlikely value. If one reader stores something on an error and
        // the other leaves its argument alone, the bits differ and the check fails.
        double ours = -7.25;
        double native = -7.25;
        const char* first = text.data();
        const char* last = first + text.size();
        const auto a = RealFromChars(first, last, ours);
        const auto b = std::from_chars(first, last, native);
        if (a.ec != b.ec || a.ptr != b.ptr || Bits(ours) != Bits(native))
            Fail("reading " + text.substr(0, 80) + ": " + Hex(ours) + " ec " + std::to_string(static_cast<int>(a.ec)) +
                 " used " + std::to_string(a.ptr - first) + " instead of " + Hex(native) + " ec " +
                 std::to_string(static_cast<int>(b.ec)) + " used " + std::to_string(b.ptr - first));
    }

private:
    static std::string Hex(double v) {
        char b[40];
        const auto r = std::to_chars(std::begin(b), std::end(b), v, std::chars_format::hex);
        return {b, r.ptr};
    }
    void Fail(const std::string& what) {
        // Every failure is counted but only the first ten are printed. Write can fail twice for
        // one value, so the count may exceed checked_.
        if (++failures_ <= 10) ADD_FAILURE() << what;
    }

    int failures_ = 0;
    int checked_ = 0;
};

TEST(ShortestReal, WritesTheLibrarysNotation) {
    // Hand-checked: plain beats exponent notation when not longer, whole
    // numbers in plain notation show their exact value.
    const struct {
        double Value;
        const char* Text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1.0, "1"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {123.456, "123.456"},
        {10000.0, "10000"},
        {100000.0, "1e+05"},
        {1e15, "1e+15"},
        {9007199254740992.0, "9007199254740992"},
        {0x1p70, "1180591620717411303424"},
        {12300000000000001024.0, "1.23e+19"},
        {123456789012345683968.0, "123456789012345683968"},
        {1e23, "1e+23"},
        {0.001, "0.001"},
        {0.0001, "1e-04"},
        {1.5e-5, "1.5e-05"},
        {5e-324, "5e-324"},
        {2.2250738585072014e-308, "2.2250738585072014e-308"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Ours(c.Value), c.Text);
        // Checking the library against the same table tells a wrong table entry from a fault in
        // RealToChars.
        EXPECT_EQ(Native(c.Value), c.Text) << "the library disagrees";
    }
    // The longest text fits in 24 characters, and not in 23.
    char b[24];
    // The sign, 17 digits, the point and the five characters of e-308 make 24, so the text fills
    // the buffer and no terminator is written.
    const auto fits = RealToChars(std::begin(b), std::end(b), -2.2250738585072014e-308);
    EXPECT_EQ(fits.ec, std::errc());
    EXPECT_EQ(fits.ptr, std::end(b));
    // On overflow the result is value_too_large with the pointer at the end of the buffer, as
    // std::to_chars reports it.
    const auto shortBuffer = RealToChars(b, b + 23, -2.2250738585072014e-308);
    EXPECT_EQ(shortBuffer.ec, std::errc::value_too_large);
    EXPECT_EQ(shortBuffer.ptr, b + 23);
}

TEST(ShortestReal, WritesAsTheLibraryAroundPowersAndExtremes) {
    TChecker check;
    // Exactly at and around the powers of ten and two, the extremes and zero.
    std::vector<double> anchors = {0.0, FromBits(1), FromBits(kFrac), FromBits(kFrac + 1), DBL_MAX, 1.0};
    for (int e = -323; e <= 308; ++e) anchors.push_back(NativeRead("1e" + std::to_string(e)));
    // From the smallest subnormal, 2^-1074, to the largest power of two a double holds.
    for (int e = -1074; e <= 1023; ++e) anchors.push_back(std::ldexp(1.0, e));
    for (const double a : anchors)
        for (int step = -3; step <= 3; ++step) {
            // Neighbouring bit patterns are neighbouring doubles, so this walks three values to
            // either side. The negative step wraps in unsigned arithmetic and so subtracts; above
            // DBL_MAX the walk reaches infinity and then NaNs.
            const std::uint64_t bits = Bits(a) + static_cast<std::uint64_t>(step);
            if (Bits(a) == 0 && step < 0) continue;
            check.Write(FromBits(bits));
            check.Write(FromBits(bits | kSign));
        }
    for (const std::uint64_t special : {std::uint64_t{0x7FF0000000000000}, std::uint64_t{0x7FF8000000000000}}) {
        check.Write(FromBits(special));
        check.Write(FromBits(special | kSign));
    }
}

// A class of doubles, drawn at random: 200000 of each, a million in all.
struct TDoubleClass {
    // Name becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores. Draw is a plain function pointer, so the lambdas cannot capture anything.
    const char* Name;
    double (*Draw)(std::mt19937_64& rng);
};

std::uint64_t RandomSign(std::mt19937_64& rng) { return (rng() & 1) != 0 ? kSign : 0; }

const TDoubleClass kClasses[] = {
    {"AnyBitPattern", [](std::mt19937_64& rng) { return FromBits(rng()); }},  // NaNs included
    {"Subnormal", [](std::mt19937_64& rng) { return FromBits(RandomSign(rng) | (rng() & kFrac)); }},
    {"ExtremeExponent",
     [](std::mt19937_64& rng) {
         // The exponent field comes out as 1 to 64 or 1983 to 2046, and never as 0, which marks
         // subnormals, or 2047, which marks infinities and NaNs.
         const std::uint64_t biased = rng() % 64;
         const std::uint64_t exponent = (rng() & 1) != 0 ? biased + 1 : 2046 - biased;
         return FromBits(RandomSign(rng) | exponent << 52 | (rng() & kFrac));
     }},
    // Exact ones, and large ones near the switch between plain and exponent
    // notation.
    {"WholeNumber",
     [](std::mt19937_64& rng) {
         // The shift of 11 to 60 leaves at most 53 bits, which a double holds exactly; scaling by
         // up to 2^39 then keeps the number whole.
         const auto whole = static_cast<double>(rng() >> (11 + rng() % 50));
         return std::ldexp(whole, static_cast<int>(rng() % 40));
     }},
    // Where the shortest digits are few and ties in the last place decide.
    {"ShortDecimal",
     [](std::mt19937_64& rng) {
         // The remainder is taken before the shift, so there are at most 18 digits, and larger
         // shifts leave fewer.
         const std::uint64_t digits = rng() % 1000000000000000000ULL >> (rng() % 60);
         return NativeRead(std::to_string(digits) + "e" + std::to_string(static_cast<int>(rng() % 640) - 330));
     }},
};

class ShortestRealClass : public testing::TestWithParam<TDoubleClass> {};

TEST_P(ShortestRealClass, WritesAsTheLibrary) {
    TChecker check;
    // The fixed seed makes every class start from the same generator state and repeat its values
    // on each run.
    std::mt19937_64 rng(21);
    for (int i = 0; i < 200000; ++i) check.Write(GetParam().Draw(rng));
}

INSTANTIATE_TEST_SUITE_P(Random, ShortestRealClass, testing::ValuesIn(kClasses),
                         [](const testing::TestParamInfo<TDoubleClass>& drawn) { return drawn.param.Name; });

// Decimal digits of a long double as exact as it holds, in exponent form.
std::string Exact(long double v) {
    std::string text(1200, '\0');
    // 1100 digits after the point are more than a halfway point between doubles needs, so the text
    // is exact; the zeros that pad it are cut off below.
    const auto r = std::to_chars(text.data(), text.data() + text.size(), v, std::chars_format::scientific, 1100);
    text.resize(static_cast<std::size_t>(r.ptr - text.data()));
    const auto e = text.find('e');
    std::size_t end = e;
    while (text[end - 1] == '0') --end;
    // For a whole leading digit the zeros end at the point, which goes too: 2.000e+00 becomes
    // 2e+00.
    if (text[end - 1] == '.') --end;
    return text.substr(0, end) + text.substr(e);
}

TEST(ShortestReal, ReadsAsTheLibrary) {
    TChecker check;
    // Malformed, edge and out-of-range texts, each with something after it.
    for (const char* text : {"",
                             "-",
                             ".",
                             "-.",
                             "e5",
                             ".e1",
                             "x",
                             "+1",
                             "1",
                             "-0",
                             "0",
                             "00012",
                             "1.",
                             "1.e5",
                             ".5",
                             "-.5e-1",
                             "1e",
                             "1e+",
                             "1e-",
                             "1E3",
                             "1.5E+3x",
                             "0e999999999999",
                             "1e-99999999999",
                             "1e99999999999",
                             "1e400",
                             "1e-400",
                             "2e-324",
                             "3e-324",
                             "2.4703282292062327e-324",
                             "2.4703282292062328e-324",
                             "4.9e-324",
                             "1.7976931348623157e308",
                             "1.7976931348623158e308",
                             "1.7976931348623159e308",
                             "179769313486231580793728971405301e276",
                             "0.000000000000000000000000000000000000000000001e-280",
                             "9007199254740993",
                             "9007199254740993.0000000000000001",
                             "1.00000000000000011102230246251565404236316680908203125",
                             "1.00000000000000011102230246251565404236316680908203124",
                             "1.00000000000000011102230246251565404236316680908203126",
                             "123456789012345678901234567890e-40"}) {
        check.Read(text);
        // The additions test where reading ends: "1e" must stop before the e, but with a 1 added
        // it becomes a complete exponent.
        check.Read(std::string(text) + "1");
        check.Read(std::string(text) + "e");
    }
    // Longer than the digits kept: what follows the 800th digit still counts.
    const std::string ones(900, '1');
    // This is 1 + 2^-53, halfway between 1 and the next double. Alone it rounds to the even
    // neighbour, 1; a single 1 after 900 more zeros must tip it upwards.
    const std::string half = "1.00000000000000011102230246251565404236316680908203125";
    for (const std::string& text :
         {"0." + ones, ones, ones + "e-1200", ones + "e-700", "0." + std::string(1000, '0') + "1e1000",
          half + std::string(900, '0'), half + std::string(900, '0') + "1", std::string(1000, '0') + "1.5"})
        check.Read(text);

    std::mt19937_64 rng(21);
    // Exact halfway points between neighbouring doubles, and a unit in their
    // last digit either side (long double holds them exactly on x86).
    if constexpr (LDBL_MANT_DIG >= 64) {
        for (int i = 0; i < 20000; ++i) {
            std::uint64_t bits = rng() & ~kSign;
            if (i % 4 == 0) bits &= kFrac;  // subnormals too
            // The limit is the pattern of DBL_MAX, whose upper neighbour is infinity, so it and
            // all patterns above it have no finite pair.
            if (bits >= 0x7FEFFFFFFFFFFFFF) continue;
            const long double low = FromBits(bits);
            const long double high = FromBits(bits + 1);
            // The sum of two neighbours needs 54 bits and a long double here has at least 64, so
            // the halfway point is computed without rounding.
            const std::string mid = Exact((low + high) / 2);
            check.Read(mid);
            const auto e = mid.find('e');
            std::string below = mid;
            std::size_t k = e - 1;
            while (below[k] == '0' || below[k] == '.') below[k--] = '9';
            // Exact ends the digits with one that is not zero, so lowering it gives a text just
            // below the halfway point, which must read as the lower neighbour.
            --below[k];
            check.Read(below);
            // Further digits after the last one put the text just above the halfway point, which
            // must read as the upper neighbour.
            check.Read(mid.substr(0, e) + "0001" + mid.substr(e));
        }
    }
    // Random texts of up to 25 digits with a point and an exponent anywhere.
    for (int i = 0; i < 200000; ++i) {
        std::string text = (rng() & 1) != 0 ? "-" : "";
        const int count = 1 + static_cast<int>(rng() % 25);
        // A point position of 0 gives a text that starts with the point, and one not below count
        // gives a text without any.
        const int point = static_cast<int>(rng() % 30);
        for (int k = 0; k < count; ++k) {
            if (k == point) text += '.';
            text += static_cast<char>('0' + rng() % 10);
        }
        if ((rng() & 3) != 0) text += "e" + std::to_string(static_cast<int>(rng() % 700) - 350);
        check.Read(text);
    }
}

}  // namespace
