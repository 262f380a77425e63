// Fuzz target: bitmaps through the loader's front door, every row of the
// streamed ones read (RLE8, 24- and 32-bit, 8-bit beyond 2000 pixels a
// side). Each row must be what the plain reference reading of the whole file
// gives, and fail at the same row with the same outcome; no sample above the
// stated maximum, no write past a row, the store untouched.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "decode/ImageDecoder.h"
#include "FuzzScratch.h"
#include "ReferenceBitmapRows.h"

namespace fz = mottlex::fuzz;
using fz::Require;
using mottlex::TLoadOutcome;

namespace {

// Images the reference decodes whole; larger ones are read for their
// outcomes and bounds only, up to a sample budget that keeps each input fast.
constexpr std::int64_t kReferencePixels = std::int64_t{1} << 20;
constexpr std::int64_t kSampleBudget = std::int64_t{1} << 20;
constexpr std::uint16_t kGuard = 0xA5A5;

bool IsRowOutcome(TLoadOutcome outcome) {
  return outcome == TLoadOutcome::Loaded || outcome == TLoadOutcome::CorruptRle ||
         outcome == TLoadOutcome::InputTruncated || outcome == TLoadOutcome::NotEightBit ||
         outcome == TLoadOutcome::CorruptImage || outcome == TLoadOutcome::Transparent;
}

void ReadEveryRow(mottlex::TRowReader& rows, const std::uint8_t* data, std::size_t size,
                  const fz::TReferenceLayout& expected) {
  const mottlex::TImageInfo& info = rows.Info();
  Require(info.width == expected.width && info.height == expected.height, "the reader has the header's size");
  Require(info.maxValue == 255 && info.bitsPerSample == 8, "bitmap samples are 8-bit");
  Require(info.bottomUp == !expected.topDown, "rows come in file order");
  const bool compared = std::int64_t{expected.width} * expected.height <= kReferencePixels;
  const fz::TReferencePixels reference =
      compared ? fz::ReferencePixelsOf(data, size, expected) : fz::TReferencePixels{};
  if (compared) Require(info.paletteIndices == reference.paletteIndices, "palette indices measured exactly when used");

  std::vector<std::uint16_t> samples(static_cast<std::size_t>(info.width) + 8);
  std::int64_t budget = kSampleBudget;
  for (std::int32_t row = 0; row < info.height && budget > 0; ++row, budget -= info.width + 1) {
    std::fill(samples.begin(), samples.end(), kGuard);
    const TLoadOutcome outcome = rows.ReadRow(samples.data()).value_or(TLoadOutcome::Loaded);
    Require(IsRowOutcome(outcome), "a row ends in a legal outcome");
    for (std::size_t c = static_cast<std::size_t>(info.width); c < samples.size(); ++c) {
      Require(samples[c] == kGuard, "nothing is written past the row");
    }
    if (outcome == TLoadOutcome::Loaded) {
      for (std::int32_t c = 0; c < info.width; ++c) Require(samples[c] <= info.maxValue, "samples within maxValue");
    }
    if (compared) {
      Require(row < reference.failedRow ? outcome == TLoadOutcome::Loaded : outcome == reference.outcome,
              "the row fails where the reference reading does, with its outcome");
      if (outcome == TLoadOutcome::Loaded) {
        Require(std::equal(reference.rows[row].begin(), reference.rows[row].end(), samples.begin()),
                "samples are the reference reading's");
      }
    }
    if (outcome != TLoadOutcome::Loaded) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fz::EnterScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Other formats have targets of their own.
  if (size < 2 || data[0] != 'B' || data[1] != 'M') return 0;
  fz::WriteScratchFile(fz::kInputName, data, size);
  fz::RepaintMarkedStore();
  const fz::TReferenceLayout expected = fz::ReferenceLayoutOf(data, size, size);

  const mottlex::TLoadResult result = mottlex::LoadGrayImage(fz::kInputName, fz::MarkedStore());

  Require(result.outcome == expected.outcome, "outcome agrees with the reference reading");
  const bool streamed = expected.outcome == TLoadOutcome::Loaded && expected.streamed;
  Require((result.rows != nullptr) == streamed, "a row reader exactly for streamed images");
  if (!streamed) {
    if (expected.outcome == TLoadOutcome::Loaded) fz::RequireStoredFromFile(data, expected);
    return 0;
  }
  Require(fz::MarkedStoreIsUntouched(expected), "a streamed image leaves the pixel store untouched");
  ReadEveryRow(*result.rows, data, size, expected);
  return 0;
}
