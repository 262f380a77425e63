// The noise power spectrum of each direction: every row (for the horizontal
// spectrum) or column (vertical) is cut into segments of L samples from its
// start, each segment's own mean is subtracted, and P(k) = |DFT_k|^2 / L is
// averaged over all segments, for k = 0 .. floor(L/2), at k / L cycles per
// pixel. No window, no padding: the mean of P over all L bins is the mean of
// the segments' variances. Periodic components show as peaks.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace mottlex {

inline constexpr int kDefaultSegmentLength = 256;
inline constexpr int kMinSegmentLength = 16;
inline constexpr int kMaxSegmentLength = 4096;

// The vertical spectrum holds one block of L rows at a time; this many
// samples at most, so that a wide image keeps its memory bounded (256 rows
// for an image 65535 wide).
inline constexpr std::int64_t kMaxVerticalBlockSamples = std::int64_t{1} << 24;

// When a bin counts as a periodic component: its power exceeds `ratio` times
// the median of `neighbours` bins on each side (10 dB by default) and it is a
// local maximum. Adjacent such bins are one component; the strongest
// `maxPeaks` are kept.
struct TPeakSettings {
  double ratio = 10;
  int neighbours = 8;
  int maxPeaks = 5;
  bool operator==(const TPeakSettings&) const = default;
};

// What the command line accepts: a ratio above kMinPeakRatio, and a
// neighbourhood of at least the default's 8 bins a side.
inline constexpr double kMinPeakRatio = 1;
inline constexpr double kMaxPeakRatio = 1e6;
inline constexpr int kMinPeakNeighbours = 8;
inline constexpr int kMaxPeakNeighbours = 2048;

struct TSpectrumSettings {
  int segmentLength = kDefaultSegmentLength;
  TPeakSettings peaks;
  bool operator==(const TSpectrumSettings&) const = default;
};

// The segment length a direction uses: the requested L, but no longer than
// the side the segments run along.
int SegmentLengthAlong(int requested, std::int32_t side);

// The vertical segment length of a width x height image: as above, and no
// more rows than the largest power of two whose block of `width` samples a
// row stays within kMaxVerticalBlockSamples (4096 up to 4096 wide, 1024 for
// 10,000, 256 from 32769 to 65535).
int VerticalSegmentLength(int requested, std::int32_t width, std::int32_t height);

// One periodic component: the adjacent bins firstBin..lastBin, the strongest
// of them `bin`.
struct TSpectrumPeak {
  int bin = 0;
  int firstBin = 0;
  int lastBin = 0;
  double frequency = 0;      // cycles per pixel: the power-weighted mean of its bins
  double power = 0;          // P summed over its bins
  double amplitude = 0;      // of the equivalent sinusoid, in sample units
  double varianceShare = 0;  // its part of the segments' mean variance, 0..1

  double PeriodPixels() const { return 1 / frequency; }
};

struct TDirectionSpectrum {
  int segmentLength = 0;       // L
  std::int64_t segments = 0;   // segments averaged
  double pixelsPerMetre = 0;   // along the direction; 0 when the file states none
  std::vector<double> power;   // P(k), k = 0 .. floor(L/2)
  std::vector<TSpectrumPeak> peaks;  // strongest first

  double FrequencyOf(int bin) const { return static_cast<double>(bin) / segmentLength; }
  // Cycles per millimetre for `cyclesPerPixel`; nothing without a resolution.
  std::optional<double> PerMillimetre(double cyclesPerPixel) const;
  // Millimetres for `pixels`; nothing without a resolution.
  std::optional<double> Millimetres(double pixels) const;
  // The mean of P over all L bins: the segments' mean variance (divisor L).
  double MeanVariance() const;
};

struct TNoiseSpectrum {
  TDirectionSpectrum vertical;    // down the columns ("Tate")
  TDirectionSpectrum horizontal;  // along the rows ("Yoko")
};

// How often bin k stands in the full spectrum of L bins: once for k = 0 and,
// with an even L, for k = L/2; twice (k and L - k) otherwise.
int BinWeight(int bin, int segmentLength);

// Averages `powerSums` (sum of |DFT_k|^2 over `segments` segments) into the
// spectrum of a direction and finds its peaks.
TDirectionSpectrum SpectrumOf(const std::vector<double>& powerSums, int segmentLength, std::int64_t segments,
                              double pixelsPerMetre, const TPeakSettings& peaks);

}  // namespace mottlex
