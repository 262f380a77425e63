// Fuzz target: PNG files through the loader's front door, every row read.
// The outcome must be one the PNG reader gives, the size it reports the one
// the header chunk states, and every sample within the stated maximum.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzScratch.h"
#include "ImageLoader.h"

namespace fz = mottlex::fuzz;
using fz::Require;
using mottlex::TLoadOutcome;

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// The header chunk's fields, when it is the first chunk as it must be.
constexpr std::size_t kHeaderType = 12;
constexpr std::size_t kWidthAt = 16;
constexpr std::size_t kHeightAt = 20;
constexpr std::size_t kBitDepthAt = 24;
constexpr std::size_t kColourTypeAt = 25;
constexpr std::size_t kHeaderEnd = 33;

// A sample value no reader of fewer than 16 bits may leave in a row.
constexpr std::uint16_t kUnwritten = 0xFFFF;

std::uint32_t Big32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

bool IsOpenOutcome(TLoadOutcome outcome) {
  return outcome == TLoadOutcome::Loaded || outcome == TLoadOutcome::InputTruncated ||
         outcome == TLoadOutcome::CorruptImage || outcome == TLoadOutcome::WidthTooLarge ||
         outcome == TLoadOutcome::HeightTooLarge || outcome == TLoadOutcome::TooManyPixels;
}

bool IsRowOutcome(TLoadOutcome outcome) {
  return outcome == TLoadOutcome::InputTruncated || outcome == TLoadOutcome::CorruptImage ||
         outcome == TLoadOutcome::NotGray || outcome == TLoadOutcome::Transparent;
}

void RequireHeaderSize(const std::uint8_t* data, std::size_t size, const mottlex::TLoadResult& result) {
  Require(size >= kHeaderEnd && std::memcmp(data + kHeaderType, "IHDR", 4) == 0,
          "a size is known only from a whole header chunk");
  Require(static_cast<std::uint32_t>(result.width) == Big32(data + kWidthAt) &&
              static_cast<std::uint32_t>(result.height) == Big32(data + kHeightAt),
          "the size is the header chunk's");
}

void RequireInfoOfHeader(const std::uint8_t* data, const mottlex::TLoadResult& result) {
  const mottlex::TImageInfo& info = result.rows->Info();
  Require(info.width == result.width && info.height == result.height, "the reader has the loader's size");
  Require(info.width >= 1 && info.height >= 1 && info.width <= mottlex::kMaxStreamSide &&
              info.height <= mottlex::kMaxStreamSide &&
              std::int64_t{info.width} * info.height <= mottlex::kMaxPixels,
          "an accepted size is within the limits");
  const bool palette = data[kColourTypeAt] == 3;
  Require(info.bitsPerSample == (palette ? 8 : data[kBitDepthAt]), "bits per sample are the file's, 8 for a palette");
  Require(info.maxValue == (std::uint32_t{1} << info.bitsPerSample) - 1, "the maximum follows the bits");
  Require(!info.bottomUp && !info.morePages, "one image, top line first");
}

void ReadEveryRow(const std::uint8_t* data, mottlex::TRowReader& rows) {
  const mottlex::TImageInfo& info = rows.Info();
  const bool grayOnly = data[kColourTypeAt] == 0 || data[kColourTypeAt] == 4;
  std::vector<std::uint16_t> row(static_cast<std::size_t>(info.width));
  for (std::int32_t r = 0; r < info.height; ++r) {
    std::fill(row.begin(), row.end(), kUnwritten);
    const TLoadOutcome outcome = rows.ReadRow(row.data());
    if (outcome != TLoadOutcome::Loaded) {
      Require(IsRowOutcome(outcome), "a row fails with a PNG reader's outcome");
      Require(!(grayOnly && outcome == TLoadOutcome::NotGray), "a gray colour type has no colour pixel");
      return;
    }
    for (const std::uint16_t sample : row) Require(sample <= info.maxValue, "every sample within the maximum");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fz::EnterScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Other bytes go to other decoders, which their own targets cover.
  if (size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0) return 0;
  fz::WriteScratchFile(fz::kInputName, data, size);

  const mottlex::TLoadResult result = mottlex::LoadGrayImage(fz::kInputName, fz::MarkedStore());

  Require(IsOpenOutcome(result.outcome), "the PNG reader opens with one of its own outcomes");
  if (result.sizeRead) RequireHeaderSize(data, size, result);
  if (result.outcome != TLoadOutcome::Loaded) {
    Require(result.rows == nullptr, "a refused file has no row reader");
    return 0;
  }
  Require(result.sizeRead && result.rows != nullptr, "an accepted PNG is read row by row, its size known");
  RequireInfoOfHeader(data, result);
  ReadEveryRow(data, *result.rows);
  return 0;
}
