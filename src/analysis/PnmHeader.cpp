#include "PnmHeader.h"

#include <bit>

namespace mottlex {
namespace {

constexpr std::uint32_t kLargestMaxval = 65535;

int SamplesPerPixel(const TPnmHeader& header) { return header.samples == TPnmSamples::Colour ? 3 : 1; }

// The form the magic number names; false for anything but "P1" .. "P6"
// followed by a separator.
bool ReadMagic(TPnmScanner& scanner, TPnmHeader& header) {
  if (scanner.NextByte() != 'P') return false;
  const int digit = scanner.NextByte();
  if (digit < '1' || digit > '6' || !scanner.ReadSeparator()) return false;
  const int form = digit - '0';
  header.plain = form <= 3;
  const int kind = (form - 1) % 3;
  header.samples = kind == 0 ? TPnmSamples::Bits : kind == 1 ? TPnmSamples::Gray : TPnmSamples::Colour;
  return true;
}

// Every header number must be closed by whitespace or a comment.
bool ReadField(TPnmScanner& scanner, std::uint32_t& value) {
  return scanner.ReadNumber(value) == TPnmToken::Number;
}

TPnmHeader Ending(TPnmHeader header, TLoadOutcome outcome) {
  header.outcome = outcome;
  return header;
}

}  // namespace

TPnmHeader ReadPnmHeader(TPnmScanner& scanner) {
  TPnmHeader header;  // CorruptImage, the outcome of every plain return below
  if (!ReadMagic(scanner, header)) return header;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (!ReadField(scanner, width)) return header;
  const TPnmToken heightToken = scanner.ReadNumber(height);
  if (heightToken != TPnmToken::Number && heightToken != TPnmToken::NumberAtEnd) return header;
  // Numbers are capped at 2^31 - 1, so they fit; a capped one is too large.
  header.width = static_cast<std::int32_t>(width);
  header.height = static_cast<std::int32_t>(height);
  header.sizeRead = true;
  const TLoadOutcome size = CheckStreamedSize(width, height);
  if (size != TLoadOutcome::Loaded) return Ending(header, size);
  if (heightToken != TPnmToken::Number) return header;
  if (header.samples != TPnmSamples::Bits) {
    std::uint32_t maxval = 0;
    if (!ReadField(scanner, maxval) || maxval == 0 || maxval > kLargestMaxval) return header;
    header.maxval = maxval;
  }
  return Ending(header, TLoadOutcome::Loaded);
}

std::uint64_t PnmRowBytes(const TPnmHeader& header) {
  const auto width = static_cast<std::uint64_t>(header.width);
  if (header.samples == TPnmSamples::Bits) return (width + 7) / 8;
  const std::uint64_t bytesPerSample = header.maxval < 256 ? 1 : 2;
  return width * static_cast<std::uint64_t>(SamplesPerPixel(header)) * bytesPerSample;
}

std::uint64_t LeastPnmDataBytes(const TPnmHeader& header) {
  if (!header.plain) return PnmRowBytes(header) * static_cast<std::uint64_t>(header.height);
  const std::uint64_t samples = static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height) *
                                static_cast<std::uint64_t>(SamplesPerPixel(header));
  // Plain bits may stand without separators; plain numbers need one between them.
  if (header.samples == TPnmSamples::Bits || samples == 0) return samples;
  return 2 * samples - 1;
}

TImageInfo PnmImageInfo(const TPnmHeader& header) {
  TImageInfo info;
  info.width = header.width;
  info.height = header.height;
  info.bitsPerSample = std::bit_width(header.maxval);
  info.maxValue = header.maxval;
  return info;
}

}  // namespace mottlex
