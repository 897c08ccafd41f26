/*
 * Pins down how numbers are rounded, written as text and read back, where the language defaults
 * would be undefined, depend on the locale or differ by a last digit. Conversions to integers
 * saturate, text output rounds on the decimal value, and parsing either takes the whole text or
 * fails. The decimal separator is shared state that a scope object changes for both writing and
 * reading, so one case checks that it is put back afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/numbers.h"
#include "support/test_support.h"

TEST(Numbers, RoundIsHalfToEvenAndTruncCutsTowardZero) {
    struct Case { double v; std::int64_t round, trunc; };
    // Ties go to the even neighbour: 1.5 and 2.5 both round to 2, and 1e9 + 0.5 stays at
    // 1000000000. Trunc only drops the fraction, so -2.6 gives -2 where Round gives -3.
    const Case cases[] = {{0.5, 0, 0}, {1.5, 2, 1}, {2.5, 2, 2}, {-0.5, 0, 0}, {-1.5, -2, -1},
                          {-2.6, -3, -2}, {2.4999, 2, 2}, {1e9 + 0.5, 1000000000, 1000000000}};
    for (const Case& c : cases) {
        EXPECT_EQ(num::Round(c.v), c.round) << c.v;
        EXPECT_EQ(num::Trunc(c.v), c.trunc) << c.v;
    }
    // The quotient is cut toward zero, -3.5 to -3; a floor division would give -4.
    EXPECT_EQ(num::Div(-7, 2), -3);
}

// Values read from a damaged file or a noisy line reach Round and Trunc: they
// saturate instead of being undefined.
TEST(Numbers, RoundAndTruncSaturateOnValuesNoIntegerHolds) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case { double v; std::int64_t round, trunc; };
    // The int64 maximum has no exact double and converts to 2^63, so a plain "greater than max"
    // test would let 2^63 through to an undefined cast. The two values around that limit guard the
    // boundary. NaN gives 0 whatever its sign.
    const Case cases[] = {{nan, 0, 0},
                          {-nan, 0, 0},
                          {inf, max, max},
                          {-inf, min, min},
                          {9e99, max, max},
                          {-9e99, min, min},
                          {9223372036854775808.0, max, max},      // 2^63: first value past the range
                          {-9223372036854775808.0, min, min},     // -2^63 is in range
                          {9223372036854774784.0, 9223372036854774784, 9223372036854774784}, // largest double below 2^63
                          {-1e300, min, min}};
    for (const Case& c : cases) {
        EXPECT_EQ(num::Round(c.v), c.round) << c.v;
        EXPECT_EQ(num::Trunc(c.v), c.trunc) << c.v;
    }
    struct Case32 { double v; std::int32_t r; };
    // 2147483646.6 rounds up to exactly the 32-bit maximum and must not be mistaken for an
    // overflow. -12.5 shows that ties go to even here too.
    const Case32 cases32[] = {{nan, 0}, {inf, 2147483647}, {-inf, -2147483647 - 1}, {3e9, 2147483647},
                              {-3e9, -2147483647 - 1}, {2147483646.6, 2147483647}, {-12.5, -12}};
    for (const Case32& c : cases32) EXPECT_EQ(num::Round32(c.v), c.r) << c.v;
}

TEST(Numbers, CoordinateOffsetsStayWithinThirtyTwoBits) {
    // An offset is clamped to plus or minus 2^30 - 1, half the 32-bit range. Two opposite extremes
    // then differ by 2 * 1073741823 = 2147483646, one below the maximum.
    constexpr std::int32_t big = 2147483647, small = -2147483647 - 1, bound = (1 << 30) - 1;
    struct Case { std::int32_t a, b, d; };
    // big - small is 4294967295 in exact arithmetic, so the subtraction itself would overflow in
    // 32 bits before it could be clamped to bound.
    const Case cases[] = {{700000, 6000000, -5300000}, {5, -5, 10}, {big, small, bound},
                          {small, big, -bound}, {big, 0, bound}, {bound, 0, bound}, {0, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(num::Offset32(c.a, c.b), c.d) << c.a << " - " << c.b;
        // The difference of two offsets never leaves 32 bits.
        const std::int64_t twice = std::int64_t{num::Offset32(c.a, c.b)} - num::Offset32(c.b, c.a);
        EXPECT_LE(twice, big);
        EXPECT_GE(twice, small);
    }
}

TEST(Numbers, FixedRoundsHalvesAwayFromZeroOnTheDecimalValue) {
    struct Case { double v; int d; const char* text; };
    // Ties go away from zero here, unlike Round: 2.5 with no decimals is "3", while Round gives 2.
    // A carry may lengthen the integer part, as 999.9996 becomes "1000.000".
    const Case cases[] = {
        {2.675, 2, "2.68"},   // binary value is below the half; the decimal text is not
        {1.005, 2, "1.01"},
        {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {0.0004, 3, "0.000"},
        {-0.0004, 3, "0.000"},  // no "-0.000"
        {999.9996, 3, "1000.000"},
        {12, 1, "12.0"},
        {0.001, 3, "0.001"},
        {123456.789, 2, "123456.79"},
        {1e-20, 2, "0.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(num::fixed(c.v, c.d), c.text) << c.v;
}

TEST(Numbers, GroupedUsesABlankForThousands) {
    EXPECT_EQ(num::grouped(1234567.891, 2), "1 234 567.89");
    EXPECT_EQ(num::grouped(-1234, 0), "-1 234");
    EXPECT_EQ(num::grouped(999, 1), "999.0");
}

TEST(Numbers, GeneralText) {
    EXPECT_EQ(num::general(2.5), "2.5");
    EXPECT_EQ(num::general(3), "3");
    EXPECT_EQ(num::general(-0.1), "-0.1");
    // The sum is stored as 0.30000000000000004, so the text must keep fewer than 17 significant
    // digits to hide the binary error.
    EXPECT_EQ(num::general(0.1 + 0.2), "0.3");
}

TEST(Numbers, ScopedSeparatorsLastOnlyTheirScope) {
    {
        // The inner block matters: the separator is restored when s is destroyed, and the check
        // after the brace sees the point again.
        num::ScopedSeparators s(',');
        EXPECT_EQ(num::fixed(1.5, 2), "1,50");
        double v = 0;
        EXPECT_TRUE(num::parseDouble("2,25", v));
        EXPECT_DOUBLE_EQ(v, 2.25);
    }
    EXPECT_EQ(num::fixed(1.5, 2), "1.50");
}

TEST(Numbers, IgnoresTheProcessLocale) {
    // The comma locale must stay in force while the calls below run, hence a named object.
    // Functions that follow the C locale would write "1,25" and stop reading "3.5" at the point.
    const testsupport::LocaleNumerique virgule({"fr_FR.UTF-8", "de_DE.UTF-8"});
    if (!virgule.active()) GTEST_SKIP() << "no locale with a comma decimal separator is installed";
    EXPECT_EQ(num::fixed(1.25, 2), "1.25");
    double v = 0;
    EXPECT_TRUE(num::parseDouble("3.5", v));
    EXPECT_DOUBLE_EQ(v, 3.5);
}

TEST(Numbers, ParsingIsStrict) {
    double d = 0;
    std::int64_t i = 0;
    // Blanks around the number are accepted, but a blank inside it, trailing letters, an empty
    // text or a value past 64 bits are refused.
    EXPECT_TRUE(num::parseDouble(" -12.5 ", d));
    EXPECT_DOUBLE_EQ(d, -12.5);
    EXPECT_FALSE(num::parseDouble("12.5x", d));
    EXPECT_FALSE(num::parseDouble("", d));
    EXPECT_TRUE(num::parseInt("+42", i));
    EXPECT_EQ(i, 42);
    EXPECT_FALSE(num::parseInt("4 2", i));
    EXPECT_FALSE(num::parseInt("99999999999999999999", i));
}

// Found by fuzz_nombres: a plus sign followed by a minus sign was read as a
// negative number ("+-7" gave -7), so line noise or a mistyped value passed.
TEST(Numbers, OneSignAtMost) {
    for (const char* texte : {"+-7", "+-0.5", "-+7", "++7", "--7", "+", "-"}) {
        // 99 is a marker: a refused text must leave the caller's variable as it was, so a default
        // set beforehand survives.
        double d = 99;
        std::int64_t i = 99;
        EXPECT_FALSE(num::parseDouble(texte, d)) << texte;
        EXPECT_FALSE(num::parseInt(texte, i)) << texte;
        EXPECT_EQ(d, 99) << texte;
        EXPECT_EQ(i, 99) << texte;
    }
    double d = 0;
    std::int64_t i = 0;
    EXPECT_TRUE(num::parseDouble("+7", d));
    EXPECT_EQ(d, 7);
    EXPECT_TRUE(num::parseInt("-7", i));
    EXPECT_EQ(i, -7);
}

// The 23-character real text of the MapInfo attribute files.
TEST(Scientific23, TableOfValues) {
    // The width is one place for a minus or a blank, a digit, the point, 14 decimals, E, the
    // exponent's sign and four digits: 23 in all. Negative zero takes the blank. 9.999999999999999
    // has 16 digits, so rounding to 15 carries into the exponent. The float 1.2f shows its own
    // error once widened to double. Nan and the infinities are padded on the left.
    const struct { double v; const char* texte; } cas[] = {
        {1.5, " 1.50000000000000E+0000"},
        {0.0, " 0.00000000000000E+0000"},
        {-0.0, " 0.00000000000000E+0000"},
        {-2.25, "-2.25000000000000E+0000"},
        {static_cast<double>(1.2f), " 1.20000004768372E+0000"},
        {12345.678, " 1.23456780000000E+0004"},
        {0.000125, " 1.25000000000000E-0004"},
        {-4.56789e-12, "-4.56789000000000E-0012"},
        {9.999999999999999, " 1.00000000000000E+0001"},
        {1e300, " 1.00000000000000E+0300"},
        {std::nan(""), "                    Nan"},
        {HUGE_VAL, "                   +Inf"},
        {-HUGE_VAL, "                   -Inf"},
    };
    for (const auto& c : cas) {
        const QString t = num::scientific23(c.v);
        EXPECT_EQ(t, QString::fromLatin1(c.texte)) << c.v;
        EXPECT_EQ(t.size(), 23);
    }
}
