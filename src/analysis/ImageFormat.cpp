/*
 * Chooses a decoder by comparing a file's first bytes with known signatures, falling back to the
 * bitmap loader when none matches.
 */
#include "ImageFormat.h"

#include <cstring>

namespace mottlex {
namespace {

bool StartsWith(const std::uint8_t* bytes, std::size_t available, const char* signature, std::size_t length) {
  // The length test comes first so that a short file is not compared past its end; memcmp is
  // needed because the TIFF signatures contain zero bytes.
  return available >= length && std::memcmp(bytes, signature, length) == 0;
}

bool IsPnmSpace(std::uint8_t byte) { return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '#'; }

}  // namespace

TImageFormat SniffImageFormat(const std::uint8_t* bytes, std::size_t available) {
  if (StartsWith(bytes, available, "\x89PNG\r\n\x1a\n", 8)) return TImageFormat::Png;
  if (StartsWith(bytes, available, "II*\0", 4) || StartsWith(bytes, available, "MM\0*", 4) ||
      StartsWith(bytes, available, "II+\0", 4) || StartsWith(bytes, available, "MM\0+", 4)) {
    return TImageFormat::Tiff;
  }
  if (StartsWith(bytes, available, "\xFF\xD8\xFF", 3)) return TImageFormat::Jpeg;
  // "P5" and a newline match, while "P55" does not.
  if (available >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6' && IsPnmSpace(bytes[2])) {
    return TImageFormat::Pnm;
  }
  return TImageFormat::Bitmap;
}

}  // namespace mottlex
