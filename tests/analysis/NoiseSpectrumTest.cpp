// The noise power spectrum: the definition against a plain transform, the
// variance identity, known patterns and their peaks, the row order of the
// formats, regions, resolutions, and its relation to the lag profile.
#include "stats/NoiseSpectrum.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>

#include "BitmapWriter.h"
#include "Fixtures.h"
#include "output/SpectrumTable.h"
#include "PngWriter.h"
#include "RecordingReporter.h"
#include "run/AnalysisRun.h"
#include "stats/SegmentPowerSum.h"
#include "stats/SpectrumObserver.h"
#include "stats/HelperThreads.h"
#include "TestFiles.h"

namespace mottlex {
namespace {

using testing::TRecordingReporter;
using testing::TScratchDirectory;

constexpr double kPi = std::numbers::pi;

// A picture as samples, top row first.
struct TPicture {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint16_t> samples;
  std::uint16_t At(std::int32_t row, std::int32_t column) const { return samples[std::size_t(row) * width + column]; }
};

TPicture Picture(std::int32_t width, std::int32_t height,
                 const std::function<double(std::int32_t row, std::int32_t column)>& value, std::uint16_t most = 255) {
  TPicture picture{width, height, {}};
  for (std::int32_t r = 0; r < height; ++r) {
    for (std::int32_t c = 0; c < width; ++c) {
      picture.samples.push_back(static_cast<std::uint16_t>(std::clamp(std::lround(value(r, c)), 0L, long{most})));
    }
  }
  return picture;
}

// White noise, uniform over +-spread around `level`.
std::function<double(std::int32_t, std::int32_t)> Noise(unsigned seed, double level = 128, double spread = 20) {
  auto random = std::make_shared<std::mt19937>(seed);
  return [random, level, spread](std::int32_t, std::int32_t) {
    return level + std::uniform_real_distribution<double>(-spread, spread)(*random);
  };
}

// The spectrum of `picture` through the observer, its rows handed in top
// first (or bottom first).
TNoiseSpectrum ObservedSpectrum(const TPicture& picture, const TSpectrumSettings& settings, bool bottomUp = false,
                                double pixelsPerMetre = 0) {
  std::optional<TNoiseSpectrum> result;
  TSpectrumObserver observer(settings, result);
  TImageInfo info;
  info.width = picture.width;
  info.height = picture.height;
  info.bottomUp = bottomUp;
  info.pixelsPerMetreX = info.pixelsPerMetreY = pixelsPerMetre;
  observer.Begin(info);
  for (std::int32_t i = 0; i < picture.height; ++i) {
    const std::int32_t row = bottomUp ? picture.height - 1 - i : i;
    observer.AddRow(row, picture.samples.data() + std::size_t(row) * picture.width);
  }
  observer.End();
  return *result;
}

TSpectrumSettings Segment(int length) {
  TSpectrumSettings settings;
  settings.segmentLength = length;
  return settings;
}

// ---- The definition, computed plainly --------------------------------------------

struct TReference {
  std::vector<long double> power;  // bins 0 .. L/2
  long double meanVariance = 0;    // of the segments, divisor L
  std::int64_t segments = 0;
};

// Every segment of L samples along rows (or down columns, in blocks of L rows
// from the top), its mean subtracted, transformed term by term.
TReference PlainSpectrum(const TPicture& picture, int length, bool vertical) {
  TReference reference;
  reference.power.assign(length / 2 + 1, 0.0L);
  const std::int32_t lines = vertical ? picture.width : picture.height;
  const std::int32_t along = vertical ? picture.height : picture.width;
  std::vector<long double> cosine(length), sine(length);
  for (int m = 0; m < length; ++m) {
    cosine[m] = std::cos(2 * std::numbers::pi_v<long double> * m / length);
    sine[m] = std::sin(2 * std::numbers::pi_v<long double> * m / length);
  }
  for (std::int32_t line = 0; line < lines; ++line) {
    for (std::int32_t start = 0; start + length <= along; start += length) {
      std::vector<long double> x(length);
      long double mean = 0;
      for (int n = 0; n < length; ++n) {
        x[n] = vertical ? picture.At(start + n, line) : picture.At(line, start + n);
        mean += x[n] / length;
      }
      long double variance = 0;
      for (long double& v : x) {
        v -= mean;
        variance += v * v / length;
      }
      for (int k = 0; k <= length / 2; ++k) {
        long double re = 0, im = 0;
        for (int n = 0; n < length; ++n) {
          const int m = static_cast<int>((std::int64_t{k} * n) % length);
          re += x[n] * cosine[m];
          im -= x[n] * sine[m];
        }
        reference.power[k] += (re * re + im * im) / length;
      }
      reference.meanVariance += variance;
      ++reference.segments;
    }
  }
  for (long double& p : reference.power) p /= reference.segments;
  reference.meanVariance /= reference.segments;
  return reference;
}

// Within 1e-9 of the reference, relative to the bin or, for bins near zero,
// to the mean level of the spectrum (a transform's rounding is relative to
// the whole segment), or to one sample unit squared for a spectrum of zeros.
void ExpectAgrees(const TDirectionSpectrum& spectrum, const TReference& reference) {
  ASSERT_EQ(spectrum.power.size(), reference.power.size());
  EXPECT_EQ(spectrum.segments, reference.segments);
  const double level = static_cast<double>(reference.meanVariance);
  for (std::size_t k = 0; k < spectrum.power.size(); ++k) {
    const double expected = static_cast<double>(reference.power[k]);
    EXPECT_NEAR(spectrum.power[k], expected, 1e-9 * std::max({expected, level, 1.0})) << "bin " << k;
  }
  // The mean of P over all L bins is the mean of the segments' variances.
  EXPECT_NEAR(spectrum.MeanVariance(), level, 1e-12 * std::max(level, 1.0));
}

// The variance identity alone, for pictures too large for the plain
// transform: the mean of P over all L bins against the segments' mean
// variance (divisor L), computed directly in extended precision.
void ExpectVarianceIdentity(const TDirectionSpectrum& spectrum, const TPicture& picture, bool vertical) {
  const int length = spectrum.segmentLength;
  const std::int32_t lines = vertical ? picture.width : picture.height;
  const std::int32_t along = vertical ? picture.height : picture.width;
  long double sum = 0;
  std::int64_t segments = 0;
  for (std::int32_t line = 0; line < lines; ++line) {
    for (std::int32_t start = 0; start + length <= along; start += length, ++segments) {
      long double mean = 0, squares = 0;
      for (int n = 0; n < length; ++n) mean += vertical ? picture.At(start + n, line) : picture.At(line, start + n);
      mean /= length;
      for (int n = 0; n < length; ++n) {
        const long double d = (vertical ? picture.At(start + n, line) : picture.At(line, start + n)) - mean;
        squares += d * d;
      }
      sum += squares / length;
    }
  }
  EXPECT_EQ(spectrum.segments, segments);
  const double expected = static_cast<double>(sum / segments);
  EXPECT_NEAR(spectrum.MeanVariance(), expected, 1e-12 * std::max(expected, 1.0));
}

struct TReferenceCase {
  const char* name;
  TPicture picture;
  int requested;
  int horizontalLength;
  int verticalLength;
};

TEST(NoiseSpectrum, AgreesWithAPlainTransformAndTheVarianceIdentity) {
  const auto sinusoid = [](double period) {
    auto noise = Noise(9);
    return [=](std::int32_t r, std::int32_t c) { return noise(r, c) + 30 * std::cos(2 * kPi * (c + 0.5 * r) / period); };
  };
  const TReferenceCase cases[] = {
      {"white noise, L = 16", Picture(40, 33, Noise(1)), 16, 16, 16},
      {"16-bit noise, L = 32", Picture(70, 65, Noise(2, 30000, 9000), 65535), 32, 32, 32},
      {"odd length 15 = 3 x 5", Picture(47, 31, Noise(3)), 15, 15, 15},
      {"odd length 21 = 3 x 7", Picture(50, 44, sinusoid(7)), 21, 21, 21},
      {"prime length 17", Picture(36, 36, sinusoid(5.5)), 17, 17, 17},
      {"a side shorter than L: 11 x 11", Picture(11, 11, Noise(4)), 256, 11, 11},
      {"different sides: 100 x 24", Picture(100, 24, sinusoid(4)), 64, 64, 24},
      {"stripes of one pixel", Picture(12, 11, [](int, int c) { return c % 2 ? 255 : 0; }), 256, 12, 11},
  };
  for (const TReferenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TNoiseSpectrum spectrum = ObservedSpectrum(c.picture, Segment(c.requested));
    EXPECT_EQ(spectrum.horizontal.segmentLength, c.horizontalLength);
    EXPECT_EQ(spectrum.vertical.segmentLength, c.verticalLength);
    ExpectAgrees(spectrum.horizontal, PlainSpectrum(c.picture, c.horizontalLength, false));
    ExpectAgrees(spectrum.vertical, PlainSpectrum(c.picture, c.verticalLength, true));
  }
}

TEST(NoiseSpectrum, SegmentLengthFollowsTheSidesAndBoundsTheVerticalBlock) {
  struct TCase {
    int requested;
    std::int32_t width, height;
    int horizontal, vertical;
  } cases[] = {
      {256, 10000, 10000, 256, 256},  {4096, 10000, 10000, 4096, 1024}, {4096, 4096, 4096, 4096, 4096},
      {4096, 65535, 32768, 4096, 256}, {4096, 32768, 600, 4096, 512},    {256, 11, 11, 11, 11},
      {16, 300, 15, 16, 15},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", L = " + std::to_string(c.requested));
    EXPECT_EQ(SegmentLengthAlong(c.requested, c.width), c.horizontal);
    EXPECT_EQ(VerticalSegmentLength(c.requested, c.width, c.height), c.vertical);
    EXPECT_LE(std::int64_t{c.vertical} * c.width, kMaxVerticalBlockSamples);
  }
}

// ---- Peaks -------------------------------------------------------------------------
// The peak rule itself, on spectra made by hand and on fields of noise,
// mottle, texture and bands, is tested in SpectrumPeaksTest.cpp.

// ---- Patterns -------------------------------------------------------------------------

struct TSinusoidCase {
  const char* name;
  bool alongRows;  // the pattern changes from column to column: the horizontal spectrum
  double period;
  double amplitude;
  int bin;  // of L = 256
};

TEST(NoiseSpectrum, ASinusoidOnABinIsOnePeakWithItsAmplitudeInItsDirectionOnly) {
  const TSinusoidCase cases[] = {
      {"period 8 along the rows", true, 8, 40, 32},
      {"period 8 down the columns", false, 8, 40, 32},
      {"period 32, amplitude 12", true, 32, 12, 8},
      {"period 2.56 down the columns", false, 2.56, 25, 100},
  };
  for (const TSinusoidCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto noise = Noise(11, 128, 15);
    const TPicture picture = Picture(512, 512, [&](std::int32_t r, std::int32_t col) {
      return noise(r, col) + c.amplitude * std::cos(2 * kPi * (c.alongRows ? col : r) / c.period + 0.7);
    });
    const TNoiseSpectrum spectrum = ObservedSpectrum(picture, Segment(256));
    const TDirectionSpectrum& patterned = c.alongRows ? spectrum.horizontal : spectrum.vertical;
    const TDirectionSpectrum& plain = c.alongRows ? spectrum.vertical : spectrum.horizontal;
    ASSERT_EQ(patterned.peaks.size(), 1u);
    const TSpectrumPeak& peak = patterned.peaks[0];
    EXPECT_EQ(peak.bin, c.bin);
    EXPECT_EQ(peak.firstBin, c.bin);
    EXPECT_EQ(peak.lastBin, c.bin);
    EXPECT_DOUBLE_EQ(peak.frequency, c.bin / 256.0);
    EXPECT_NEAR(peak.PeriodPixels(), c.period, 1e-12);
    EXPECT_NEAR(peak.amplitude, c.amplitude, 0.01 * c.amplitude);
    // The noise's variance is 15^2 / 3; the sinusoid's a^2 / 2.
    const double share = c.amplitude * c.amplitude / 2 / (c.amplitude * c.amplitude / 2 + 75);
    EXPECT_NEAR(peak.varianceShare, share, 0.02 * share);
    EXPECT_THAT(plain.peaks, ::testing::IsEmpty());
    ExpectVarianceIdentity(spectrum.horizontal, picture, false);
    ExpectVarianceIdentity(spectrum.vertical, picture, true);
  }
}

TEST(NoiseSpectrum, TwoSuperposedPeriodsAreTwoPeaksStrongestFirst) {
  auto noise = Noise(12, 128, 6);
  const TPicture picture = Picture(300, 400, [&](std::int32_t r, std::int32_t c) {
    return noise(r, c) + 12 * std::cos(2 * kPi * c / 16) + 30 * std::sin(2 * kPi * c / 5);
  });
  // L = 80 holds both periods a whole number of times: bins 5 and 16.
  const TNoiseSpectrum spectrum = ObservedSpectrum(picture, Segment(80));
  ASSERT_EQ(spectrum.horizontal.peaks.size(), 2u);
  EXPECT_EQ(spectrum.horizontal.peaks[0].bin, 16);
  EXPECT_NEAR(spectrum.horizontal.peaks[0].amplitude, 30, 0.3);
  EXPECT_EQ(spectrum.horizontal.peaks[1].bin, 5);
  EXPECT_NEAR(spectrum.horizontal.peaks[1].amplitude, 12, 0.12);
  EXPECT_THAT(spectrum.vertical.peaks, ::testing::IsEmpty());
  ExpectVarianceIdentity(spectrum.horizontal, picture, false);
  ExpectVarianceIdentity(spectrum.vertical, picture, true);
}

TEST(NoiseSpectrum, WhiteNoiseIsFlatNearItsVariance) {
  const TPicture picture = Picture(512, 512, Noise(13, 128, 60));
  const TNoiseSpectrum spectrum = ObservedSpectrum(picture, Segment(64));
  // Uniform over +-60 has the variance 1200; a segment's own mean takes 1/L
  // of it. 4096 segments a direction: each bin within a few per cent.
  const double expected = 1200.0 * (1 - 1.0 / 64);
  for (const TDirectionSpectrum* direction : {&spectrum.vertical, &spectrum.horizontal}) {
    EXPECT_EQ(direction->segments, 4096);
    EXPECT_NEAR(direction->power[0], 0, 1e-9);
    for (std::size_t k = 1; k < direction->power.size(); ++k) {
      EXPECT_NEAR(direction->power[k], expected, 0.1 * expected) << "bin " << k;
    }
    EXPECT_NEAR(direction->MeanVariance(), expected, 0.02 * expected);
    EXPECT_THAT(direction->peaks, ::testing::IsEmpty());
    ExpectVarianceIdentity(*direction, picture, direction == &spectrum.vertical);
  }
}

TEST(NoiseSpectrum, StripesOfOnePixelAreAllAtTheNyquistBin) {
  struct TCase {
    const char* name;
    TBitmapRecipe recipe;
    bool alongRows;
  } cases[] = {{"vertical stripes", testing::VerticalStripes(), true},
               {"horizontal stripes", testing::HorizontalStripes(), false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TPicture picture = Picture(c.recipe.width, c.recipe.height, [&](std::int32_t r, std::int32_t col) {
      return c.recipe.pixels[std::size_t(c.recipe.height - 1 - r) * c.recipe.width + col];
    });
    const TNoiseSpectrum spectrum = ObservedSpectrum(picture, Segment(256));
    const TDirectionSpectrum& across = c.alongRows ? spectrum.horizontal : spectrum.vertical;
    const TDirectionSpectrum& along = c.alongRows ? spectrum.vertical : spectrum.horizontal;
    EXPECT_EQ(across.segmentLength, 12);
    ASSERT_EQ(across.peaks.size(), 1u);
    EXPECT_EQ(across.peaks[0].bin, 6);
    EXPECT_DOUBLE_EQ(across.peaks[0].PeriodPixels(), 2);
    EXPECT_NEAR(across.peaks[0].amplitude, 127.5, 1e-9);
    EXPECT_NEAR(across.peaks[0].varianceShare, 1, 1e-12);
    EXPECT_NEAR(across.MeanVariance(), 127.5 * 127.5, 1e-9);
    ExpectVarianceIdentity(across, picture, !c.alongRows);
    EXPECT_THAT(along.power, ::testing::Each(0.0));
    EXPECT_THAT(along.peaks, ::testing::IsEmpty());
  }
}

// ---- Through whole runs ------------------------------------------------------------------

// A picture with a vertical and a horizontal period, its height no multiple
// of L, so that the rows below the last whole block are left out.
TPicture BandedPicture(std::int32_t width, std::int32_t height, unsigned seed = 21) {
  auto noise = Noise(seed, 120, 25);
  return Picture(width, height, [&](std::int32_t r, std::int32_t c) {
    return noise(r, c) + 20 * std::cos(2 * kPi * r / 8) + 10 * std::cos(2 * kPi * c / 4) + (r < 8 ? 60 : 0);
  });
}

std::vector<std::uint8_t> PngOf(const TPicture& picture, double pixelsPerMetre = 0) {
  TPngRecipe recipe = GrayPng(picture.width, picture.height, TPngColour::Gray, 8,
                              [&](std::int32_t r, std::int32_t c) { return picture.At(r, c); });
  if (pixelsPerMetre > 0) {
    const auto unit = static_cast<std::uint32_t>(pixelsPerMetre);
    recipe.pixelsPerUnit = std::array<std::uint32_t, 2>{unit, unit};
  }
  return EncodePng(recipe);
}

TBitmapRecipe BitmapOf(const TPicture& picture, bool topDown) {
  TBitmapRecipe recipe = GrayBitmap(picture.width, picture.height, [&](std::int32_t r, std::int32_t c) {
    return static_cast<std::uint8_t>(picture.At(picture.height - 1 - r, c));
  });
  recipe.topDown = topDown;
  return recipe;
}

TNoiseProfile RunWithSpectrum(const std::string& path, const TSpectrumSettings& settings,
                              std::optional<TImageRegion> region = std::nullopt,
                              std::optional<int> threads = std::nullopt) {
  TNoiseProfile profile;
  TRunOptions options;
  options.profile = &profile;
  options.spectrum = settings;
  options.region = region;
  options.threads = threads;
  TRecordingReporter reporter;
  RunAnalysis(path, reporter, options);
  return profile;
}

void ExpectSameSpectrum(const TNoiseSpectrum& a, const TNoiseSpectrum& b) {
  for (auto direction : {&TNoiseSpectrum::vertical, &TNoiseSpectrum::horizontal}) {
    EXPECT_EQ((a.*direction).segmentLength, (b.*direction).segmentLength);
    EXPECT_EQ((a.*direction).segments, (b.*direction).segments);
    EXPECT_EQ((a.*direction).power, (b.*direction).power);
    // The peak rule, and the segments' sums of squares it weighs peaks
    // against, come to the same digits too.
    EXPECT_EQ((a.*direction).background, (b.*direction).background);
    EXPECT_EQ(SpectrumTableText(a), SpectrumTableText(b));
    EXPECT_EQ(PeakTableText(a), PeakTableText(b));
  }
}

TEST(NoiseSpectrum, EveryRowOrderGivesTheDigitsOfTheSamePicture) {
  TScratchDirectory folder;
  // 150 rows of L = 32: four whole blocks, the bottom 22 rows left out; the
  // 2100-wide one is streamed rather than held in the program's store.
  for (const std::int32_t width : {97, 2100}) {
    SCOPED_TRACE("width " + std::to_string(width));
    const TPicture picture = BandedPicture(width, 150);
    // The bitmap writer states 2835 pixels per metre (72 dpi).
    const std::string png = folder.WriteFile("picture.png", PngOf(picture, 2835));
    const std::string bottomUp = folder.WriteBitmap("bottom-up.bmp", BitmapOf(picture, false));
    const std::string topDown = folder.WriteBitmap("top-down.bmp", BitmapOf(picture, true));
    const TNoiseProfile fromPng = RunWithSpectrum(png, Segment(32));
    ASSERT_TRUE(fromPng.spectrum);
    EXPECT_EQ(fromPng.spectrum->vertical.segments, 4 * width);
    ExpectAgrees(fromPng.spectrum->vertical, PlainSpectrum(picture, 32, true));
    ExpectVarianceIdentity(fromPng.spectrum->horizontal, picture, false);
    for (const std::string& bitmap : {bottomUp, topDown}) {
      SCOPED_TRACE(bitmap);
      const TNoiseProfile fromBitmap = RunWithSpectrum(bitmap, Segment(32));
      ASSERT_TRUE(fromBitmap.spectrum);
      ExpectSameSpectrum(*fromBitmap.spectrum, *fromPng.spectrum);
    }
  }
}

TEST(NoiseSpectrum, ARegionIsMeasuredAsAFileOfItsOwn) {
  TScratchDirectory folder;
  const TPicture picture = BandedPicture(160, 140);
  const TImageRegion region{13, 29, 100, 70};
  const TPicture cropped = Picture(region.width, region.height, [&](std::int32_t r, std::int32_t c) {
    return picture.At(region.y + r, region.x + c);
  });
  const std::string whole = folder.WriteFile("whole.png", PngOf(picture, 2835));
  const std::string bitmap = folder.WriteBitmap("whole.bmp", BitmapOf(picture, false));
  const std::string alone = folder.WriteFile("cropped.png", PngOf(cropped, 2835));
  const TNoiseProfile expected = RunWithSpectrum(alone, Segment(32));
  ASSERT_TRUE(expected.spectrum);
  ExpectAgrees(expected.spectrum->horizontal, PlainSpectrum(cropped, 32, false));
  ExpectAgrees(expected.spectrum->vertical, PlainSpectrum(cropped, 32, true));
  for (const std::string& file : {whole, bitmap}) {
    SCOPED_TRACE(file);
    const TNoiseProfile measured = RunWithSpectrum(file, Segment(32), region);
    ASSERT_TRUE(measured.spectrum);
    ExpectSameSpectrum(*measured.spectrum, *expected.spectrum);
  }
}

TEST(NoiseSpectrum, AStatedResolutionGivesCyclesPerMillimetreAndMillimetres) {
  TScratchDirectory folder;
  const double pixelsPerMetre = 23622;  // 600 dpi
  const TPicture picture = BandedPicture(128, 128);
  const TNoiseProfile profile =
      RunWithSpectrum(folder.WriteFile("dpi.png", PngOf(picture, pixelsPerMetre)), Segment(64));
  ASSERT_TRUE(profile.spectrum);
  const TDirectionSpectrum& vertical = profile.spectrum->vertical;
  ASSERT_FALSE(vertical.peaks.empty());
  ExpectVarianceIdentity(vertical, picture, true);
  ExpectVarianceIdentity(profile.spectrum->horizontal, picture, false);
  const TSpectrumPeak& band = vertical.peaks.front();
  EXPECT_EQ(band.bin, 8);  // period 8 of 64
  EXPECT_NEAR(*vertical.PerMillimetre(band.frequency), 0.125 * 23.622, 1e-12);
  EXPECT_NEAR(*vertical.Millimetres(band.PeriodPixels()), 8 / 23.622, 1e-12);
  EXPECT_THAT(PeakText(vertical, band),
              ::testing::StartsWith("0.12500 c/px (2.953 c/mm), period 8.00 px (0.34 mm), amplitude 2"));
  const std::string table = SpectrumTableText(*profile.spectrum);
  EXPECT_NE(table.find("\nv,8,0.125,2.95275,"), std::string::npos);
  EXPECT_NE(table.find("\nh,16,0.25,5.9055,"), std::string::npos);

  const TNoiseProfile unstated = RunWithSpectrum(folder.WriteFile("plain.png", PngOf(picture)), Segment(64));
  ASSERT_TRUE(unstated.spectrum);
  EXPECT_FALSE(unstated.spectrum->vertical.PerMillimetre(0.125));
  EXPECT_THAT(PeakText(unstated.spectrum->vertical, unstated.spectrum->vertical.peaks.front()),
              ::testing::StartsWith("0.12500 c/px, period 8.00 px, amplitude 2"));
  EXPECT_NE(SpectrumTableText(*unstated.spectrum).find("\nv,8,0.125,,"), std::string::npos);
}

TEST(NoiseSpectrum, TheFileHasAHeaderThenEveryBinVerticalFirst) {
  const TPicture picture = Picture(20, 16, Noise(5));
  const TNoiseSpectrum spectrum = ObservedSpectrum(picture, Segment(16));
  const std::string text = SpectrumTableText(spectrum);
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), 1u + 9 + 9);
  EXPECT_EQ(lines[0], "direction,k,freq_cpp,freq_cpmm,power");
  EXPECT_EQ(lines[1], "v,0,0,,0");
  EXPECT_THAT(lines[9], ::testing::StartsWith("v,8,0.5,,"));
  EXPECT_EQ(lines[10], "h,0,0,,0");
  EXPECT_EQ(lines[12], "h,2,0.125,," + SignificantDigits(spectrum.horizontal.power[2]));
  EXPECT_EQ(text.find('\r'), std::string::npos);
  EXPECT_EQ(SignificantDigits(1234.5678912345), "1234.567891");
  EXPECT_EQ(SignificantDigits(0.000123456789012), "0.000123456789");
  EXPECT_EQ(SignificantDigits(1.5e-7), "1.5e-07");
  EXPECT_EQ(SignificantDigits(2), "2");
}

// A peak's amplitude has one decimal from 1 on and two significant digits
// below, counted on the value as rounded to them.
TEST(NoiseSpectrum, PeakAmplitudesKeepTheirRoundingRuleAtEveryDecade) {
  const std::pair<double, const char*> cases[] = {
      {127.5, "127.5"}, {12.34, "12.3"}, {1, "1.0"},        {0.996, "1.0"},       {0.994, "0.99"},
      {0.95, "0.95"},   {0.0996, "0.10"}, {0.0994, "0.099"}, {0.00123, "0.0012"}, {0, "0.0"},
  };
  for (const auto& [amplitude, text] : cases) EXPECT_EQ(AmplitudeText(amplitude), text) << amplitude;
  TDirectionSpectrum spectrum;
  spectrum.segmentLength = 256;
  TSpectrumPeak peak;
  peak.frequency = 0.125;
  peak.amplitude = 0.996;
  peak.excessDb = 18.24;
  peak.varianceShare = 0.306;
  EXPECT_EQ(PeakText(spectrum, peak),
            "0.12500 c/px, period 8.00 px, amplitude 1.0, +18.2 dB over the background, 30.6 % of the variance");
  EXPECT_EQ(LongPeriodText(spectrum), "");
  spectrum.risesAtSegmentLength = true;
  spectrum.pixelsPerMetre = 23622;
  EXPECT_EQ(LongPeriodText(spectrum),
            "the power rises towards periods of 256 px (10.84 mm) and longer, beyond the segment's reach");
}

TEST(NoiseSpectrum, IsLeftEmptyWhenTheReadingStopsEarly) {
  TScratchDirectory folder;
  std::vector<std::uint8_t> png = PngOf(BandedPicture(100, 100));
  png.resize(png.size() / 2);
  const TNoiseProfile profile = RunWithSpectrum(folder.WriteFile("cut.png", png), Segment(32));
  EXPECT_FALSE(profile.measured);
  EXPECT_FALSE(profile.spectrum);
}

// ---- The lag profile and the spectrum ----------------------------------------------------

// The averaged spectrum is the transform of the segments' circular
// autocovariance, and 1 - Rj^2 is the autocovariance at lag j over the
// variance: both sides describe the same correlation. They differ by the
// windows: a segment's lag-j pairs are L - j ordinary ones and j that wrap
// around (pixels L - j apart), and each segment's own mean is taken out.
TEST(NoiseSpectrum, AgreesWithTheLagProfile) {
  const int side = 512, length = 256;
  // Noise blurred over about 2 pixels, plus a diagonal wave: a period of 16
  // in each direction. (A pattern constant along a direction would be taken
  // out by each segment's own mean, but not by the profile's overall one.)
  std::mt19937 random(77);
  std::normal_distribution<double> normal;
  std::vector<double> field(std::size_t(side) * side);
  for (double& v : field) v = normal(random);
  std::vector<double> blurred(field.size());
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) {
      double sum = 0;
      for (int dr = -2; dr <= 2; ++dr) {
        for (int dc = -2; dc <= 2; ++dc) sum += field[std::size_t((r + dr + side) % side) * side + (c + dc + side) % side];
      }
      blurred[std::size_t(r) * side + c] = sum;
    }
  }
  const TPicture picture = Picture(side, side, [&](std::int32_t r, std::int32_t c) {
    return 30000 + 400 * blurred[std::size_t(r) * side + c] + 900 * std::cos(2 * kPi * (c + r) / 16);
  }, 65535);
  TScratchDirectory folder;
  TPngRecipe recipe = GrayPng(side, side, TPngColour::Gray, 16, [&](int r, int c) { return picture.At(r, c); });
  TNoiseProfile profile = RunWithSpectrum(folder.WriteFile("blurred.png", EncodePng(recipe)), Segment(length));
  ASSERT_TRUE(profile.spectrum);
  ExpectVarianceIdentity(profile.spectrum->vertical, picture, true);
  ExpectVarianceIdentity(profile.spectrum->horizontal, picture, false);
  ASSERT_GE(profile.lags.size(), 10u);
  for (auto [direction, statistic] : {std::pair{&TNoiseSpectrum::vertical, &TProfileLag::vertical},
                                      std::pair{&TNoiseSpectrum::horizontal, &TProfileLag::horizontal}}) {
    const TDirectionSpectrum& spectrum = (*profile.spectrum).*direction;
    for (int j = 1; j <= 10; ++j) {
      double covariance = 0;
      for (int k = 0; k <= length / 2; ++k) {
        covariance += BinWeight(k, length) * spectrum.power[k] * std::cos(2 * kPi * j * k / length) / length;
      }
      const double fromSpectrum = covariance / spectrum.MeanVariance();
      const double ratio = (profile.lags[j - 1].*statistic).ratio;
      // The wrapped pairs (j of L) and the segments' own means (the blur's
      // correlation area, 5 pixels, of L) move the circular figure by up to
      // (j + 5) / L.
      EXPECT_NEAR(fromSpectrum, 1 - ratio * ratio, (j + 5.0) / length) << "lag " << j;
    }
  }
}

// ---- On several threads ------------------------------------------------------------------

struct TSums {
  std::vector<double> powers;
  std::vector<double> squares;
  std::int64_t segments = 0;
};

// `count` segments of random samples through one engine, handed in runs of
// 1 to 7 segments, transformed by `workers` threads (none: on this one). The
// segments' levels range over 16 bits, so that adding them in another order
// changes the last digits.
TSums SumSegments(int length, std::int64_t count, int workers) {
  std::optional<THelperThreads> threads;
  if (workers > 0) threads.emplace(workers);
  TSegmentPowerSum sum(length, count, threads ? &*threads : nullptr);
  std::mt19937 random(length * 31 + static_cast<unsigned>(count));
  for (std::int64_t done = 0; done < count;) {
    int granted = 0;
    const auto wanted = static_cast<int>(std::min<std::int64_t>(1 + done % 7, count - done));
    double* slots = sum.Slots(wanted, granted);
    for (int s = 0; s < granted; ++s) {
      const int shift = static_cast<int>((done + s) % 16);
      for (int n = 0; n < length; ++n) slots[std::size_t(s) * sum.Distance() + n] = (random() & 0xFFFF) >> shift;
    }
    sum.Commit(granted);
    done += granted;
  }
  TSums sums;
  sums.powers = sum.Finish();
  sums.squares = sum.SquareSums();
  sums.segments = sum.Segments();
  return sums;
}

// The batches are fixed by the segments' order and added to the sums in that
// order whichever worker transformed them: the same digits as on one thread.
TEST(NoiseSpectrum, WorkersGiveTheDigitsOfOneThread) {
  struct TCase {
    int length;
    std::int64_t segments;
  };
  // One segment; batches of 2048 segments of 16 with a partial last one;
  // whole batches of 128 segments of 256; a length of 1000 with 32 a batch.
  const TCase cases[] = {{16, 1}, {16, 20000}, {256, 16 * 128}, {1000, 321}};
  for (const TCase& c : cases) {
    SCOPED_TRACE("L = " + std::to_string(c.length) + ", " + std::to_string(c.segments) + " segments");
    const TSums alone = SumSegments(c.length, c.segments, 0);
    EXPECT_EQ(alone.segments, c.segments);
    for (const int workers : {1, 2, 7}) {
      SCOPED_TRACE(std::to_string(workers) + " workers");
      const TSums shared = SumSegments(c.length, c.segments, workers);
      EXPECT_EQ(shared.segments, alone.segments);
      EXPECT_EQ(shared.powers, alone.powers);
      EXPECT_EQ(shared.squares, alone.squares);
    }
  }
}

TEST(NoiseSpectrum, TheRunsThreadsDoNotChangeTheSpectrumOrItsPeaks) {
  TScratchDirectory folder;
  const TPicture banded = BandedPicture(1000, 150);
  const TPicture deep = Picture(1030, 300, [noise = Noise(5, 30000, 9000)](std::int32_t r, std::int32_t c) {
    return noise(r, c) + 2000 * std::cos(2 * kPi * c / 6);
  }, 65535);
  const TPicture tiny = Picture(11, 11, Noise(6));
  const auto png16 = [](const TPicture& picture) {
    return EncodePng(GrayPng(picture.width, picture.height, TPngColour::Gray, 16,
                             [&](std::int32_t r, std::int32_t c) { return picture.At(r, c); }));
  };
  const std::string bandedPng = folder.WriteFile("banded.png", PngOf(banded));
  const std::string deepPng = folder.WriteFile("deep.png", png16(deep));
  struct TCase {
    const char* name;
    std::string path;
    int length;
    std::optional<TImageRegion> region;
  };
  const TCase cases[] = {
      {"8-bit, L = 16", bandedPng, 16, std::nullopt},
      {"8-bit, L = 256", bandedPng, 256, std::nullopt},
      {"16-bit, L = 64", deepPng, 64, std::nullopt},
      {"16-bit, L = 1024", deepPng, 1024, std::nullopt},
      {"11 x 11, one segment a row and a column", folder.WriteFile("tiny.png", PngOf(tiny)), 16, std::nullopt},
      {"a region of a bitmap", folder.WriteBitmap("banded.bmp", BitmapOf(banded, false)), 32,
       TImageRegion{13, 29, 900, 100}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TNoiseProfile alone = RunWithSpectrum(c.path, Segment(c.length), c.region, 1);
    ASSERT_TRUE(alone.spectrum);
    for (const int threads : {2, 8}) {
      SCOPED_TRACE(std::to_string(threads) + " threads");
      const TNoiseProfile shared = RunWithSpectrum(c.path, Segment(c.length), c.region, threads);
      ASSERT_TRUE(shared.spectrum);
      ExpectSameSpectrum(*shared.spectrum, *alone.spectrum);
    }
  }
}

}  // namespace
}  // namespace mottlex
