#include "stats/SpectrumBackground.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace mottlex {
namespace {

// A bin standing out of the fit by more than this (in ln P, about 1.5 dB)
// and by three robust deviations is not continuum.
constexpr double kLeastOutlier = 0.35;
constexpr int kMostSteps = 3;

// `count` usable bins from `from` stepping by `step` (+1 or -1), within
// 1 .. last.
std::vector<int> UsableBins(int from, int step, int last, int count, const std::vector<char>& leftOut) {
  std::vector<int> bins;
  for (int j = from; j >= 1 && j <= last && static_cast<int>(bins.size()) < count; j += step) {
    if (!leftOut[j]) bins.push_back(j);
  }
  return bins;
}

// Solves the (degree + 1)-square system `matrix` x = `right` by elimination
// with partial pivoting; the matrices are tiny and well scaled.
template <int N>
std::array<double, N> Solve(std::array<std::array<double, N>, N> matrix, std::array<double, N> right, int size) {
  for (int column = 0; column < size; ++column) {
    int pivot = column;
    for (int row = column + 1; row < size; ++row) {
      if (std::abs(matrix[row][column]) > std::abs(matrix[pivot][column])) pivot = row;
    }
    std::swap(matrix[column], matrix[pivot]);
    std::swap(right[column], right[pivot]);
    if (matrix[column][column] == 0) return {};
    for (int row = column + 1; row < size; ++row) {
      const double factor = matrix[row][column] / matrix[column][column];
      for (int c = column; c < size; ++c) matrix[row][c] -= factor * matrix[column][c];
      right[row] -= factor * right[column];
    }
  }
  std::array<double, N> solution{};
  for (int row = size - 1; row >= 0; --row) {
    double value = right[row];
    for (int c = row + 1; c < size; ++c) value -= matrix[row][c] * solution[c];
    solution[row] = value / matrix[row][row];
  }
  return solution;
}

// The least-squares polynomial of `degree` through the kept points: its
// coefficients and, for the value at u = 0, each point's weight.
struct TPolynomialFit {
  std::array<double, 3> coefficients{};
  std::vector<double> weights;
};

TPolynomialFit FitPolynomial(const std::vector<double>& u, const std::vector<double>& y, const std::vector<char>& kept,
                             int degree) {
  const int size = degree + 1;
  std::array<std::array<double, 3>, 3> normal{};
  std::array<double, 3> moments{};
  for (std::size_t i = 0; i < u.size(); ++i) {
    if (!kept[i]) continue;
    const double powers[3] = {1, u[i], u[i] * u[i]};
    for (int r = 0; r < size; ++r) {
      for (int c = 0; c < size; ++c) normal[r][c] += powers[r] * powers[c];
      moments[r] += powers[r] * y[i];
    }
  }
  TPolynomialFit fit;
  fit.coefficients = Solve<3>(normal, moments, size);
  const std::array<double, 3> centre = Solve<3>(normal, {1, 0, 0}, size);
  fit.weights.assign(u.size(), 0.0);
  for (std::size_t i = 0; i < u.size(); ++i) {
    if (kept[i]) fit.weights[i] = centre[0] + centre[1] * u[i] + (size > 2 ? centre[2] * u[i] * u[i] : 0.0);
  }
  return fit;
}

double Residual(const TPolynomialFit& fit, double u, double y) {
  const auto& c = fit.coefficients;
  return y - (c[0] + c[1] * u + c[2] * u * u);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const std::size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + middle, values.end());
  const double upper = values[middle];
  if (values.size() % 2 == 1) return upper;
  return (*std::max_element(values.begin(), values.begin() + middle) + upper) / 2;
}

}  // namespace

double TBackgroundFit::LogValue(const std::vector<double>& logPower) const {
  double value = 0;
  for (std::size_t i = 0; i < bins.size(); ++i) value += weights[i] * logPower[bins[i]];
  return value;
}

TBackgroundFit FitBackgroundAt(const std::vector<double>& logPower, int bin, const std::vector<char>& leftOut,
                               int neighbours) {
  const int last = static_cast<int>(logPower.size()) - 1;
  const int firstLeft = bin == 2 ? 1 : bin - 2;
  std::vector<int> left = UsableBins(firstLeft, -1, last, neighbours, leftOut);
  std::vector<int> right = UsableBins(bin + 2, +1, last, neighbours, leftOut);
  if (static_cast<int>(left.size()) < neighbours) {
    right = UsableBins(bin + 2, +1, last, 2 * neighbours - static_cast<int>(left.size()), leftOut);
  }
  if (static_cast<int>(right.size()) < neighbours) {
    left = UsableBins(firstLeft, -1, last, 2 * neighbours - static_cast<int>(right.size()), leftOut);
  }
  TBackgroundFit fit;
  fit.bins.assign(left.rbegin(), left.rend());
  fit.bins.insert(fit.bins.end(), right.begin(), right.end());
  const int count = static_cast<int>(fit.bins.size());
  if (count == 0) return fit;
  // A quadratic between bins on both sides; a line (or less) where the fit
  // reaches out to one side only, or has too few bins to judge a curve.
  int degree = left.empty() || right.empty() || count < 5 ? 1 : 2;
  degree = std::min(degree, std::max(0, count - 2));
  // The bins' distances from `bin`, scaled to at most 1 to keep the system
  // well conditioned however wide the fit.
  const int reach = std::max(std::abs(fit.bins.front() - bin), std::abs(fit.bins.back() - bin));
  std::vector<double> u(count), y(count);
  for (int i = 0; i < count; ++i) {
    u[i] = static_cast<double>(fit.bins[i] - bin) / reach;
    y[i] = logPower[fit.bins[i]];
  }
  // Bins standing out of the continuum (peaks, harmonics) are set aside: a
  // first fit to the lowest two thirds, the others dropped (repeated while
  // it settles), then every bin within kLeastOutlier and three robust
  // deviations of it taken back, so that noise alone leaves the fit whole.
  const int lowest = std::max(degree + 2, (2 * count + 2) / 3);
  std::vector<char> kept(count, 1);
  TPolynomialFit polynomial = FitPolynomial(u, y, kept, degree);
  for (int step = 0; step < kMostSteps && lowest < count; ++step) {
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return Residual(polynomial, u[a], y[a]) < Residual(polynomial, u[b], y[b]);
    });
    std::vector<char> next(count, 0);
    for (int i = 0; i < lowest; ++i) next[order[i]] = 1;
    if (next == kept) break;
    kept = std::move(next);
    polynomial = FitPolynomial(u, y, kept, degree);
  }
  if (lowest < count) {
    std::vector<double> deviations;
    for (int i = 0; i < count; ++i) {
      if (kept[i]) deviations.push_back(std::abs(Residual(polynomial, u[i], y[i])));
    }
    const double limit = std::max(kLeastOutlier, 3 * 1.4826 * Median(deviations));
    for (int i = 0; i < count; ++i) kept[i] = Residual(polynomial, u[i], y[i]) < limit;
    polynomial = FitPolynomial(u, y, kept, degree);
  }
  fit.weights = polynomial.weights;
  return fit;
}

}  // namespace mottlex
