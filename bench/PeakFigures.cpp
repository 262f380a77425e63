// peak-figures: the spectrum's peak rule in figures, at the default
// settings (segment 256, 3 dB):
//   * its false alarms: peaks named on white noise (1,000 spectra of the
//     sizes a scanner gives) and on mottle of every scale (blur 1 to 40
//     pixels, 300 to 1000 pixels a side, 8 and 16 bits, several seeds);
//     and how many bins chance alone lifts 3 dB above the background
//     there, which the sampling spread keeps out;
//   * its sensitivity: for each period from 2.5 pixels to half the segment,
//     the least excess of a sine band's bin over its continuum (the
//     background fitted to the same field without the band) at which the
//     band is named, on white noise, on mottle of blur 3, 10 and 16 pixels
//     and on a texture of craters.
// The fields are those of the tests (tests/support/PatternFields).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "PatternFields.h"
#include "stats/SpectrumPeaks.h"

namespace {

using mottlex::TDirectionSpectrum;
using mottlex::TNoiseSpectrum;
using mottlex::testing::BlurredNoise;
using mottlex::testing::SamplesOf;
using mottlex::testing::SpectrumOfSamples;
using mottlex::testing::TField;

struct TAlarms {
  int spectra = 0;
  int peaks = 0;
  int chanceBins = 0;  // bins 3 dB above their background
};

void Count(const TNoiseSpectrum& spectrum, TAlarms& alarms) {
  for (const TDirectionSpectrum* d : {&spectrum.vertical, &spectrum.horizontal}) {
    ++alarms.spectra;
    alarms.peaks += static_cast<int>(d->peaks.size());
    for (std::size_t k = 2; k < d->power.size(); ++k) alarms.chanceBins += d->power[k] >= 2 * d->background[k];
  }
}

void FalseAlarms() {
  TAlarms white;
  const std::pair<std::int32_t, std::int32_t> sizes[] = {{11, 11}, {16, 40}, {64, 64}, {300, 200}, {1000, 24}};
  for (const auto& [width, height] : sizes) {
    for (unsigned seed = 0; seed < 100; ++seed) {
      Count(SpectrumOfSamples(SamplesOf(BlurredNoise(width, height, 0, 7000 + seed), 128, 40, 8), width, height),
            white);
    }
  }
  std::printf("white noise, 11 x 11 to 1000 x 24   %5d spectra  %3d peaks  (%d bins 3 dB above the background by "
              "chance)\n",
              white.spectra, white.peaks, white.chanceBins);
  TAlarms mottle;
  for (const std::int32_t side : {300, 600, 1000}) {
    for (const double blur : {1.0, 2.0, 3.0, 5.0, 8.0, 10.0, 13.0, 16.0, 20.0, 25.0, 30.0, 40.0}) {
      for (unsigned seed = 0; seed < 4; ++seed) {
        const TField field = BlurredNoise(side, side, blur, 50000 + 100 * seed + static_cast<unsigned>(blur));
        for (const auto& [bits, level, scale] : {std::tuple{8, 128.0, 12.0}, std::tuple{16, 30000.0, 3000.0}}) {
          const TNoiseSpectrum spectrum = SpectrumOfSamples(SamplesOf(field, level, scale, bits), side, side);
          Count(spectrum, mottle);
          for (const TDirectionSpectrum* d : {&spectrum.vertical, &spectrum.horizontal}) {
            for (const mottlex::TSpectrumPeak& peak : d->peaks) {
              std::printf("  a false peak: %d px, blur %g, seed %u, %d bits, %s: bin %d, %+.1f dB\n", side, blur, seed,
                          bits, d == &spectrum.vertical ? "vertical" : "horizontal", peak.bin, peak.excessDb);
            }
          }
        }
      }
    }
  }
  std::printf("mottle, blur 1-40, 300-1000 px      %5d spectra  %3d peaks  (%d bins 3 dB above the background by "
              "chance)\n",
              mottle.spectra, mottle.peaks, mottle.chanceBins);
}

// The excess (dB over the continuum) of a sine band of `period` pixels
// along the rows of `field` at its bin, when its amplitude makes it `asked`
// dB; whether it is then named within one bin.
struct TTrial {
  double standing;
  bool found;
};

TTrial Trial(const TField& field, const TDirectionSpectrum& continuum, const TDirectionSpectrum& band, int bin,
             double period, double asked) {
  const double amplitude = std::sqrt((std::pow(10, asked / 10) - 1) * continuum.background[bin] / band.power[bin]) / 2;
  TField banded = field;
  mottlex::testing::AddBand(banded, mottlex::testing::TWave::Sine, period, true, amplitude);
  const TNoiseSpectrum spectrum = SpectrumOfSamples(SamplesOf(banded, 30000, 2000, 16), field.width, field.height);
  const int nominal = static_cast<int>(std::lround(256 / period));
  bool found = false;
  for (const mottlex::TSpectrumPeak& peak : spectrum.horizontal.peaks) found = found || std::abs(peak.bin - nominal) <= 1;
  return {10 * std::log10(spectrum.horizontal.power[bin] / continuum.background[bin]), found};
}

// The least excess at which the band is named: bisection on the asked
// excess from 0 to 30 dB; NaN when not even 30 dB will do.
double LeastExcess(const TField& field, const TDirectionSpectrum& continuum, double period) {
  TField line{field.width, 1, std::vector<double>(field.width, 0.0)};
  mottlex::testing::AddBand(line, mottlex::testing::TWave::Sine, period, true, 1);
  const TDirectionSpectrum band = SpectrumOfSamples(SamplesOf(line, 30000, 1000, 16), field.width, 1).horizontal;
  const int nominal = std::clamp(static_cast<int>(std::lround(256 / period)), 2, 128);
  int bin = nominal;
  for (int k = std::max(2, nominal - 1); k <= std::min(128, nominal + 1); ++k) {
    if (band.power[k] > band.power[bin]) bin = k;
  }
  double low = 0, high = 30;
  TTrial best = Trial(field, continuum, band, bin, period, high);
  if (!best.found) return NAN;
  for (int step = 0; step < 9; ++step) {
    const double middle = (low + high) / 2;
    const TTrial trial = Trial(field, continuum, band, bin, period, middle);
    if (trial.found) {
      high = middle;
      best = trial;
    } else {
      low = middle;
    }
  }
  return best.standing;
}

void Sensitivity() {
  const std::vector<double> periods = {2.5, 3.3, 4, 5.7, 8, 12.8, 17, 25.6, 40, 51.2, 64, 90, 128};
  struct TBackground {
    const char* name;
    TField field;
  };
  const TBackground backgrounds[] = {
      {"white noise, 600 px", BlurredNoise(600, 600, 0, 11)},
      {"mottle, blur 3, 600 px", BlurredNoise(600, 600, 3, 12)},
      {"mottle, blur 10, 1000 px", BlurredNoise(1000, 1000, 10, 14)},
      {"mottle, blur 16, 1000 px", BlurredNoise(1000, 1000, 16, 15)},
      {"craters, 1600 px", mottlex::testing::CraterTexture(1600, 1600, 13)},
  };
  std::printf("\nLeast excess (dB over the continuum) at which a sine band along the rows is named:\n%-26s",
              "period (px)");
  for (double period : periods) std::printf("%6.1f", period);
  std::printf("\n");
  for (const TBackground& background : backgrounds) {
    const TNoiseSpectrum plain = SpectrumOfSamples(SamplesOf(background.field, 30000, 2000, 16),
                                                   background.field.width, background.field.height);
    std::printf("%-26s", background.name);
    for (double period : periods) {
      const double least = LeastExcess(background.field, plain.horizontal, period);
      if (std::isnan(least)) {
        std::printf("%6s", "-");
      } else {
        std::printf("%6.1f", least);
      }
      std::fflush(stdout);
    }
    std::printf("\n");
  }
}

}  // namespace

int main() {
  std::printf("The spectrum's peak rule at the default settings (segment 256, minimum excess 3 dB, false-alarm "
              "rate %g per image)\n\n",
              mottlex::kFalseAlarmRate);
  FalseAlarms();
  Sensitivity();
  return 0;
}
