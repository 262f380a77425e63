// Fuzz target: the loader on arbitrary PNM files through a file, reading
// every row. Outcomes must be ones a PNM file can have; a declared size must
// be backed by the file's bytes before any row is read; every row must hold
// exactly its width of samples, none above maxval; and the samples of a whole
// binary gray image must be bytes of the file, right after a whitespace byte.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "decode/Decoders.h"
#include "decode/ImageDecoder.h"
#include "FuzzScratch.h"

namespace fz = mottlex::fuzz;
using fz::Require;
using mottlex::TLoadOutcome;

namespace {

constexpr std::uint16_t kGuard = 0xBEEF;

bool IsOpeningOutcome(TLoadOutcome outcome) {
  switch (outcome) {
    case TLoadOutcome::Loaded:
    case TLoadOutcome::CorruptImage:
    case TLoadOutcome::InputTruncated:
    case TLoadOutcome::WidthTooLarge:
    case TLoadOutcome::HeightTooLarge:
    case TLoadOutcome::TooManyPixels:
      return true;
    default:
      return false;
  }
}

bool IsRowOutcome(TLoadOutcome outcome, char form) {
  switch (outcome) {
    case TLoadOutcome::Loaded:
      return true;
    case TLoadOutcome::InputTruncated:  // the file's length was checked, not its tokens
    case TLoadOutcome::CorruptImage:
      return form <= '3';
    case TLoadOutcome::SampleAboveMaxval:
      return form != '1' && form != '4';
    case TLoadOutcome::NotGray:
      return form == '3' || form == '6';
    default:
      return false;
  }
}

bool IsWhitespace(std::uint8_t byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

// The bytes a P5 or P6 file stores for `samples`.
std::vector<std::uint8_t> BinaryBytesOf(const std::vector<std::uint16_t>& samples, std::uint32_t maxValue, char form) {
  std::vector<std::uint8_t> bytes;
  const int repeats = form == '6' ? 3 : 1;
  for (const std::uint16_t sample : samples) {
    for (int i = 0; i < repeats; ++i) {
      if (maxValue > 255) bytes.push_back(static_cast<std::uint8_t>(sample >> 8));
      bytes.push_back(static_cast<std::uint8_t>(sample));
    }
  }
  return bytes;
}

bool FollowsWhitespace(const std::uint8_t* data, std::size_t size, const std::vector<std::uint8_t>& block) {
  const std::uint8_t* end = data + size;
  for (const std::uint8_t* at = std::search(data + 1, end, block.begin(), block.end()); at != end;
       at = std::search(at + 1, end, block.begin(), block.end())) {
    if (IsWhitespace(at[-1])) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fz::EnterScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (mottlex::SniffImageFormat(data, std::min(size, mottlex::kSignatureBytes)) != mottlex::TImageFormat::Pnm) {
    return 0;
  }
  const char form = static_cast<char>(data[1]);
  fz::WriteScratchFile(fz::kInputName, data, size);
  const mottlex::TLoadResult result = mottlex::LoadGrayImage(fz::kInputName, fz::MarkedStore());

  Require(IsOpeningOutcome(result.outcome), "opening ends in an outcome a PNM file can have");
  if (result.outcome != TLoadOutcome::Loaded) {
    Require(result.rows == nullptr, "a refused file has no rows");
    return 0;
  }
  Require(result.sizeRead && result.rows != nullptr, "an opened file has its size and its rows");
  const mottlex::TImageInfo& info = result.rows->Info();
  Require(info.width == result.width && info.height == result.height, "the rows have the header's size");
  Require(info.width >= 0 && info.width <= 65535 && info.height >= 0 && info.height <= 65535, "sides in range");
  // Every form takes at least a bit a pixel.
  Require(static_cast<std::uint64_t>(info.width) * static_cast<std::uint64_t>(info.height) <= 8 * size,
          "a declared size beyond the file's bytes is refused on opening");
  Require(info.maxValue >= 1 && info.maxValue <= 65535, "maxval 1 .. 65535");
  Require((form != '1' && form != '4') || info.maxValue == 1, "bit forms have maxval 1");
  Require(info.bitsPerSample == static_cast<int>(std::bit_width(info.maxValue)), "bits are those maxval needs");
  Require(!info.bottomUp && info.pageCount == 1 && info.pixelsPerMetreX == 0 && info.pixelsPerMetreY == 0,
          "top row first, one image, no resolution");

  const auto width = static_cast<std::size_t>(info.width);
  std::vector<std::uint16_t> row(width + 1);
  std::vector<std::uint16_t> samples;
  for (std::int32_t r = 0; r < info.height; ++r) {
    row[width] = kGuard;
    const TLoadOutcome outcome = result.rows->ReadRow(row.data()).value_or(TLoadOutcome::Loaded);
    Require(IsRowOutcome(outcome, form), "a row ends in an outcome its form can have");
    Require(row[width] == kGuard, "a row writes its width of samples and no more");
    if (outcome != TLoadOutcome::Loaded) return 0;
    Require(std::all_of(row.begin(), row.end() - 1, [&](std::uint16_t s) { return s <= info.maxValue; }),
            "no sample above maxval");
    samples.insert(samples.end(), row.begin(), row.end() - 1);
  }
  if ((form == '5' || form == '6') && !samples.empty()) {
    Require(FollowsWhitespace(data, size, BinaryBytesOf(samples, info.maxValue, form)),
            "binary samples are the file's bytes after the header's whitespace byte");
  }
  return 0;
}
