/*
 * Holds the arithmetic around the noise spectra: choosing segment lengths, scaling summed powers
 * and converting units. SpectrumOf stores the one-sided spectrum, and MeanVariance later uses
 * BinWeight to restore the bins that it leaves out.
 */
#include "stats/NoiseSpectrum.h"

#include <algorithm>

namespace mottlex {

int SegmentLengthAlong(int requested, std::int32_t side) {
  return static_cast<int>(std::max<std::int32_t>(1, std::min<std::int32_t>(requested, side)));
}

int VerticalSegmentLength(int requested, std::int32_t width, std::int32_t height) {
  // Halving from the maximum keeps the row count a power of two: a width of 20000 goes 4096, 2048,
  // 1024, 512, as 1024 rows would still exceed the limit.
  std::int64_t rows = kMaxSegmentLength;
  while (rows > 1 && rows * std::max<std::int32_t>(width, 1) > kMaxVerticalBlockSamples) rows /= 2;
  return std::min(SegmentLengthAlong(requested, height), static_cast<int>(rows));
}

std::optional<double> TDirectionSpectrum::PerMillimetre(double cyclesPerPixel) const {
  if (!(pixelsPerMetre > 0)) return std::nullopt;
  // At 10000 pixels per metre, 0.25 cycles per pixel is 2.5 per millimetre.
  return cyclesPerPixel * pixelsPerMetre / 1000;
}

std::optional<double> TDirectionSpectrum::Millimetres(double pixels) const {
  if (!(pixelsPerMetre > 0)) return std::nullopt;
  return pixels * 1000 / pixelsPerMetre;
}

int BinWeight(int bin, int segmentLength) {
  // The weights add up to L: 1, 2, 2, 2, 1 for L = 8, and 1, 2, 2 for L = 5, which has no middle
  // bin.
  const bool nyquist = segmentLength % 2 == 0 && bin == segmentLength / 2;
  return bin == 0 || nyquist ? 1 : 2;
}

double TDirectionSpectrum::MeanVariance() const {
  double sum = 0;
  for (std::size_t k = 0; k < power.size(); ++k) sum += BinWeight(static_cast<int>(k), segmentLength) * power[k];
  return segmentLength > 0 ? sum / segmentLength : 0;
}

TDirectionSpectrum SpectrumOf(const std::vector<double>& powerSums, int segmentLength, std::int64_t segments,
                              double pixelsPerMetre) {
  TDirectionSpectrum spectrum;
  spectrum.segmentLength = segmentLength;
  spectrum.segments = segments;
  spectrum.pixelsPerMetre = pixelsPerMetre;
  // L * segments is at most the image's pixel count, exact in a double.
  const double divisor = static_cast<double>(segmentLength) * static_cast<double>(std::max<std::int64_t>(segments, 1));
  spectrum.power.reserve(powerSums.size());
  for (double sum : powerSums) spectrum.power.push_back(sum / divisor);
  return spectrum;
}

}  // namespace mottlex
