// Fuzz target: the loader on arbitrary Tiff files. Every outcome must be one
// a Tiff can end in, the size must be known whenever the outcome speaks of
// it, and an accepted file must give, row after row, samples within its
// maximum until its last row or the first failure, in whatever orientation
// and sample form.
#include <cstdint>
#include <vector>

#include "decode/Decoders.h"
#include "decode/ImageDecoder.h"
#include "FuzzScratch.h"

namespace fz = mottlex::fuzz;
using fz::Require;
using mottlex::TLoadOutcome;

namespace {

// Transparent is missing here because the fuzzer accepts it only as a row failure. An outcome not
// listed falls to the default, so a new refusal reason for Tiff files must be added here or the
// target reports it.
bool IsOpeningRefusal(TLoadOutcome outcome) {
  switch (outcome) {
    case TLoadOutcome::InputTruncated:
    case TLoadOutcome::CorruptImage:
    case TLoadOutcome::WidthTooLarge:
    case TLoadOutcome::HeightTooLarge:
    case TLoadOutcome::TooManyPixels:
    case TLoadOutcome::UnsupportedSamples:
    case TLoadOutcome::FloatingPointSamples:
    case TLoadOutcome::UnsupportedCompression:
    case TLoadOutcome::TurnedTooLarge:
    case TLoadOutcome::NotGray:
    case TLoadOutcome::LossyJpeg:
      return true;
    default:
      return false;
  }
}

// The first three can also end an opening, since damage or a colour pixel may only show once the
// samples are decoded.
bool IsRowFailure(TLoadOutcome outcome) {
  return outcome == TLoadOutcome::InputTruncated || outcome == TLoadOutcome::CorruptImage ||
         outcome == TLoadOutcome::NotGray || outcome == TLoadOutcome::Transparent;
}

// Needs a non-null `result.rows`, which the caller checks first. The reader is used up by the
// call: rows are taken in order and none is asked for after a failure.
void ReadEveryRow(const mottlex::TLoadResult& result) {
  const mottlex::TImageInfo& info = result.rows->Info();
  Require(info.width == result.width && info.height == result.height, "the reader's size is the header's");
  // For 12 bits the maximum must be (1 << 12) - 1 = 4095.
  Require(info.bitsPerSample >= 1 && info.bitsPerSample <= 16 &&
              info.maxValue == (std::uint32_t{1} << info.bitsPerSample) - 1,
          "1 to 16 bits with their maximum");
  Require(info.pixelsPerMetreX >= 0 && info.pixelsPerMetreY >= 0, "no negative resolution");
  // One cell more than the width, to hold the guard value; it also keeps back() valid for a width
  // of 0.
  std::vector<std::uint16_t> row(static_cast<std::size_t>(info.width) + 1);
  constexpr std::uint16_t kGuard = 0xA5A5;
  for (std::int32_t r = 0; r < info.height; ++r) {
    row.back() = kGuard;
    // ReadRow returns an empty optional for a delivered row, which is mapped to Loaded here.
    const TLoadOutcome outcome = result.rows->ReadRow(row.data()).value_or(TLoadOutcome::Loaded);
    // Checked before the outcome, so a row that fails halfway must respect the width too.
    Require(row.back() == kGuard, "a row writes no more than its width");
    if (outcome != TLoadOutcome::Loaded) {
      Require(IsRowFailure(outcome), "a row fails as truncated, corrupt, not gray or transparent");
      return;
    }
    for (std::int32_t c = 0; c < info.width; ++c) Require(row[c] <= info.maxValue, "sample within maxValue");
  }
}

}  // namespace

// libFuzzer calls this once before the first input, so the scratch folder is entered before any
// input file is written.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fz::EnterScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Other formats have refusals of their own, which IsOpeningRefusal would reject.
  if (mottlex::SniffImageFormat(data, size) != mottlex::TImageFormat::Tiff) return 0;
  fz::WriteScratchFile(fz::kInputName, data, size);

  const mottlex::TLoadResult result = mottlex::LoadGrayImage(fz::kInputName, fz::MarkedStore());

  if (result.outcome == TLoadOutcome::Loaded) {
    Require(result.sizeRead && result.rows != nullptr, "an accepted Tiff is read row by row");
    ReadEveryRow(result);
    return 0;
  }
  Require(IsOpeningRefusal(result.outcome), "a Tiff refusal is one a Tiff can give");
  Require(result.rows == nullptr, "a refused Tiff has no reader");
  // Truncated or corrupt data may end the reading before the size is known, so these two outcomes
  // promise nothing about it.
  const bool speaksOfSize =
      result.outcome != TLoadOutcome::InputTruncated && result.outcome != TLoadOutcome::CorruptImage;
  Require(!speaksOfSize || result.sizeRead, "a refusal after the header knows the size");
  if (result.outcome == TLoadOutcome::WidthTooLarge) Require(result.width > 65535, "too wide only past 65535");
  if (result.outcome == TLoadOutcome::HeightTooLarge) Require(result.height > 65535, "too high only past 65535");
  return 0;
}
