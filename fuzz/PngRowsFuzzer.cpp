// Fuzz target: PNG files through the loader's front door, every row read.
// The outcome must be one the PNG reader gives, the size it reports the one
// the header chunk states, and every sample within the stated maximum.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "decode/ImageDecoder.h"
#include "FuzzScratch.h"

namespace fz = mottlex::fuzz;
using fz::Require;
using mottlex::TLoadOutcome;

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Offsets inside a chunk, from its length field.
constexpr std::size_t kChunkType = 4;
constexpr std::size_t kWidthAt = 8;
constexpr std::size_t kHeightAt = 12;
constexpr std::size_t kBitDepthAt = 16;
constexpr std::size_t kColourTypeAt = 17;
constexpr std::size_t kHeaderChunkSize = 25;  // length, type, 13 bytes, CRC
constexpr std::size_t kNoHeader = SIZE_MAX;

// A sample value no reader of fewer than 16 bits may leave in a row.
constexpr std::uint16_t kUnwritten = 0xFFFF;

std::uint32_t Big32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// The first whole header chunk, found by walking the chunk lengths (libpng
// lets ancillary chunks it skips come before it).
std::size_t HeaderChunkOf(const std::uint8_t* data, std::size_t size) {
  std::size_t at = sizeof kSignature;
  while (at + kHeaderChunkSize <= size) {
    if (std::memcmp(data + at + kChunkType, "IHDR", 4) == 0) return at;
    at += 12 + std::uint64_t{Big32(data + at)};
  }
  return kNoHeader;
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

void RequireHeaderSize(const std::uint8_t* header, const mottlex::TLoadResult& result) {
  Require(header != nullptr, "a size is known only from a whole header chunk");
  Require(static_cast<std::uint32_t>(result.width) == Big32(header + kWidthAt) &&
              static_cast<std::uint32_t>(result.height) == Big32(header + kHeightAt),
          "the size is the header chunk's");
}

void RequireInfoOfHeader(const std::uint8_t* header, const mottlex::TLoadResult& result) {
  const mottlex::TImageInfo& info = result.rows->Info();
  Require(info.width == result.width && info.height == result.height, "the reader has the loader's size");
  Require(info.width >= 1 && info.height >= 1 && info.width <= mottlex::kMaxStreamSide &&
              info.height <= mottlex::kMaxStreamSide &&
              std::int64_t{info.width} * info.height <= mottlex::kMaxPixels,
          "an accepted size is within the limits");
  const bool palette = header[kColourTypeAt] == 3;
  Require(info.bitsPerSample == (palette ? 8 : header[kBitDepthAt]), "bits per sample are the file's, 8 for a palette");
  Require(info.maxValue == (std::uint32_t{1} << info.bitsPerSample) - 1, "the maximum follows the bits");
  Require(!info.bottomUp && info.pageCount == 1, "one image, top line first");
}

void ReadEveryRow(const std::uint8_t* header, mottlex::TRowReader& rows) {
  const mottlex::TImageInfo& info = rows.Info();
  const bool grayOnly = header[kColourTypeAt] == 0 || header[kColourTypeAt] == 4;
  std::vector<std::uint16_t> row(static_cast<std::size_t>(info.width));
  for (std::int32_t r = 0; r < info.height; ++r) {
    std::fill(row.begin(), row.end(), kUnwritten);
    const TLoadOutcome outcome = rows.ReadRow(row.data()).value_or(TLoadOutcome::Loaded);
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
  const std::size_t headerAt = HeaderChunkOf(data, size);
  const std::uint8_t* header = headerAt == kNoHeader ? nullptr : data + headerAt;
  if (result.sizeRead) RequireHeaderSize(header, result);
  if (result.outcome != TLoadOutcome::Loaded) {
    Require(result.rows == nullptr, "a refused file has no row reader");
    return 0;
  }
  Require(result.sizeRead && result.rows != nullptr, "an accepted PNG is read row by row, its size known");
  RequireInfoOfHeader(header, result);
  ReadEveryRow(header, *result.rows);
  return 0;
}
