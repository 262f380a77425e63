// Figures printed from exact sums: every digit correctly rounded.
#include "stats/ExactDecimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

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

}  // namespace
}  // namespace mottlex
