/*
 * Pictures become fields of exact rationals, so no rounding enters and results can be compared for
 * equality. Two routes lead to the temporal and fixed variances: ReferenceSplit goes through the
 * mean image and the residuals, ReferencePairSplit through a difference and a sum. Both take plain
 * and lag variances from VarianceOfValues, so they share one divisor rule, and for the same two
 * pictures they agree.
 */
#include "RepeatReference.h"

namespace mottlex::testing {
namespace {

// A picture of exact values, top row first.
struct TField {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<TExactRational> values;

  const TExactRational& At(std::int32_t r, std::int32_t c) const { return values[std::size_t(r) * width + c]; }
};

TField FieldOf(const TPicture& picture) {
  TField field{picture.width, picture.height, {}};
  for (const std::uint16_t sample : picture.samples) field.values.emplace_back(sample);
  return field;
}

// a * x + b * y, value by value.
TField Combined(const TExactRational& a, const TField& x, const TExactRational& b, const TField& y) {
  // Both fields must have the same size: the loop counts x's values and uses the same index in y.
  TField field{x.width, x.height, {}};
  for (std::size_t i = 0; i < x.values.size(); ++i) field.values.push_back(a * x.values[i] + b * y.values[i]);
  return field;
}

// Sample variance of `values`: mean removed, divisor n - 1.
TExactRational VarianceOfValues(const std::vector<TExactRational>& values) {
  // Needs at least two values, since the divisor is n - 1. For 1, 2, 3 the mean is 2, the squares
  // sum to 2 and the variance is 1.
  TExactRational mean = 0;
  for (const TExactRational& value : values) mean += value;
  mean /= static_cast<long>(values.size());
  TExactRational squares = 0;
  for (const TExactRational& value : values) squares += (value - mean) * (value - mean);
  TExactRational variance = squares / static_cast<long>(values.size() - 1);
  variance.canonicalize();
  return variance;
}

TExactRational Variance(const TField& field) { return VarianceOfValues(field.values); }

// gamma(j): the variance of the differences x(r, c) - x(r + j, c)
// (vertical) or x(r, c) - x(r, c + j), halved.
TExactRational LagVariance(const TField& field, int lag, bool vertical) {
  // Only pairs with both ends inside the field count: width 5 and lag 2 give three differences per
  // row. The row 1, 2, 4 at lag 1 gives -1 and -2, whose variance is 1/2, so the result is 1/4. An
  // even ramp gives 0, because the mean difference is removed.
  std::vector<TExactRational> differences;
  for (std::int32_t r = 0; r + (vertical ? lag : 0) < field.height; ++r) {
    for (std::int32_t c = 0; c + (vertical ? 0 : lag) < field.width; ++c) {
      differences.push_back(field.At(r, c) - (vertical ? field.At(r + lag, c) : field.At(r, c + lag)));
    }
  }
  TExactRational half = VarianceOfValues(differences) / 2;
  half.canonicalize();
  return half;
}

void Resize(TReferenceSplit& split, int lags) {
  for (auto* column : {&split.temporalVertical, &split.fixedVertical, &split.temporalHorizontal,
                       &split.fixedHorizontal}) {
    // One entry more than the lags, so that a lag is its own index.
    column->assign(lags + 1, TExactRational(0));
  }
}

}  // namespace

// The rectangle must lie within the picture: nothing is clipped, and a column past the right edge
// would read from the next row.
TPicture Cropped(const TPicture& picture, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  TPicture crop{width, height, {}};
  for (std::int32_t r = y; r < y + height; ++r) {
    for (std::int32_t c = x; c < x + width; ++c) crop.samples.push_back(picture.samples[std::size_t(r) * picture.width + c]);
  }
  return crop;
}

// Needs at least two pictures, all of one size, because the sums are divided by n - 1. Two scans
// of two pixels, (0, 4) and (2, 2), have the mean (1, 3) and residuals (-1, 1) and (1, -1), each
// of variance 2. So temporal is 4 / 1 = 4 and fixed is 2 - 4 / 2 = 0.
TReferenceSplit ReferenceSplit(const std::vector<TPicture>& pictures, int lags) {
  const long n = static_cast<long>(pictures.size());
  std::vector<TField> scans;
  for (const TPicture& picture : pictures) scans.push_back(FieldOf(picture));
  // Holds the running sum until the division by n below.
  TField mean = scans.front();
  for (std::size_t k = 1; k < scans.size(); ++k) mean = Combined(1, mean, 1, scans[k]);
  for (TExactRational& value : mean.values) value /= n;
  std::vector<TField> residuals;
  for (const TField& scan : scans) residuals.push_back(Combined(1, scan, -1, mean));

  TReferenceSplit split;
  Resize(split, lags);
  for (const TField& residual : residuals) split.temporal += Variance(residual);
  split.temporal /= n - 1;
  // The mean of n scans still carries 1/n of the temporal variance, so that share is taken off.
  // This needs the finished temporal value, and the difference can fall below zero.
  split.fixed = Variance(mean) - split.temporal / n;
  for (int lag = 1; lag <= lags; ++lag) {
    for (const bool vertical : {true, false}) {
      TExactRational temporal = 0;
      for (const TField& residual : residuals) temporal += LagVariance(residual, lag, vertical);
      temporal /= n - 1;
      const TExactRational fixed = LagVariance(mean, lag, vertical) - temporal / n;
      (vertical ? split.temporalVertical : split.temporalHorizontal)[lag] = temporal;
      (vertical ? split.fixedVertical : split.fixedHorizontal)[lag] = fixed;
    }
  }
  return split;
}

// The scans (0, 4) and (2, 2) give the difference (-2, 2) and the sum (2, 6), both of variance 8:
// temporal is 8 / 2 = 4 and fixed is (8 - 8) / 4 = 0, as ReferenceSplit finds.
TReferenceSplit ReferencePairSplit(const TPicture& a, const TPicture& b, int lags) {
  const TField difference = Combined(1, FieldOf(a), -1, FieldOf(b));
  const TField sum = Combined(1, FieldOf(a), 1, FieldOf(b));
  TReferenceSplit split;
  Resize(split, lags);
  split.temporal = Variance(difference) / 2;
  split.fixed = (Variance(sum) - Variance(difference)) / 4;
  for (int lag = 1; lag <= lags; ++lag) {
    for (const bool vertical : {true, false}) {
      const TExactRational ofDifference = LagVariance(difference, lag, vertical);
      const TExactRational ofSum = LagVariance(sum, lag, vertical);
      (vertical ? split.temporalVertical : split.temporalHorizontal)[lag] = ofDifference / 2;
      (vertical ? split.fixedVertical : split.fixedHorizontal)[lag] = (ofSum - ofDifference) / 4;
    }
  }
  return split;
}

TExactRational ReferenceMean(const TPicture& picture) {
  TExactRational mean = 0;
  for (const std::uint16_t sample : picture.samples) mean += sample;
  mean /= static_cast<long>(picture.samples.size());
  mean.canonicalize();
  return mean;
}

}  // namespace mottlex::testing
