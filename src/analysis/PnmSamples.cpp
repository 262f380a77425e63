/*
 * Converts rows of packed bits or of one- or two-byte samples to 16-bit samples. The gray and
 * colour converters choose a loop by sample width and run it over the whole row without stopping
 * at a bad sample; they return the highest value, and for colour whether the row is gray, so one
 * test per row is enough. FirstColourFault goes over the same bytes pixel by pixel and names the
 * first fault. The output needs room for one sample per pixel.
 */
#include "PnmSamples.h"

#include <algorithm>

#include "VectorClones.h"

namespace mottlex {
namespace {

std::uint16_t SampleAt(const std::uint8_t* bytes, std::size_t index, int bytesPerSample) {
  if (bytesPerSample == 1) return bytes[index];
  // Big-endian pair: bytes 0x01 0x02 give 1 * 256 + 2 = 258. The index counts samples, not bytes.
  return static_cast<std::uint16_t>(bytes[2 * index] << 8 | bytes[2 * index + 1]);
}

MOTTLEX_VECTOR_CLONES
std::uint16_t WidenBytes(const std::uint8_t* bytes, std::size_t count, std::uint16_t* samples) {
  std::uint8_t highest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    samples[i] = bytes[i];
    highest = std::max(highest, bytes[i]);
  }
  return highest;
}

MOTTLEX_VECTOR_CLONES
std::uint16_t JoinBigEndian(const std::uint8_t* bytes, std::size_t count, std::uint16_t* samples) {
  std::uint16_t highest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const auto sample = static_cast<std::uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    samples[i] = sample;
    highest = std::max(highest, sample);
  }
  return highest;
}

// Each pixel's bits of difference between its channels, ORed together: zero
// exactly when every pixel is gray.
template <int kBytesPerSample>
TColourRowCheck CollapseChannels(const std::uint8_t* bytes, std::size_t pixels, std::uint16_t* samples) {
  std::uint16_t highest = 0;
  unsigned difference = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint16_t red = SampleAt(bytes, 3 * i, kBytesPerSample);
    const std::uint16_t green = SampleAt(bytes, 3 * i + 1, kBytesPerSample);
    const std::uint16_t blue = SampleAt(bytes, 3 * i + 2, kBytesPerSample);
    // XOR leaves the bits in which two channels differ: red 5, green 5, blue 4 give 0 | 1 = 1, and
    // the OR keeps that bit for the rest of the row. The highest red speaks for all channels only
    // if the row proves gray.
    difference |= static_cast<unsigned>(red ^ green) | static_cast<unsigned>(red ^ blue);
    samples[i] = red;
    highest = std::max(highest, red);
  }
  return {difference == 0, highest};
}

MOTTLEX_VECTOR_CLONES
TColourRowCheck CollapseByteChannels(const std::uint8_t* bytes, std::size_t pixels, std::uint16_t* samples) {
  return CollapseChannels<1>(bytes, pixels, samples);
}

MOTTLEX_VECTOR_CLONES
TColourRowCheck CollapseWordChannels(const std::uint8_t* bytes, std::size_t pixels, std::uint16_t* samples) {
  return CollapseChannels<2>(bytes, pixels, samples);
}

}  // namespace

std::uint16_t ConvertGrayRow(const std::uint8_t* bytes, std::size_t count, int bytesPerSample,
                             std::uint16_t* samples) {
  return bytesPerSample == 1 ? WidenBytes(bytes, count, samples) : JoinBigEndian(bytes, count, samples);
}

TColourRowCheck ConvertColourRow(const std::uint8_t* bytes, std::size_t pixels, int bytesPerSample,
                                 std::uint16_t* samples) {
  return bytesPerSample == 1 ? CollapseByteChannels(bytes, pixels, samples)
                             : CollapseWordChannels(bytes, pixels, samples);
}

// Within a pixel, colour is tested before maxval, but pixel order comes first: a gray pixel above
// maxval ahead of a colour pixel gives SampleAboveMaxval.
TLoadOutcome FirstColourFault(const std::uint8_t* bytes, std::size_t pixels, int bytesPerSample,
                              std::uint32_t maxval) {
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint16_t red = SampleAt(bytes, 3 * i, bytesPerSample);
    if (SampleAt(bytes, 3 * i + 1, bytesPerSample) != red || SampleAt(bytes, 3 * i + 2, bytesPerSample) != red) {
      return TLoadOutcome::NotGray;
    }
    if (red > maxval) return TLoadOutcome::SampleAboveMaxval;
  }
  return TLoadOutcome::Loaded;
}

void UnpackBitRow(const std::uint8_t* bytes, std::size_t count, std::uint16_t* samples) {
  // Pixel 10 is in byte 1 at shift 7 - 2 = 5, the third bit from the top.
  for (std::size_t i = 0; i < count; ++i) samples[i] = (bytes[i / 8] >> (7 - i % 8)) & 1;
}

}  // namespace mottlex
