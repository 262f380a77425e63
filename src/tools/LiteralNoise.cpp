/*
 * Measures the spread of a grid's samples and of the differences between samples 1 to 10 steps
 * apart, first down the columns, then along the rows, and puts the results into CSV text. Measure
 * does this for both kinds of input, which differ only in the accessor they hand it;
 * LiteralLagDeviation does one lag alone. Each pass fills a fresh TAccumulator, and Deviation
 * turns its sums into the result.
 */
#include "LiteralNoise.h"

#include <cmath>
#include <cstdio>

namespace mottlex {
namespace {

struct TAccumulator {
  int n = 0;
  double s1 = 0;
  double s2 = 0;
  void Add(double v) {
    ++n;
    s1 += v;
    s2 += v * v;
  }
};

// False where the formulas would divide zero by zero.
bool Deviation(const TAccumulator& a, bool lag, double& result) {
  if (a.n < 2) return false;
  // Sum of squares less the squared sum over n: for 1, 2, 3 that is 14 - 36 / 3 = 2, divided by n
  // - 1 gives 1. The narrowing to double at `c` and `v` is part of the rounding, so moving it can
  // change printed digits.
  const long double p = static_cast<long double>(a.s1) * a.s1;
  const long double q = p / a.n;
  const double c = static_cast<double>(static_cast<long double>(a.s2) - q);
  const long double quotient = static_cast<long double>(c) / (a.n - 1);
  // The difference of two independent samples has twice the variance of one. Halving it makes the
  // ratio to the plain deviation come out near 1 for uncorrelated samples.
  const double v = static_cast<double>(lag ? quotient * 0.5L : quotient);
  result = static_cast<double>(sqrtl(static_cast<long double>(v)));
  return true;
}

std::string DisplayText(double ratio) {
  // Rounds to the nearest ten-thousandth, for ratios that are not negative: 0.98764 gives 9876.9
  // and, after floor, 9876.
  const double t = static_cast<double>(static_cast<long double>(ratio) * 10000.0L + 0.5L);
  const long long k = static_cast<long long>(std::floor(t));
  std::string text = std::to_string(k / 10000);
  // Adding 10000 keeps the leading zeros: for k = 10500 the text "10500" loses its first digit,
  // "0500" is trimmed to "05", and the result is "1.05".
  std::string fraction = std::to_string(10000 + k % 10000).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  return text;
}

std::string Line(const char* format, int lag, double a, double b, int n) {
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format, lag, a, b, n);
  return buffer;
}

// x(r, c) gives the sample at row r, column c.
template <class Accessor>
TLiteralNoise Measure(const Accessor& x, int w, int h) {
  TLiteralNoise out;

  TAccumulator all;
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) all.Add(x(r, c));
  double sd = 0;
  if (!Deviation(all, false, sd)) {
    out.end = TLiteralNoise::TEnd::InvalidOp;
    return out;
  }
  char first[128];
  std::snprintf(first, sizeof first, "%d,%.5f,1.000,%d\r\n", 0, sd, all.n);
  out.file = first;
  // Written as a negation so that a NaN ends here too. The line for lag 0 is already in the file
  // text.
  if (!(std::fabs(sd) > 1e-8)) {
    out.end = TLiteralNoise::TEnd::NoNoise;
    return out;
  }

  for (int direction = 0; direction < 2; ++direction) {
    const bool vertical = direction == 0;
    out.file += vertical ? "Tate\r\n" : "Yoko\r\n";
    for (int j = 1; j <= 10; ++j) {
      TAccumulator window;
      if (vertical) {
        // With h <= j the loop does not run, the window stays empty and Deviation refuses it, so
        // Measure ends with InvalidOp and keeps the lines written so far.
        for (int r = 0; r < h - j; ++r)
          for (int c = 0; c < w; ++c) window.Add(x(r, c) - x(r + j, c));
      } else {
        for (int r = 0; r < h; ++r)
          for (int c = 0; c < w - j; ++c) window.Add(x(r, c) - x(r, c + j));
      }
      double sdj = 0;
      if (!Deviation(window, true, sdj)) {
        out.end = TLiteralNoise::TEnd::InvalidOp;
        return out;
      }
      const double ratio = static_cast<double>(static_cast<long double>(sdj) / sd);
      out.file += Line("%d,%.5f,%.5f,%d\r\n", j, sdj, ratio, window.n);
      if (j <= 2) {
        const TResultSlot slot = vertical ? (j == 1 ? TResultSlot::VerticalLag1 : TResultSlot::VerticalLag2)
                                          : (j == 1 ? TResultSlot::HorizontalLag1 : TResultSlot::HorizontalLag2);
        out.shown.push_back({slot, DisplayText(ratio)});
      }
    }
  }
  return out;
}

}  // namespace

TLiteralNoise LiteralMeasureNoise(const TSampleGrid& grid, int width, int height) {
  return Measure([&](int r, int c) { return grid.cells[r][c]; }, width, height);
}

double LiteralLagDeviation(const std::vector<std::uint16_t>& samples, int width, int height, int lag, bool vertical) {
  auto x = [&](int r, int c) { return static_cast<double>(samples[std::size_t(r) * width + c]); };
  TAccumulator window;
  for (int r = 0; r < height - (vertical ? lag : 0); ++r) {
    for (int c = 0; c < width - (vertical ? 0 : lag); ++c) {
      window.Add(vertical ? x(r, c) - x(r + lag, c) : x(r, c) - x(r, c + lag));
    }
  }
  double deviation = 0;
  return Deviation(window, true, deviation) ? deviation : std::nan("");
}

TLiteralNoise LiteralMeasureNoise(const std::vector<std::uint16_t>& samples, int width, int height) {
  return Measure([&](int r, int c) { return static_cast<double>(samples[std::size_t(r) * width + c]); }, width, height);
}

}  // namespace mottlex
