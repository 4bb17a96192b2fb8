// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Shortest round-trip reals with exact big-integer arithmetic. Writing
// generates digits from the exact value and stops at the first length whose
// rounded-down or rounded-up candidate lies inside the interval that reads
// back to the value. Reading takes the nearest double of a first estimate and
// steps it one unit at a time until the exact decimal lies between the
// midpoints to its neighbours. Slower than a table-driven method but short
// and plainly exact; form files are not written or read per frame.
#include "ShortestReal.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace desk::detail {

namespace {

static_assert(std::numeric_limits<double>::is_iec559, "IEEE double expected");

// std::bit_cast is missing from some C++ libraries this builds with.
std::uint64_t BitsOf(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

double DoubleOf(std::uint64_t bits) {
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The sizes below are bounds, not guesses; should one ever fall short, this
// stops before memory beyond it is written.
[[noreturn]] void Overflow() { throw std::length_error("real number text: internal size exceeded"); }

constexpr std::uint64_t kFracMask = (std::uint64_t{1} << 52) - 1;
constexpr std::uint64_t kInfBits = 0x7FF0000000000000;

constexpr std::array<std::uint32_t, 10> kPow10 = {1,      10,      100,      1000,      10000,
                                                  100000, 1000000, 10000000, 100000000, 1000000000};

// An unsigned integer of at most 32 * W bits, in 32-bit words, least
// significant first. The callers size W for their largest value.
template <int W>
class TBig {
public:
    explicit TBig(std::uint64_t v = 0) {
        while (v != 0) {
            w_[n_++] = static_cast<std::uint32_t>(v);
            v >>= 32;
        }
    }
    // Copies only the words in use: most values are far below the capacity.
    TBig(const TBig& b) : n_(b.n_) { std::copy_n(b.w_, n_, w_); }
    TBig& operator=(const TBig& b) {
        n_ = b.n_;
        std::copy_n(b.w_, n_, w_);
        return *this;
    }
    ~TBig() = default;

    [[nodiscard]] bool IsZero() const { return n_ == 0; }

    void MulSmall(std::uint32_t m) {
        std::uint64_t carry = 0;
        for (int i = 0; i < n_; ++i) {
            const std::uint64_t p = std::uint64_t{w_[i]} * m + carry;
            w_[i] = static_cast<std::uint32_t>(p);
            carry = p >> 32;
        }
        if (carry != 0) Push(static_cast<std::uint32_t>(carry));
    }

    void MulU64(std::uint64_t m) {
        const auto hi = static_cast<std::uint32_t>(m >> 32);
        if (hi == 0) return MulSmall(static_cast<std::uint32_t>(m));
        TBig upper = *this;
        upper.MulSmall(hi);
        upper.ShiftLeft(32);
        MulSmall(static_cast<std::uint32_t>(m));
        Add(upper);
    }

    void MulPow5(int k) {
        constexpr std::uint32_t kPow5_13 = 1220703125;
        std::uint32_t rest = 1;
        for (; k >= 13; k -= 13) MulSmall(kPow5_13);
        for (; k > 0; --k) rest *= 5;
        MulSmall(rest);
    }

    void ShiftLeft(int bits) {
        if (n_ == 0 || bits == 0) return;
        const int words = bits / 32;
        const int rest = bits % 32;
        if (n_ + words + 1 > W) Overflow();
        if (rest == 0) {
            for (int i = n_ - 1; i >= 0; --i) w_[i + words] = w_[i];
        } else {
            w_[n_ + words] = w_[n_ - 1] >> (32 - rest);
            for (int i = n_ - 1; i > 0; --i) w_[i + words] = (w_[i] << rest) | (w_[i - 1] >> (32 - rest));
            w_[words] = w_[0] << rest;
            ++n_;
        }
        std::fill(w_, w_ + words, 0U);
        n_ += words;
        Trim();
    }

    void Add(const TBig& b) {
        const int n = std::max(n_, b.n_);
        std::uint64_t carry = 0;
        for (int i = 0; i < n; ++i) {
            const std::uint64_t s = std::uint64_t{i < n_ ? w_[i] : 0U} + (i < b.n_ ? b.w_[i] : 0U) + carry;
            w_[i] = static_cast<std::uint32_t>(s);
            carry = s >> 32;
        }
        n_ = n;
        if (carry != 0) Push(static_cast<std::uint32_t>(carry));
    }

    void AddSmall(std::uint32_t v) {
        std::uint64_t carry = v;
        for (int i = 0; i < n_ && carry != 0; ++i) {
            const std::uint64_t sum = std::uint64_t{w_[i]} + carry;
            w_[i] = static_cast<std::uint32_t>(sum);
            carry = sum >> 32;
        }
        if (carry != 0) Push(static_cast<std::uint32_t>(carry));
    }

    // *this -= b; b must not be larger.
    void Sub(const TBig& b) {
        std::int64_t borrow = 0;
        for (int i = 0; i < n_; ++i) {
            std::int64_t d = std::int64_t{w_[i]} - (i < b.n_ ? b.w_[i] : 0U) - borrow;
            borrow = d < 0 ? 1 : 0;
            if (d < 0) d += std::int64_t{1} << 32;
            w_[i] = static_cast<std::uint32_t>(d);
        }
        assert(borrow == 0);
        Trim();
    }

    // *this /= d, returning the remainder.
    std::uint32_t DivSmall(std::uint32_t d) {
        std::uint64_t rem = 0;
        for (int i = n_ - 1; i >= 0; --i) {
            const std::uint64_t cur = (rem << 32) | w_[i];
            w_[i] = static_cast<std::uint32_t>(cur / d);
            rem = cur % d;
        }
        Trim();
        return static_cast<std::uint32_t>(rem);
    }

    friend int Compare(const TBig& a, const TBig& b) {
        if (a.n_ != b.n_) return a.n_ < b.n_ ? -1 : 1;
        for (int i = a.n_ - 1; i >= 0; --i)
            if (a.w_[i] != b.w_[i]) return a.w_[i] < b.w_[i] ? -1 : 1;
        return 0;
    }

    // The sign of a + k * b - c for k of 1 or 2, from the most significant
    // words down: the words below add less than 1 + k units of the current
    // one, so most calls are decided at the top.
    friend int CompareSum(const TBig& a, const TBig& b, int k, const TBig& c) {
        const int n = std::max({a.n_, b.n_, c.n_});
        std::int64_t d = 0;
        for (int i = n - 1; i >= 0; --i) {
            d = d * (std::int64_t{1} << 32) + a.Word(i) + k * std::int64_t{b.Word(i)} - c.Word(i);
            if (d >= 1) return 1;
            if (d <= -(1 + k)) return -1;
        }
        return d == 0 ? 0 : -1;
    }

private:
    [[nodiscard]] std::uint32_t Word(int i) const { return i < n_ ? w_[i] : 0U; }
    void Push(std::uint32_t v) {
        if (n_ >= W) Overflow();
        w_[n_++] = v;
    }
    void Trim() {
        while (n_ > 0 && w_[n_ - 1] == 0) --n_;
    }

    // A plain array: its accesses stay cheap in unoptimised test builds too.
    std::uint32_t w_[W];  // words from n_ on are unused
    int n_ = 0;
};

// A finite positive double as f * 2^e.
struct TBinary {
    std::uint64_t F;
    int E;
};

TBinary Decode(std::uint64_t bits) {
    const auto biased = static_cast<int>(bits >> 52);
    const std::uint64_t frac = bits & kFracMask;
    if (biased == 0) return {frac, -1074};
    return {frac | (std::uint64_t{1} << 52), biased - 1075};
}

// ---------------------------------------------------------------------------
// Writing

// Digits of a finite v > 0: v reads back from 0.Digits * 10^Point.
struct TDecimal {
    std::array<char, 20> Digits{};
    int Count = 0;
    int Point = 0;
};

// Values up to 2^1024 * 10 and 10^324 * 2^57 fit in 1216 bits.
using TWriteBig = TBig<38>;

TDecimal Shortest(std::uint64_t bits) {
    const TBinary b = Decode(bits);
    // The double reads back from every decimal strictly inside the halfway
    // points to its neighbours, and from those points too when its mantissa
    // is even. At a power of two the gap below is half the gap above.
    const bool even = (b.F & 1) == 0;
    const bool unequal = (bits & kFracMask) == 0 && (bits >> 52) > 1;
    const int k = unequal ? 2 : 1;
    // Integers r, s and m with v / 10^point = r / s and the halfway points
    // at (r - m) / s and (r + k m) / s: from v = f 2^e and a half gap of
    // 2^(e-k) below, r = f 2^k 2^e and m = 2^e over s = 2^k, each side then
    // times 10^point = 5^point 2^point, the powers of two cancelled as far as
    // they go. point is to give 0.1 <= r / s < 1; its estimate may be one off.
    const double v = DoubleOf(bits);
    int point = static_cast<int>(std::ceil(std::log10(v)));
    TWriteBig r(b.F), s(1), m(1);
    if (b.E >= 0 && point >= 0) {
        const int cancel = std::min(point, b.E);
        r.ShiftLeft(b.E - cancel + k);
        m.ShiftLeft(b.E - cancel);
        s.MulPow5(point);
        s.ShiftLeft(point - cancel + k);
    } else if (point >= 0) {
        r.ShiftLeft(k);
        s.MulPow5(point);
        s.ShiftLeft(point - b.E + k);
    } else {  // v < 1: then b.E < point < 0, as 10^point > v >= 2^e
        r.ShiftLeft(k);
        r.MulPow5(-point);
        m.MulPow5(-point);
        s.ShiftLeft(point - b.E + k);
    }
    while (Compare(r, s) >= 0) {
        s.MulSmall(10);
        ++point;
    }
    for (;;) {
        TWriteBig r10 = r;
        r10.MulSmall(10);
        if (Compare(r10, s) >= 0) break;
        r = r10;
        m.MulSmall(10);
        --point;
    }
    std::array<TWriteBig, 10> multiples;  // of s, to find a digit in four comparisons
    multiples[0] = TWriteBig(0);
    for (std::size_t i = 1; i < multiples.size(); ++i) {
        multiples[i] = multiples[i - 1];
        multiples[i].Add(s);
    }

    TDecimal d;
    d.Point = point;
    for (;;) {
        r.MulSmall(10);
        m.MulSmall(10);
        std::size_t digit = 0;
        for (std::size_t step = 8; step > 0; step /= 2)
            if (digit + step <= 9 && Compare(r, multiples[digit + step]) >= 0) digit += step;
        r.Sub(multiples[digit]);
        if (d.Count >= 17) Overflow();  // 17 digits always read back
        d.Digits[static_cast<std::size_t>(d.Count++)] = static_cast<char>(digit);
        // The digits so far (low) and one more in their last place (high).
        const int lowVsBound = Compare(r, m);
        const bool lowIn = even ? lowVsBound <= 0 : lowVsBound < 0;
        const int highVsBound = CompareSum(r, m, k, s);
        const bool highIn = even ? highVsBound >= 0 : highVsBound > 0;
        if (!lowIn && !highIn) continue;
        bool up = highIn;
        if (lowIn && highIn) {  // both read back: the closer, ties to even
            const int c = CompareSum(r, r, 1, s);
            up = c > 0 || (c == 0 && (digit & 1) != 0);
        }
        if (up) {
            int i = d.Count - 1;
            while (i >= 0 && d.Digits[static_cast<std::size_t>(i)] == 9) --i;
            if (i < 0) {  // 0.99..9 + one unit = 0.1 * 10^1
                d.Digits[0] = 1;
                d.Count = 1;
                ++d.Point;
            } else {
                ++d.Digits[static_cast<std::size_t>(i)];
                d.Count = i + 1;
            }
        }
        while (d.Count > 1 && d.Digits[static_cast<std::size_t>(d.Count - 1)] == 0) --d.Count;
        return d;
    }
}

// The integer value of a double that is a whole number, in decimal.
char* WriteInteger(char* out, std::uint64_t bits) {
    const TBinary b = Decode(bits);
    TWriteBig n(b.F);
    if (b.E >= 0) {
        n.ShiftLeft(b.E);
    } else {
        n = TWriteBig(b.F >> -b.E);
    }
    std::array<char, 320> reversed{};
    std::size_t count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + n.DivSmall(10));
    } while (!n.IsZero());
    while (count > 0) *out++ = reversed[--count];
    return out;
}

char* WriteFinite(char* out, std::uint64_t bits) {
    if (bits == 0) {
        *out++ = '0';
        return out;
    }
    const TDecimal d = Shortest(bits);
    const int n = d.Count;
    const int exponent = d.Point - 1;  // of the first digit
    const int absExponent = exponent < 0 ? -exponent : exponent;
    const int scientificLength = n + (n > 1 ? 1 : 0) + 2 + (absExponent >= 100 ? 3 : 2);
    int plainLength = 0;
    if (exponent >= n - 1) {
        plainLength = exponent + 1;
    } else if (exponent >= 0) {
        plainLength = n + 1;
    } else {
        plainLength = n + 1 - exponent;
    }
    const auto digit = [&d](int i) { return static_cast<char>('0' + d.Digits[static_cast<std::size_t>(i)]); };
    if (plainLength <= scientificLength) {
        // A whole number is written as its exact value, as printf's %f would:
        // the digits after the shortest ones need not be zeros.
        if (exponent >= n - 1) return WriteInteger(out, bits);
        if (exponent >= 0) {
            for (int i = 0; i < n; ++i) {
                *out++ = digit(i);
                if (i == exponent) *out++ = '.';
            }
        } else {
            *out++ = '0';
            *out++ = '.';
            for (int i = 0; i < -exponent - 1; ++i) *out++ = '0';
            for (int i = 0; i < n; ++i) *out++ = digit(i);
        }
        return out;
    }
    *out++ = digit(0);
    if (n > 1) {
        *out++ = '.';
        for (int i = 1; i < n; ++i) *out++ = digit(i);
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    if (absExponent >= 100) *out++ = static_cast<char>('0' + absExponent / 100);
    *out++ = static_cast<char>('0' + absExponent / 10 % 10);
    *out++ = static_cast<char>('0' + absExponent % 10);
    return out;
}

// ---------------------------------------------------------------------------
// Reading

// A decimal is exact enough with this many significant digits and a last one
// standing for any that follow: a halfway point between two doubles has at
// most 767 of them.
constexpr int kMaxDigits = 800;

// Values up to 10^(kMaxDigits + 1 + 326) * 2^56 fit in 3840 bits.
using TReadBig = TBig<120>;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The exact decimal digits * 10^exponent against the halfway point
// (2 f + 1) * 2^(e - 1) between the double of the given bits and the next:
// digits * 5^exponent against (2 f + 1) * 2^(e - 1 - exponent) when the
// exponent is not negative, else digits against (2 f + 1) * 5^-exponent *
// 2^(e - 1 - exponent). scaled is digits times the power of five or digits;
// fives the power of five or 1.
int CompareToHalfway(const TReadBig& scaled, const TReadBig& fives, int exponent, std::uint64_t bits) {
    const TBinary b = Decode(bits);
    const int shift = b.E - 1 - exponent;
    TReadBig right = fives;
    right.MulU64(2 * b.F + 1);
    if (shift >= 0) {
        right.ShiftLeft(shift);
        return Compare(scaled, right);
    }
    TReadBig left = scaled;
    left.ShiftLeft(-shift);
    return Compare(left, right);
}

// The estimate's error is a few units at most, so this takes few steps.
double Estimate(std::uint64_t leading, int exponent) {
    constexpr std::array<double, 23> kExact = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    auto v = static_cast<double>(leading);
    for (; exponent > 22; exponent -= 22) v *= 1e22;
    for (; exponent < -22; exponent += 22) v /= 1e22;
    return exponent >= 0 ? v * kExact[static_cast<std::size_t>(exponent)]
                         : v / kExact[static_cast<std::size_t>(-exponent)];
}

}  // namespace

std::to_chars_result RealToChars(char* first, char* last, double v) {
    char buffer[32];
    char* end = buffer;
    const auto bits = BitsOf(v);
    if (std::signbit(v)) *end++ = '-';
    const std::uint64_t magnitude = bits & ~(std::uint64_t{1} << 63);
    if (magnitude > kInfBits) {
        std::memcpy(end, "nan", 3);
        end += 3;
    } else if (magnitude == kInfBits) {
        std::memcpy(end, "inf", 3);
        end += 3;
    } else {
        end = WriteFinite(end, magnitude);
    }
    const auto length = end - buffer;
    if (last - first < length) return {last, std::errc::value_too_large};
    std::memcpy(first, buffer, static_cast<std::size_t>(length));
    return {first + length, std::errc()};
}

std::from_chars_result RealFromChars(const char* first, const char* last, double& value) {
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    // The significant digits (leading zeros dropped) and the power of ten of
    // the last one kept.
    std::array<char, kMaxDigits + 1> digits{};
    int count = 0;
    bool any = false;
    bool sticky = false;  // a non-zero digit was dropped
    long exponent = 0;
    const auto take = [&](char c, bool fraction) {
        any = true;
        if (count == 0 && c == '0') {
            if (fraction) --exponent;
            return;
        }
        if (count < kMaxDigits) {
            digits[static_cast<std::size_t>(count++)] = static_cast<char>(c - '0');
            if (fraction) --exponent;
        } else {
            sticky = sticky || c != '0';
            if (!fraction) ++exponent;
        }
    };
    for (; p != last && IsDigit(*p); ++p) take(*p, false);
    if (p != last && *p == '.') {
        const char* q = p + 1;
        for (; q != last && IsDigit(*q); ++q) take(*q, true);
        if (any) p = q;
    }
    if (!any) return {first, std::errc::invalid_argument};
    if (p != last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        const bool minus = q != last && *q == '-';
        if (q != last && (*q == '-' || *q == '+')) ++q;
        if (q != last && IsDigit(*q)) {
            long e = 0;
            for (; q != last && IsDigit(*q); ++q) e = std::min(e * 10 + (*q - '0'), 1000000L);
            exponent += minus ? -e : e;
            p = q;
        }
    }
    if (sticky) {
        digits[static_cast<std::size_t>(count++)] = 1;
        --exponent;
    }
    while (count > 0 && digits[static_cast<std::size_t>(count - 1)] == 0) {
        --count;
        ++exponent;
    }
    const double sign = negative ? -1.0 : 1.0;
    if (count == 0) {
        value = sign * 0.0;
        return {p, std::errc()};
    }
    // 0.1 * 10^magnitude <= value < 10^magnitude
    const long magnitude = exponent + count;
    if (magnitude > 310 || magnitude <= -324) return {p, std::errc::result_out_of_range};
    const auto e10 = static_cast<int>(exponent);

    // Exact in one rounding when digits and power of ten are exact doubles.
    std::uint64_t leading = 0;
    const int lead = std::min(count, 19);
    for (int i = 0; i < lead; ++i)
        leading = leading * 10 + static_cast<std::uint64_t>(digits[static_cast<std::size_t>(i)]);
    if (FLT_EVAL_METHOD == 0 && count <= 15 && e10 >= -22 && e10 <= 22) {
        value = sign * Estimate(leading, e10);
        return {p, std::errc()};
    }

    TReadBig exact;
    for (int i = 0; i < count;) {
        const int chunk = std::min(9, count - i);
        std::uint32_t part = 0;
        for (int k = 0; k < chunk; ++k, ++i)
            part = part * 10 + static_cast<std::uint32_t>(digits[static_cast<std::size_t>(i)]);
        exact.MulSmall(kPow10[static_cast<std::size_t>(chunk)]);
        exact.AddSmall(part);
    }
    TReadBig fives(1);
    if (e10 >= 0) {
        exact.MulPow5(e10);
    } else {
        fives.MulPow5(-e10);
    }
    const double estimate = Estimate(leading, e10 + (count - lead));
    std::uint64_t bits = std::min(BitsOf(estimate), kInfBits);
    // Up while the exact value is past the halfway point to the next double
    // (or on it, from an odd mantissa), else down while it is short of the
    // halfway point to the one before (or on it, from an odd mantissa).
    bool moved = false;
    while (bits < kInfBits) {
        const int c = CompareToHalfway(exact, fives, e10, bits);
        if (c < 0 || (c == 0 && (bits & 1) == 0)) break;
        ++bits;
        moved = true;
    }
    while (!moved && bits > 0) {
        const int c = CompareToHalfway(exact, fives, e10, bits - 1);
        if (c > 0 || (c == 0 && (bits & 1) == 0)) break;
        --bits;
    }
    if (bits == kInfBits || bits == 0) return {p, std::errc::result_out_of_range};
    value = sign * DoubleOf(bits);
    return {p, std::errc()};
}

}  // namespace desk::detail
