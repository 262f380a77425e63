// Figures printed from exact sums: every digit correctly rounded.
#include "stats/ExactDecimal.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "output/FixedDecimal.h"
#include "stats/StatisticFormulas.h"

namespace mottlex {
namespace {

TExactRational Fraction(long numerator, long denominator) {
  TExactRational value(numerator, denominator);
  value.canonicalize();
  return value;
}

TEST(ExactDecimal, RootsAreRoundedFromTheExactValueWithTiesToEven) {
  struct TCase {
    TExactRational square;
    int decimals;
    const char* text;
  };
  const TCase cases[] = {
      {Fraction(0, 1), 5, "0.00000"},
      {Fraction(4, 1), 5, "2.00000"},
      {Fraction(2, 1), 5, "1.41421"},             // 1.414213...
      {Fraction(1, 4), 0, "0"},                   // 0.5 exactly: ties to the even 0
      {Fraction(9, 4), 0, "2"},                   // 1.5 exactly: to the even 2
      {Fraction(25, 4), 0, "2"},                  // 2.5 exactly: to the even 2
      {Fraction(15241383936, 10000), 1, "1234.6"},  // 1234.56 exactly at one decimal: to the even 6
      {Fraction(152399025, 100000000), 3, "1.234"},  // 1.2345 exactly: to the even 4
      {Fraction(152423716, 100000000), 3, "1.235"},  // 1.2346
      {Fraction(1, 10000000000L), 5, "0.00001"},
  };
  for (const TCase& c : cases) EXPECT_EQ(RootDecimal(c.square, c.decimals), c.text) << c.square.get_str();
}

TEST(ExactDecimal, PlainValuesRoundHalfToEvenAndKeepTheirSign) {
  EXPECT_EQ(ExactDecimal(Fraction(1, 8), 2), "0.12");    // 0.125
  EXPECT_EQ(ExactDecimal(Fraction(3, 8), 2), "0.38");    // 0.375
  EXPECT_EQ(ExactDecimal(Fraction(-3, 8), 2), "-0.38");
  EXPECT_EQ(ExactDecimal(Fraction(-1, 1000), 2), "0.00");
  EXPECT_EQ(ExactDecimal(Fraction(12345, 1), 0), "12345");
}

TEST(ExactDecimal, WideSumsConvertExactly) {
  const TExactSum big = (TExactSum{1} << 100) + 12345;
  EXPECT_EQ(ExactRationalOf(big).get_str(), "1267650600228229401496703217721");
  EXPECT_EQ(ExactRationalOf(-big).get_str(), "-1267650600228229401496703217721");
}

// The same windows through the result file's own formulas: away from a
// near-tie the printed digits agree.
TEST(ExactDecimal, AgreesWithTheResultFileFormulasOnRandomWindows) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 2000; ++i) {
    TWindowSums window;
    window.count = 2 + static_cast<std::int64_t>(random() % 5000000);
    std::uniform_int_distribution<int> sample(0, 255);
    // A window's sums from a few distinct values spread over its count.
    const std::int64_t a = sample(random), b = sample(random);
    const std::int64_t ofA = 1 + static_cast<std::int64_t>(random() % (window.count - 1));
    const std::int64_t ofB = window.count - ofA;
    window.sum = ofA * a + ofB * b;
    window.sumOfSquares = ofA * a * a + ofB * b * b;
    const double viaFormulas = OverallDeviation(window, TFormulaRoute::ExactInteger);
    const std::string exact = RootDecimal(VarianceOf(window), 5);
    const double exactValue = std::stod(exact);
    if (std::fabs(viaFormulas * 1e5 - std::round(viaFormulas * 1e5)) > 0.49) continue;  // near a tie
    EXPECT_EQ(exact, FixedDecimal(viaFormulas, 5)) << exactValue;
    EXPECT_EQ(RootDecimal(LagVarianceOf(window), 5), FixedDecimal(LagDeviation(window, TFormulaRoute::ExactInteger), 5));
  }
}

// ---- To the nearest double ------------------------------------------------

// "1.5e-3" as the exact rational it names.
TExactRational DecimalRational(const std::string& text) {
  const std::size_t e = text.find_first_of("eE");
  const std::string mantissa = text.substr(0, e);
  long exponent = e == std::string::npos ? 0 : std::stol(text.substr(e + 1));
  std::string digits;
  for (char c : mantissa) {
    if (c == '.') exponent -= static_cast<long>(mantissa.size() - 1 - mantissa.find('.'));
    else digits += c;
  }
  mpz_class power;
  mpz_ui_pow_ui(power.get_mpz_t(), 10, static_cast<unsigned long>(std::labs(exponent)));
  const mpz_class whole(digits, 10);
  TExactRational value = exponent >= 0 ? TExactRational(whole * power) : TExactRational(whole, power);
  value.canonicalize();
  return value;
}

TExactRational Exactly(double value) { return TExactRational(value); }

// 2^exponent exactly.
TExactRational PowerOfTwo(long exponent) {
  mpz_class power;
  mpz_ui_pow_ui(power.get_mpz_t(), 2, static_cast<unsigned long>(std::labs(exponent)));
  TExactRational value = exponent >= 0 ? TExactRational(power) : TExactRational(mpz_class(1), power);
  value.canonicalize();
  return value;
}

// The C library reads decimal text correctly rounded: the decimals that are
// hardest to round (halfway and near-halfway between two doubles, the edges
// of the subnormal range, the largest double) must come out the same.
TEST(NearestDouble, RoundsDecimalsAsTheCLibraryReadsThem) {
  const char* const cases[] = {
      "0.1", "0.3", "2.5", "1e23", "8.98846567431158e307", "1.7976931348623157e308",
      "9007199254740993",          // 2^53 + 1: halfway, to the even 2^53
      "9007199254740995",          // 2^53 + 3: halfway, to the even 2^53 + 4
      "9007199254740993.0000000000000000001",  // just past halfway: up
      "4503599627370496.5",        // halfway at the last bit of 2^52: to the even
      "4503599627370497.5",
      "2.2250738585072011e-308",   // the largest subnormal's neighbourhood
      "2.2250738585072012e-308",
      "4.9406564584124654e-324",   // the smallest subnormal
      "2.4703282292062328e-324",   // just above half of it: up
      "123456789012345678901234567890",
      "0.000012345678901234567890123456789",
      "14.773155", "0.502365", "7.421425",
  };
  for (const char* text : cases) {
    const double expected = std::strtod(text, nullptr);
    EXPECT_EQ(NearestDouble(DecimalRational(text)), expected) << text;
    EXPECT_EQ(NearestDouble(-DecimalRational(text)), -expected) << text;
  }
}

TEST(NearestDouble, TiesGoToTheEvenNeighbourAndExtremesStayInRange) {
  EXPECT_EQ(NearestDouble(1 + PowerOfTwo(-53)), 1.0);
  EXPECT_EQ(NearestDouble(1 + 3 * PowerOfTwo(-53)), 1 + std::ldexp(1.0, -51));
  EXPECT_EQ(NearestDouble(PowerOfTwo(-1075)), 0.0);            // half the smallest subnormal
  EXPECT_EQ(NearestDouble(3 * PowerOfTwo(-1076)), std::ldexp(1.0, -1074));
  EXPECT_EQ(NearestDouble(PowerOfTwo(1024)), std::numeric_limits<double>::infinity());
  EXPECT_EQ(NearestDouble(TExactRational(0)), 0.0);
  // GMP's own conversion truncates: 1/10 lies below the double 0.1.
  EXPECT_NE(TExactRational(1, 10).get_d(), 0.1);
  EXPECT_EQ(NearestDouble(TExactRational(1, 10)), 0.1);
}

// d is the nearest double to `value` when no neighbour of d is nearer.
void ExpectNearest(double d, const TExactRational& value) {
  const TExactRational distance = abs(value - Exactly(d));
  for (double neighbour : {std::nextafter(d, -DBL_MAX), std::nextafter(d, DBL_MAX)}) {
    EXPECT_LE(cmp(distance, abs(value - Exactly(neighbour))), 0) << value.get_str() << " -> " << d;
  }
}

TEST(NearestDouble, NoNeighbourIsNearerForRandomFractions) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 3000; ++i) {
    TExactRational value(mpz_class(std::to_string(random() >> (random() % 60))) * mpz_class(std::to_string(random())),
                         mpz_class(std::to_string(1 + (random() >> (random() % 63)))));
    value.canonicalize();
    ExpectNearest(NearestDouble(value), value);
  }
}

// The root of an exact double must be the double the hardware's correctly
// rounded square root gives.
TEST(NearestRootDouble, MatchesTheCorrectlyRoundedRootOfEveryDouble) {
  std::mt19937_64 random(5);
  std::uniform_int_distribution<int> exponent(-1070, 1020);
  for (int i = 0; i < 5000; ++i) {
    const double x = std::ldexp(1.0 + static_cast<double>(random() >> 12) * 0x1p-52, exponent(random));
    EXPECT_EQ(NearestRootDouble(Exactly(x)), std::sqrt(x)) << x;
  }
  EXPECT_EQ(NearestRootDouble(Exactly(std::ldexp(1.0, -1074))), std::sqrt(std::ldexp(1.0, -1074)));
  EXPECT_EQ(NearestRootDouble(TExactRational(0)), 0.0);
}

TEST(NearestRootDouble, RoundsExactTiesToEvenAndNearTiesToTheirSide) {
  const TExactRational half = TExactRational(1, 2);
  const TExactRational low = PowerOfTwo(52) + half;        // halfway between 2^52 and 2^52 + 1
  const TExactRational high = PowerOfTwo(52) + 3 * half;   // halfway between 2^52 + 1 and 2^52 + 2
  const TExactRational tiny = PowerOfTwo(-200);
  EXPECT_EQ(NearestRootDouble(low * low), 0x1p52);
  EXPECT_EQ(NearestRootDouble(high * high), 0x1p52 + 2);
  EXPECT_EQ(NearestRootDouble(low * low + tiny), 0x1p52 + 1);
  EXPECT_EQ(NearestRootDouble(high * high - tiny), 0x1p52 + 1);
}

// d is the nearest double to sqrt(square) when the square lies between the
// squares of the midpoints from d to its neighbours.
TEST(NearestRootDouble, LiesBetweenTheMidpointsForRandomFractions) {
  std::mt19937_64 random(13);
  for (int i = 0; i < 3000; ++i) {
    TExactRational square(mpz_class(std::to_string(random() >> (random() % 60))),
                          mpz_class(std::to_string(1 + (random() >> (random() % 63)))));
    square.canonicalize();
    const double d = NearestRootDouble(square);
    const TExactRational below = (Exactly(d) + Exactly(std::nextafter(d, 0.0))) / 2;
    const TExactRational above = (Exactly(d) + Exactly(std::nextafter(d, DBL_MAX))) / 2;
    EXPECT_LE(cmp(below * below, square), 0) << square.get_str();
    EXPECT_GE(cmp(above * above, square), 0) << square.get_str();
  }
}

}  // namespace
}  // namespace mottlex
