// Fields made in code for the spectrum's peak rule: mottle (blurred noise)
// of any scale, a texture of craters, bands, and the spectra of their
// samples through the spectrum's own observer.
#pragma once

#include <cstdint>
#include <vector>

#include "stats/NoiseSpectrum.h"

namespace mottlex::testing {

// A field of width x height values, top row first.
struct TField {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<double> values;
  double& At(std::int32_t row, std::int32_t column) { return values[std::size_t(row) * width + column]; }
};

// White noise (nearly Gaussian: sums of four uniform variates) blurred by a
// Gaussian of `blur` pixels (its standard deviation; 0 leaves it white),
// scaled to a standard deviation of 1.
TField BlurredNoise(std::int32_t width, std::int32_t height, double blur, unsigned seed);

// Craters of every size (radius 3 to 80 pixels, many more small than
// large) with raised rims, over a faint grain: a texture with nothing
// periodic in it, scaled to a standard deviation of 1.
TField CraterTexture(std::int32_t width, std::int32_t height, unsigned seed);

enum class TWave { Sine, Square };

// A band's value at `position` pixels along its direction: a cosine of
// `period` pixels, or its sign, between -1 and 1.
double BandAt(TWave wave, double position, double period, double phase = 0.3);

// Adds `amplitude` times a band of `period` pixels that changes from
// column to column (`alongRows`: seen in the horizontal spectrum) or from
// row to row (the vertical one).
void AddBand(TField& field, TWave wave, double period, bool alongRows, double amplitude);

// level + scale * field, rounded and held within the samples of `bits`.
std::vector<std::uint16_t> SamplesOf(const TField& field, double level, double scale, int bits);

// The spectra of `samples` (width x height, top row first) as a run
// computes them.
TNoiseSpectrum SpectrumOfSamples(const std::vector<std::uint16_t>& samples, std::int32_t width, std::int32_t height,
                                 const TSpectrumSettings& settings = {});

}  // namespace mottlex::testing
