/*
 * Pins the text FloatToStr gives a double: at most 15 significant digits, no trailing zeros, and
 * fixed or E notation by size.
 */
#include "FloatText.h"

#include <gtest/gtest.h>

namespace mottlex {
namespace {

class FloatToStrTest : public ::testing::Test {
 protected:
  // The separator outlives the test that sets it, so the point is put back here; a comma left
  // behind would make the other test's outcome depend on the order of running.
  void TearDown() override { SetDecimalSeparator("."); }
};

TEST_F(FloatToStrTest, GeneralFormatWithFifteenSignificantDigits) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {1.0, "1"},
      {0.98, "0.98"},
      {1.4088, "1.4088"},
      {14088 * 0.0001, "1.4088"},  // 1.4088000000000001 rounds away at 15 digits
      {-2.5, "-2.5"},
      {1.0 / 3.0, "0.333333333333333"},
      {123456.789, "123456.789"},
      {0.00001, "0.00001"},
      {0.000001, "1E-6"},
      {1.5e-7, "1.5E-7"},
      {999999999999999.0, "999999999999999"},
      {1e15, "1E15"},
      {1.23456789012345678e17, "1.23456789012346E17"},
      {9.9999999999999999e-6, "0.00001"},  // rounds up into fixed notation
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FloatToStr(c.value), c.text) << "value " << c.value;
  }
}

TEST_F(FloatToStrTest, UsesTheChosenDecimalSeparatorEverywhere) {
  SetDecimalSeparator(",");
  EXPECT_EQ(FloatToStr(1.4088), "1,4088");
  EXPECT_EQ(FloatToStr(1.5e-7), "1,5E-7");
  EXPECT_EQ(FloatToStr(1.0), "1");
}

}  // namespace
}  // namespace mottlex
