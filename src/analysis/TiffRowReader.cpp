/*
 * Turns decoded rows into 16-bit gray samples. ReadRow has the row source decode either straight
 * into the caller's buffer or into row_, and in the second case widens or reduces what landed
 * there. A failure of the source is passed on unchanged, and an RGB row with a coloured pixel ends
 * in NotGray.
 */
#include "TiffRowReader.h"

#include <cstring>

namespace mottlex {
namespace {

void WidenBytes(const std::uint8_t* bytes, std::int32_t width, std::uint16_t* samples) {
  for (std::int32_t i = 0; i < width; ++i) samples[i] = bytes[i];
}

// Copies the red sample of each pixel; false when any pixel has a green or
// blue sample unlike its red one. No branch per pixel: the differences are
// gathered and looked at once per row.
template <typename TSample>
bool TakeGrayOfRgb(const TSample* rgb, std::int32_t width, std::uint16_t* samples) {
  // XOR gives 0 only for equal samples, so one unlike pair leaves a bit set until the row ends:
  // red 200 and green 201 give 1.
  unsigned differences = 0;
  for (std::int32_t i = 0; i < width; ++i) {
    const TSample red = rgb[3 * i];
    differences |= static_cast<unsigned>(red ^ rgb[3 * i + 1]) | static_cast<unsigned>(red ^ rgb[3 * i + 2]);
    samples[i] = red;
  }
  return differences == 0;
}

}  // namespace

TTiffRowReader::TTiffRowReader(std::unique_ptr<TTiffFile> file, const TImageInfo& info, int samplesPerPixel,
                               std::unique_ptr<TTiffRowSource> source)
    : file_(std::move(file)), info_(info), samplesPerPixel_(samplesPerPixel), source_(std::move(source)) {
  const bool straightToSamples = samplesPerPixel_ == 1 && info_.bitsPerSample == 16;
  if (!straightToSamples) {
    const std::size_t rowBytes = static_cast<std::size_t>(info_.width) * samplesPerPixel_ * (info_.bitsPerSample / 8);
    // Rounds up to whole words: 5 pixels of 8-bit RGB are 15 bytes and get 8 words.
    row_.resize((rowBytes + 1) / 2);
  }
}

TLoadOutcome TTiffRowReader::ReadRow(std::uint16_t* samples) {
  // Tested before the bit depth, since a 16-bit RGB row sent straight to samples would write three
  // values per pixel.
  if (samplesPerPixel_ == 3) return ReadRgbRow(samples);
  if (info_.bitsPerSample == 16) return source_->ReadRow(samples);
  const TLoadOutcome outcome = source_->ReadRow(row_.data());
  if (outcome == TLoadOutcome::Loaded) WidenBytes(RowBytes(), info_.width, samples);
  return outcome;
}

TLoadOutcome TTiffRowReader::ReadRgbRow(std::uint16_t* samples) {
  const TLoadOutcome outcome = source_->ReadRow(row_.data());
  if (outcome != TLoadOutcome::Loaded) return outcome;
  const bool gray = info_.bitsPerSample == 16 ? TakeGrayOfRgb(row_.data(), info_.width, samples)
                                              : TakeGrayOfRgb(RowBytes(), info_.width, samples);
  return gray ? TLoadOutcome::Loaded : TLoadOutcome::NotGray;
}

}  // namespace mottlex
