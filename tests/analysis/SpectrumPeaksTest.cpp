// The spectrum's peak rule: the background it fits, the spread it weighs a
// peak against, the peaks of spectra made by hand; then on the spectra of
// fields made in code: no peak on white noise, mottle of every scale or a
// texture, and every band found once its bin stands 3 dB over its continuum.
#include "stats/SpectrumPeaks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "output/SpectrumTable.h"
#include "PatternFields.h"
#include "RecordingReporter.h"
#include "run/AnalysisRun.h"
#include "stats/SpectrumBackground.h"
#include "TestFiles.h"

namespace mottlex {
namespace {

using testing::BlurredNoise;
using testing::CraterTexture;
using testing::SamplesOf;
using testing::SpectrumOfSamples;
using testing::TField;
using testing::TWave;

// The largest sweeps run reduced under the sanitizers, which are some ten
// times slower; every kind of case still runs.
#if defined(MOTTLEX_SANITIZE)
constexpr bool kReduced = true;
#else
constexpr bool kReduced = false;
#endif

std::vector<int> BinsOf(const std::vector<TSpectrumPeak>& peaks) {
  std::vector<int> bins;
  for (const TSpectrumPeak& peak : peaks) bins.push_back(peak.bin);
  return bins;
}

std::string Describe(const TDirectionSpectrum& spectrum) {
  std::string text;
  for (const TSpectrumPeak& peak : spectrum.peaks) {
    text += " [bin " + std::to_string(peak.bin) + " " + PeakText(spectrum, peak) + "]";
  }
  return text.empty() ? " none" : text;
}

// ---- The background ----------------------------------------------------------------

std::vector<double> LogOf(const std::vector<double>& power) {
  std::vector<double> logs(power.size(), 0.0);
  for (std::size_t k = 1; k < power.size(); ++k) logs[k] = std::log(power[k]);
  return logs;
}

double BackgroundAt(const std::vector<double>& power, int bin, int neighbours = 3) {
  const std::vector<double> logs = LogOf(power);
  return std::exp(FitBackgroundAt(logs, bin, std::vector<char>(power.size(), 0), neighbours).LogValue(logs));
}

std::vector<double> SpectrumFrom(int last, const std::function<double(int)>& continuum) {
  std::vector<double> power(last + 1, 0.0);
  for (int k = 1; k <= last; ++k) power[k] = continuum(k);
  return power;
}

TEST(SpectrumBackground, FollowsTheContinuumWithoutTheBinAndItsNeighbours) {
  // A Gaussian rise (a parabola in ln P) is followed exactly between bins on
  // both sides, a power law (a line in ln P) everywhere, the ends included.
  const std::vector<double> gaussian = SpectrumFrom(64, [](int k) { return 1e4 * std::exp(-k * k / 300.0); });
  for (int k = 2; k <= 60; ++k) EXPECT_NEAR(BackgroundAt(gaussian, k) / gaussian[k], 1, 1e-9) << "bin " << k;
  const std::vector<double> exponential = SpectrumFrom(64, [](int k) { return 50 * std::exp(-0.07 * k); });
  for (int k = 1; k <= 64; ++k) EXPECT_NEAR(BackgroundAt(exponential, k) / exponential[k], 1, 1e-9) << "bin " << k;
  for (int neighbours : {3, 8, 40}) {
    EXPECT_NEAR(BackgroundAt(gaussian, 32, neighbours) / gaussian[32], 1, 1e-9) << neighbours << " a side";
  }

  // The bin and its immediate neighbours are left out; a bin standing out
  // further away is set aside.
  std::vector<double> flat = SpectrumFrom(64, [](int) { return 1.0; });
  flat[29] = flat[30] = flat[31] = 50;
  EXPECT_DOUBLE_EQ(BackgroundAt(flat, 30), 1);
  flat[33] = 10;
  EXPECT_DOUBLE_EQ(BackgroundAt(flat, 30), 1);
  const std::vector<char> leftOut = [] {
    std::vector<char> out(65, 0);
    out[26] = out[27] = 1;
    return out;
  }();
  const TBackgroundFit fit = FitBackgroundAt(LogOf(flat), 30, leftOut, 3);
  EXPECT_THAT(fit.bins, ::testing::ElementsAre(24, 25, 28, 32, 33, 34));
  EXPECT_EQ(fit.weights[4], 0);  // bin 33, set aside

  // Bin 2 has only bin 1 to its left; at the top the fit reaches inwards.
  EXPECT_THAT(FitBackgroundAt(LogOf(flat), 2, std::vector<char>(65, 0), 3).bins,
              ::testing::ElementsAre(1, 4, 5, 6, 7, 8));
  EXPECT_THAT(FitBackgroundAt(LogOf(flat), 64, std::vector<char>(65, 0), 3).bins,
              ::testing::ElementsAre(57, 58, 59, 60, 61, 62));
}

// ---- The sampling spread -----------------------------------------------------------

TEST(SpectrumPeaks, WeighThePeakAgainstTheSpreadOfTheSegmentsAndTheLinesThatMoveTogether) {
  // Two segments with |X_k|^2 of 2 and 6 in bin 1 (L = 4): mean 4, variance
  // 4, a spread of 4 / 16.
  TDirectionSpectrum spectrum;
  spectrum.segmentLength = 4;
  spectrum.segments = 2;
  spectrum.power = {0, 1, 0};  // P = mean |X|^2 / L
  EXPECT_THAT(SegmentSpread(spectrum, {0, 4 + 36, 0}), ::testing::ElementsAre(0, 0.25, 0));

  // Lines move together as far as the other direction's continuum above
  // its floor says: not at all for a flat one, over L / 2 lines for one bin.
  const std::vector<double> flat(33, 5.0);
  EXPECT_DOUBLE_EQ(LinesMovingTogether(flat, flat, 64), 1);
  std::vector<double> one(33, 5.0);
  one[3] = 105;
  EXPECT_DOUBLE_EQ(LinesMovingTogether(one, one, 64), 32);
  // A peak above its background is not correlation between the lines.
  EXPECT_DOUBLE_EQ(LinesMovingTogether(one, flat, 64), 1);
}

// ---- Peaks of spectra made by hand -------------------------------------------------

struct THandCase {
  const char* name;
  std::function<double(int)> continuum;        // L = 128: bins 1 .. 64
  std::function<void(std::vector<double>&)> shape;
  std::vector<int> bins;                       // the peaks' bins, strongest first
  std::vector<std::pair<int, int>> spans;      // their first and last bins
  bool rises = false;
  TPeakSettings settings = {};
  std::int64_t segments = 10000;
};

double Flat(int) { return 1; }

TEST(SpectrumPeaks, StandNarrowlyAndSignificantlyAboveTheirBackground) {
  const THandCase cases[] = {
      {"a bin 2.5 times its background", Flat, [](auto& p) { p[30] = 2.5; }, {30}, {{30, 30}}},
      {"1.9 times is below the 3 dB mark", Flat, [](auto& p) { p[30] = 1.9; }, {}, {}},
      {"unless the ratio asks for less", Flat, [](auto& p) { p[30] = 1.9; }, {30}, {{30, 30}}, false, {1.5, 3, 5}},
      {"nor when too few segments are averaged to tell", Flat, [](auto& p) { p[30] = 2.5; }, {}, {}, false, {}, 8},
      {"but a strong one with them", Flat, [](auto& p) { p[30] = 40; }, {30}, {{30, 30}}, false, {}, 8},
      {"a period between two bins is one peak of both", Flat, [](auto& p) { p[30] = 2.2, p[31] = 2; }, {30},
       {{30, 31}}},
      {"with its skirts", Flat, [](auto& p) { p[29] = 3, p[30] = 90, p[31] = 80, p[32] = 4, p[33] = 2.5; }, {30},
       {{29, 33}}},
      {"a broad hump is no peak", Flat,
       [](auto& p) {
         for (int k = 26; k <= 36; ++k) p[k] = 2.5 + 0.1 * (k == 31);
       },
       {}, {}},
      {"bin 1 is never a peak: a rise into it is told", Flat, [](auto& p) { p[1] = 50; }, {}, {}, true},
      {"nor the shoulder of that rise", Flat, [](auto& p) { p[1] = 1e6, p[2] = 100; }, {}, {}, true},
      {"the Nyquist bin can be one", Flat, [](auto& p) { p[64] = 4; }, {64}, {{64, 64}}},
      {"at most five, strongest first",
       Flat,
       [](auto& p) {
         for (int k : {8, 18, 28, 38, 48, 58}) p[k] = 3 + k / 10.0;
       },
       {58, 48, 38, 28, 18},
       {}},
      {"on a steep slope, which rises into bin 1", [](int k) { return 1e6 / (k * k * k); },
       [](auto& p) { p[20] *= 2.5; }, {20}, {{20, 20}}, true},
      {"on a Gaussian rise", [](int k) { return 1e4 * std::exp(-k * k / 400.0); }, [](auto& p) { p[12] *= 2.5; },
       {12},
       {{12, 12}}},
  };
  for (const THandCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> power = SpectrumFrom(64, c.continuum);
    c.shape(power);
    TSpectrumEvidence evidence;
    evidence.segments = c.segments;
    evidence.testedBins = 2 * 63;
    const TPeakSearch search = FindPeaks(power, 128, evidence, c.settings);
    EXPECT_EQ(BinsOf(search.peaks), c.bins);
    for (std::size_t i = 0; i < c.spans.size() && i < search.peaks.size(); ++i) {
      EXPECT_EQ(search.peaks[i].firstBin, c.spans[i].first);
      EXPECT_EQ(search.peaks[i].lastBin, c.spans[i].second);
    }
    EXPECT_EQ(search.risesAtSegmentLength, c.rises);
    ASSERT_EQ(search.background.size(), power.size());
  }
}

TEST(SpectrumPeaks, NameTheirFrequencyAmplitudeShareAndExcess) {
  std::vector<double> power = SpectrumFrom(64, Flat);
  power[20] = 4;                  // one bin, 3 above the background
  power[40] = 3, power[41] = 3.5;  // a period between two bins
  power[64] = 5;                  // the Nyquist bin: a (-1)^n pattern
  TSpectrumEvidence evidence;
  evidence.segments = 10000;
  const TPeakSearch search = FindPeaks(power, 128, evidence, {});
  double total = 0;
  for (int k = 0; k <= 64; ++k) total += BinWeight(k, 128) * power[k] / 128;
  ASSERT_EQ(search.peaks.size(), 3u);
  const TSpectrumPeak& pair = search.peaks[0];
  EXPECT_EQ(pair.bin, 41);
  EXPECT_EQ(pair.firstBin, 40);
  EXPECT_DOUBLE_EQ(pair.power, 2 + 2.5);
  EXPECT_DOUBLE_EQ(pair.frequency, (2 * 40 + 2.5 * 41) / 4.5 / 128);
  EXPECT_DOUBLE_EQ(pair.amplitude, 2 * std::sqrt(4.5 / 128));
  EXPECT_DOUBLE_EQ(pair.varianceShare, 2 * 4.5 / 128 / total);
  EXPECT_DOUBLE_EQ(pair.excessDb, 10 * std::log10(3.5));
  const TSpectrumPeak& single = search.peaks[1];
  EXPECT_EQ(single.bin, 20);
  EXPECT_DOUBLE_EQ(single.frequency, 20.0 / 128);
  EXPECT_DOUBLE_EQ(single.amplitude, 2 * std::sqrt(3.0 / 128));
  EXPECT_DOUBLE_EQ(single.excessDb, 10 * std::log10(4.0));
  const TSpectrumPeak& nyquist = search.peaks[2];
  EXPECT_DOUBLE_EQ(nyquist.frequency, 0.5);
  EXPECT_DOUBLE_EQ(nyquist.amplitude, std::sqrt(4.0 / 128));
  EXPECT_DOUBLE_EQ(nyquist.varianceShare, 4.0 / 128 / total);
  // The background runs under the peaks, fitted without their bins.
  EXPECT_DOUBLE_EQ(search.background[20], 1);
  EXPECT_DOUBLE_EQ(search.background[41], 1);
  EXPECT_EQ(search.background[0], 0);
}

// ---- Noise with nothing periodic in it -----------------------------------------------

// White noise at the default settings: 1,000 spectra of the sizes a scanner
// gives, from the smallest to long thin strips, and none has a peak. The
// 3 dB mark alone would not keep them out: in the small fields chance lifts
// bins that far; the sampling spread is what tells them from peaks.
TEST(SpectrumPeaks, WhiteNoiseShowsNoPeakInAThousandSpectra) {
  const std::pair<std::int32_t, std::int32_t> sizes[] = {{11, 11}, {16, 40}, {64, 64}, {300, 200}, {1000, 24}};
  int spectra = 0, falseAlarms = 0, chanceBins = 0;
  for (const auto& [width, height] : sizes) {
    for (unsigned seed = 0; seed < 100; ++seed) {
      const TField noise = BlurredNoise(width, height, 0, 7000 + seed);
      const TNoiseSpectrum spectrum = SpectrumOfSamples(SamplesOf(noise, 128, 40, 8), width, height);
      for (const TDirectionSpectrum* d : {&spectrum.vertical, &spectrum.horizontal}) {
        falseAlarms += static_cast<int>(d->peaks.size());
        if (!d->peaks.empty()) ADD_FAILURE() << width << " x " << height << ", seed " << seed << ":" << Describe(*d);
        for (std::size_t k = 2; k < d->power.size(); ++k) chanceBins += d->power[k] >= 2 * d->background[k];
      }
      spectra += 2;
    }
  }
  RecordProperty("spectra", spectra);
  EXPECT_EQ(spectra, 1000);
  EXPECT_EQ(falseAlarms, 0);
  EXPECT_GT(chanceBins, 0);
}

struct TMottleCase {
  std::int32_t side;
  std::vector<double> blurs;
  int seeds;
};

// Mottle of every scale, from blur 1 (nearly grain) to 40 pixels (blotches
// wider than a sixth of the segment, whose rise fills the lowest bins),
// from 300 to 4000 pixels a side, 8 and 16 bits: no peak, whatever the
// seed. Also a texture of craters of every size.
TEST(SpectrumPeaks, MottleOfEveryScaleAndATextureShowNoPeak) {
  const std::vector<double> blurs = {1, 2, 3, 5, 8, 10, 13, 16, 20, 25, 30, 40};
  std::vector<TMottleCase> cases = {{300, blurs, 3}, {600, blurs, 2}, {1000, blurs, 1}, {2000, {5, 20}, 1},
                                    {4000, {40}, 1}};
  if (kReduced) cases = {{300, blurs, 1}, {600, {4, 16, 40}, 1}};
  int spectra = 0;
  for (const TMottleCase& c : cases) {
    for (double blur : c.blurs) {
      for (int seed = 0; seed < c.seeds; ++seed) {
        const TField mottle = BlurredNoise(c.side, c.side, blur, 100 * seed + static_cast<unsigned>(blur));
        for (const auto& [bits, level, scale] : {std::tuple{8, 128.0, 12.0}, std::tuple{16, 30000.0, 3000.0}}) {
          const TNoiseSpectrum spectrum = SpectrumOfSamples(SamplesOf(mottle, level, scale, bits), c.side, c.side);
          for (const TDirectionSpectrum* d : {&spectrum.vertical, &spectrum.horizontal}) {
            EXPECT_THAT(d->peaks, ::testing::IsEmpty())
                << c.side << " px, blur " << blur << ", seed " << seed << ", " << bits << " bits:" << Describe(*d);
            ++spectra;
          }
        }
      }
    }
  }
  for (const std::int32_t side : {500, 1000}) {
    for (unsigned seed = 0; seed < (kReduced ? 1u : 3u); ++seed) {
      const TNoiseSpectrum spectrum =
          SpectrumOfSamples(SamplesOf(CraterTexture(side, side, seed), 30000, 3000, 16), side, side);
      for (const TDirectionSpectrum* d : {&spectrum.vertical, &spectrum.horizontal}) {
        EXPECT_THAT(d->peaks, ::testing::IsEmpty()) << "craters, " << side << " px, seed " << seed << Describe(*d);
        ++spectra;
      }
    }
  }
  RecordProperty("spectra", spectra);
}

// ---- Bands ---------------------------------------------------------------------------

// The bins where the harmonics of a band of `period` pixels fall, folded at
// 0.5 cycles per pixel.
std::set<int> HarmonicBins(double period, int segmentLength) {
  std::set<int> bins;
  for (int m = 1; m <= 4 * segmentLength; ++m) {
    double frequency = std::fmod(m / period, 1.0);
    frequency = std::min(frequency, 1 - frequency);
    bins.insert(static_cast<int>(std::lround(frequency * segmentLength)));
  }
  return bins;
}

bool NearAny(int bin, const std::set<int>& bins) {
  return bins.contains(bin) || bins.contains(bin - 1) || bins.contains(bin + 1);
}

struct TBackgroundCase {
  const char* name;
  TField field;
  std::vector<double> periods;
  double decibels;  // the band's excess asked for (its bin must then stand at least 3 dB out)
};

// The spectrum of a band of `period` pixels alone, from one line of it:
// every line is the same.
TDirectionSpectrum BandSpectrum(std::int32_t side, TWave wave, double period, bool alongRows) {
  TField line{alongRows ? side : 1, alongRows ? 1 : side, std::vector<double>(side, 0.0)};
  testing::AddBand(line, wave, period, alongRows, 1);
  const TNoiseSpectrum spectrum = SpectrumOfSamples(SamplesOf(line, 30000, 1000, 16), line.width, line.height);
  return alongRows ? spectrum.horizontal : spectrum.vertical;
}

// A band is found at its period (within one bin) once its bin stands 3 dB
// over the continuum it sits on: the background the rule fits to the same
// field without the band. Sine and square bands from 2.5 pixels to half
// the segment, along the rows and down the columns, on white noise, on
// mottle and on a texture; the other direction stays without a peak, and
// the same direction has no peak but the band's harmonics. The texture's
// craters make its spectrum spread widely from segment to segment (it
// takes a larger field to tell a band from it), and its rise at periods of
// a fifth of the segment and longer curves more than the background's fit
// can be trusted to follow: there a band must stand about 8 dB out.
TEST(SpectrumPeaks, ABandIsFoundOnceItsBinStands3DbOverItsContinuum) {
  const std::vector<double> all = {2.5, 3.3, 4, 5.7, 8, 12.8, 17, 25.6, 40, 51.2, 64, 90, 128};
  const std::vector<double> periods = kReduced ? std::vector<double>{2.5, 5.7, 17, 51.2, 128} : all;
  // Reduced: fewer periods, sine bands only; the fields keep their sizes,
  // which the significance of a 3 dB band needs.
  const std::vector<TWave> waves = kReduced ? std::vector<TWave>{TWave::Sine} : std::vector{TWave::Sine, TWave::Square};
  const std::int32_t small = 600, large = 1600;
  const TField craters = CraterTexture(large, large, 13);
  const TBackgroundCase backgrounds[] = {
      {"white noise", BlurredNoise(small, small, 0, 11), periods, 4},
      {"mottle of blur 3", BlurredNoise(small, small, 3, 12), periods, 4},
      {"a texture of craters", craters, {periods.begin(), periods.end() - (kReduced ? 2 : 4)}, 4},
      {"the rise of a texture of craters", craters, {periods.end() - (kReduced ? 2 : 4), periods.end()}, 8},
  };
  int found = 0;
  for (const TBackgroundCase& background : backgrounds) {
    const std::int32_t side = background.field.width;
    const TNoiseSpectrum plain = SpectrumOfSamples(SamplesOf(background.field, 30000, 2000, 16), side, side);
    for (const double period : background.periods) {
      for (const bool alongRows : {true, false}) {
        for (const TWave wave : waves) {
          SCOPED_TRACE(std::string(background.name) + ", period " + std::to_string(period) +
                       (alongRows ? " along the rows" : " down the columns") +
                       (wave == TWave::Sine ? ", sine" : ", square"));
          // The band alone shows which bin holds most of it.
          const TDirectionSpectrum band = BandSpectrum(side, wave, period, alongRows);
          const TDirectionSpectrum& continuum = alongRows ? plain.horizontal : plain.vertical;
          const int nominal = std::clamp(static_cast<int>(std::lround(256 / period)), 2, 128);
          int bin = nominal;
          for (int k = std::max(2, nominal - 1); k <= std::min(128, nominal + 1); ++k) {
            if (band.power[k] > band.power[bin]) bin = k;
          }
          // Its amplitude (in the field's units) for about 4 dB; then its
          // bin must stand at least 3 dB over the continuum.
          const double amplitude = std::sqrt((std::pow(10, background.decibels / 10) - 1) * continuum.background[bin] /
                                             band.power[bin]) * 1000 / 2000;
          TField banded = background.field;
          testing::AddBand(banded, wave, period, alongRows, amplitude);
          const TNoiseSpectrum spectrum = SpectrumOfSamples(SamplesOf(banded, 30000, 2000, 16), side, side);
          const TDirectionSpectrum& across = alongRows ? spectrum.horizontal : spectrum.vertical;
          const TDirectionSpectrum& along = alongRows ? spectrum.vertical : spectrum.horizontal;
          const double standing = 10 * std::log10(across.power[bin] / continuum.background[bin]);
          ASSERT_GE(standing, 3.0);
          const std::set<int> harmonics = HarmonicBins(period, 256);
          bool atThePeriod = false;
          for (const TSpectrumPeak& peak : across.peaks) {
            atThePeriod = atThePeriod || std::abs(peak.bin - nominal) <= 1;
            EXPECT_TRUE(NearAny(peak.bin, harmonics)) << "a peak at bin " << peak.bin << ":" << Describe(across);
          }
          EXPECT_TRUE(atThePeriod) << "standing " << standing << " dB at bin " << bin << ":" << Describe(across);
          EXPECT_THAT(along.peaks, ::testing::IsEmpty()) << Describe(along);
          found += atThePeriod;
        }
      }
    }
  }
  RecordProperty("bands_found", found);
}

// Two bands at once, in one direction or one in each, on mottle: two
// peaks at their periods, each with its own excess.
TEST(SpectrumPeaks, TwoBandsAtOnceAreTwoPeaks) {
  const std::int32_t side = 600;
  TField field = BlurredNoise(side, side, 4, 21);
  testing::AddBand(field, TWave::Sine, 8, true, 0.05);
  testing::AddBand(field, TWave::Sine, 32, true, 1);
  testing::AddBand(field, TWave::Square, 16, false, 0.5);
  const TNoiseSpectrum spectrum = SpectrumOfSamples(SamplesOf(field, 30000, 2000, 16), side, side);
  std::set<int> horizontal, vertical;
  for (const TSpectrumPeak& peak : spectrum.horizontal.peaks) horizontal.insert(peak.bin);
  for (const TSpectrumPeak& peak : spectrum.vertical.peaks) vertical.insert(peak.bin);
  EXPECT_EQ(horizontal, (std::set<int>{8, 32})) << Describe(spectrum.horizontal);
  // The square band's odd harmonics: 16 (3 x 16 = 48 of 256), 80, 112.
  EXPECT_TRUE(vertical.contains(16)) << Describe(spectrum.vertical);
  for (int bin : vertical) EXPECT_TRUE(bin == 16 || bin == 48 || bin == 80 || bin == 112) << bin;
  for (const TSpectrumPeak& peak : spectrum.horizontal.peaks) EXPECT_GT(peak.excessDb, 3);
}

// The sample banded print: its band of 49.6 rows (read at bin 5 of 256,
// 51.2 px) and its screen of 4 columns are named, and nothing else but the
// band's second harmonic.
TEST(SpectrumPeaks, TheBandedSampleNamesItsBandAndItsScreen) {
  const testing::TScratchDirectory folder;  // where the run's result file goes
  TNoiseProfile profile;
  TRunOptions options;
  options.profile = &profile;
  options.spectrum = TSpectrumSettings{};
  testing::TRecordingReporter reporter;
  RunAnalysis(MOTTLEX_BANDED_SAMPLE, reporter, options);
  ASSERT_TRUE(profile.spectrum);
  const TDirectionSpectrum& vertical = profile.spectrum->vertical;
  const TDirectionSpectrum& horizontal = profile.spectrum->horizontal;
  ASSERT_FALSE(vertical.peaks.empty());
  EXPECT_EQ(vertical.peaks[0].bin, 5) << Describe(vertical);
  EXPECT_NEAR(vertical.peaks[0].PeriodPixels(), 49.6, 256 / 5.0 - 256 / 6.0);
  EXPECT_NEAR(vertical.peaks[0].amplitude, 4, 0.4);
  for (std::size_t i = 1; i < vertical.peaks.size(); ++i) EXPECT_EQ(vertical.peaks[i].bin, 10) << Describe(vertical);
  ASSERT_EQ(horizontal.peaks.size(), 1u) << Describe(horizontal);
  EXPECT_EQ(horizontal.peaks[0].bin, 64);
  EXPECT_NEAR(horizontal.peaks[0].amplitude, 1.5, 0.1);
  EXPECT_FALSE(vertical.risesAtSegmentLength);
}

}  // namespace
}  // namespace mottlex
