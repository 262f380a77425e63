#include "PatternFields.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>

#include "stats/SpectrumObserver.h"

namespace mottlex::testing {
namespace {

// Young and van Vliet's recursive Gaussian (Signal Processing 44, 1995):
// three poles forward and backward, the same cost for any blur.
struct TRecursiveGaussian {
  double b1, b2, b3, gain;

  explicit TRecursiveGaussian(double sigma) {
    const double q = sigma >= 2.5 ? 0.98711 * sigma - 0.96330 : 3.97156 - 4.14554 * std::sqrt(1 - 0.26891 * sigma);
    const double b0 = 1.57825 + 2.44413 * q + 1.4281 * q * q + 0.422205 * q * q * q;
    b1 = (2.44413 * q + 2.85619 * q * q + 1.26661 * q * q * q) / b0;
    b2 = -(1.4281 * q * q + 1.26661 * q * q * q) / b0;
    b3 = 0.422205 * q * q * q / b0;
    gain = 1 - (b1 + b2 + b3);
  }

  // Filters each of `lines` lines of `count` values in place: the values
  // of a line `step` apart, the lines `next` apart. Lines side by side
  // (step = width, next = 1) are filtered together, row after row, so that
  // the columns' pass reads the field in order. Each end starts from its
  // own value held steady.
  void Apply(double* values, std::int32_t lines, std::int32_t count, std::size_t step, std::size_t next) const {
    std::vector<double> w1(lines), w2(lines), w3(lines);
    const auto pass = [&](std::int32_t from, std::int32_t to, std::int32_t direction) {
      for (std::int32_t l = 0; l < lines; ++l) w1[l] = w2[l] = w3[l] = values[from * step + l * next];
      for (std::int32_t n = from; n != to; n += direction) {
        double* line = values + n * step;
        for (std::int32_t l = 0; l < lines; ++l) {
          const double w = gain * line[l * next] + b1 * w1[l] + b2 * w2[l] + b3 * w3[l];
          line[l * next] = w, w3[l] = w2[l], w2[l] = w1[l], w1[l] = w;
        }
      }
    };
    pass(0, count, 1);
    pass(count - 1, -1, -1);
  }
};

// Nearly Gaussian white noise, fast: each value the sum of four uniform
// variates (16 bits each of one draw of SplitMix64), centred.
class TWhiteNoise {
 public:
  explicit TWhiteNoise(std::uint64_t seed) : state_(seed) {}
  double operator()() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    const double sum = double(z & 0xFFFF) + double((z >> 16) & 0xFFFF) + double((z >> 32) & 0xFFFF) + double(z >> 48);
    return sum - 2 * 65535.0;
  }

 private:
  std::uint64_t state_;
};

void ScaleToUnitDeviation(std::vector<double>& values) {
  double mean = 0, squares = 0;
  for (double v : values) mean += v;
  mean /= static_cast<double>(values.size());
  for (double v : values) squares += (v - mean) * (v - mean);
  const double deviation = std::sqrt(squares / static_cast<double>(values.size()));
  for (double& v : values) v = deviation > 0 ? (v - mean) / deviation : 0;
}

}  // namespace

TField BlurredNoise(std::int32_t width, std::int32_t height, double blur, unsigned seed) {
  TWhiteNoise noise(seed);
  if (blur <= 0) {
    TField field{width, height, std::vector<double>(std::size_t(width) * height)};
    for (double& v : field.values) v = noise();
    ScaleToUnitDeviation(field.values);
    return field;
  }
  // A margin the filters settle in, cut off afterwards.
  const std::int32_t margin = static_cast<std::int32_t>(std::ceil(4 * blur));
  const std::int32_t wide = width + 2 * margin, high = height + 2 * margin;
  TField field{width, height, std::vector<double>(std::size_t(wide) * high)};
  std::vector<double>& values = field.values;
  for (double& v : values) v = noise();
  const TRecursiveGaussian gaussian(std::max(blur, 0.5));
  for (std::int32_t r = 0; r < high; ++r) gaussian.Apply(&values[std::size_t(r) * wide], 1, wide, 1, 0);
  gaussian.Apply(values.data(), wide, high, std::size_t(wide), 1);
  // Cut in place, row after row towards the front (no row overtakes its
  // source), so that a large field is held once.
  for (std::int32_t r = 0; r < height; ++r) {
    const auto row = values.begin() + std::ptrdiff_t(r + margin) * wide + margin;
    std::copy(row, row + width, values.begin() + std::ptrdiff_t(r) * width);
  }
  values.resize(std::size_t(width) * height);
  ScaleToUnitDeviation(values);
  return field;
}

TField CraterTexture(std::int32_t width, std::int32_t height, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> uniform(0, 1);
  std::normal_distribution<double> normal;
  TField field{width, height, std::vector<double>(std::size_t(width) * height)};
  const std::int64_t craters = std::int64_t{width} * height / 4000;
  for (std::int64_t n = 0; n < craters; ++n) {
    // Pareto radii: many small craters, few large ones.
    const double radius = std::min(80.0, 3 + 4 * (std::pow(1 - uniform(random), -1 / 1.5) - 1));
    const double y = uniform(random) * height, x = uniform(random) * width, depth = 0.5 + uniform(random);
    const std::int32_t reach = static_cast<std::int32_t>(std::ceil(1.3 * radius));
    for (std::int32_t r = std::max(0, static_cast<std::int32_t>(y) - reach);
         r <= std::min(height - 1, static_cast<std::int32_t>(y) + reach); ++r) {
      for (std::int32_t c = std::max(0, static_cast<std::int32_t>(x) - reach);
           c <= std::min(width - 1, static_cast<std::int32_t>(x) + reach); ++c) {
        const double d = std::hypot(r - y, c - x) / radius;
        double shape = d < 1 ? -(1 - d * d) : 0;
        if (d > 0.8 && d < 1.3) shape += 0.5 * std::pow(std::cos((d - 1.05) / 0.25 * std::numbers::pi / 2), 2);
        field.At(r, c) += depth * shape;
      }
    }
  }
  ScaleToUnitDeviation(field.values);
  for (double& v : field.values) v += 0.1 * normal(random);
  ScaleToUnitDeviation(field.values);
  return field;
}

double BandAt(TWave wave, double position, double period, double phase) {
  const double value = std::cos(2 * std::numbers::pi * position / period + phase);
  if (wave == TWave::Sine) return value;
  return value >= 0 ? 1 : -1;
}

void AddBand(TField& field, TWave wave, double period, bool alongRows, double amplitude) {
  std::vector<double> band(alongRows ? field.width : field.height);
  for (std::size_t n = 0; n < band.size(); ++n) band[n] = amplitude * BandAt(wave, static_cast<double>(n), period);
  for (std::int32_t r = 0; r < field.height; ++r) {
    for (std::int32_t c = 0; c < field.width; ++c) field.At(r, c) += band[alongRows ? c : r];
  }
}

std::vector<std::uint16_t> SamplesOf(const TField& field, double level, double scale, int bits) {
  const long most = (1L << bits) - 1;
  std::vector<std::uint16_t> samples(field.values.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<std::uint16_t>(std::clamp(std::lround(level + scale * field.values[i]), 0L, most));
  }
  return samples;
}

TNoiseSpectrum SpectrumOfSamples(const std::vector<std::uint16_t>& samples, std::int32_t width, std::int32_t height,
                                 const TSpectrumSettings& settings) {
  std::optional<TNoiseSpectrum> result;
  TSpectrumObserver observer(settings, result);
  TImageInfo info;
  info.width = width;
  info.height = height;
  observer.Begin(info);
  for (std::int32_t r = 0; r < height; ++r) observer.AddRow(r, samples.data() + std::size_t(r) * width);
  observer.End();
  return *result;
}

}  // namespace mottlex::testing
