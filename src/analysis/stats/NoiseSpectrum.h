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

// When a bin counts as a periodic component (stats/SpectrumPeaks.h has the
// whole rule): it stands at least `ratio` times (3 dB by default) above the
// background fitted to `neighbours` bins on each side beyond its immediate
// neighbours, further than the sampling spread of the average can take it,
// and narrowly. The strongest `maxPeaks` are kept.
struct TPeakSettings {
  double ratio = 2;
  int neighbours = 3;
  int maxPeaks = 5;
  bool operator==(const TPeakSettings&) const = default;
};

// What the command line accepts: a ratio above kMinPeakRatio, and at least
// two bins a side for the background's fit.
inline constexpr double kMinPeakRatio = 1;
inline constexpr double kMaxPeakRatio = 1e6;
inline constexpr int kMinPeakNeighbours = 2;
inline constexpr int kMaxPeakNeighbours = 2048;

struct TSpectrumSettings {
  int segmentLength = kDefaultSegmentLength;
  TPeakSettings peaks;
  // The run's threads: with more than one, the transforms run on the others
  // while the reading thread reads on. The digits are the same for any.
  int threads = 1;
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
// of them (against the background) `bin`. Its power is what the bins hold
// above the background.
struct TSpectrumPeak {
  int bin = 0;
  int firstBin = 0;
  int lastBin = 0;
  double frequency = 0;      // cycles per pixel: the mean of its bins' frequencies, weighted by their power
  double power = 0;          // P above the background, summed over its bins
  double amplitude = 0;      // of the equivalent sinusoid, in sample units
  double varianceShare = 0;  // its part of the segments' mean variance, 0..1
  double excessDb = 0;       // bin `bin` over the background there, in decibels

  double PeriodPixels() const { return 1 / frequency; }
};

struct TDirectionSpectrum {
  int segmentLength = 0;       // L
  std::int64_t segments = 0;   // segments averaged
  double pixelsPerMetre = 0;   // along the direction; 0 when the file states none
  std::vector<double> power;   // P(k), k = 0 .. floor(L/2)
  // The continuum under each bin: what the peak rule measures the bins
  // against (0 at k = 0, and everywhere for a spectrum of zeros).
  std::vector<double> background;
  std::vector<TSpectrumPeak> peaks;  // strongest first
  // Bin 1 stands above the continuum like a peak: the power rises towards
  // periods as long as the segment, which a longer segment resolves.
  bool risesAtSegmentLength = false;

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
// spectrum of a direction; its background and peaks stay empty.
TDirectionSpectrum SpectrumOf(const std::vector<double>& powerSums, int segmentLength, std::int64_t segments,
                              double pixelsPerMetre);

}  // namespace mottlex
