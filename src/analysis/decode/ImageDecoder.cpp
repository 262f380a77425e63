/*
 * Picks a decoder by a file's leading bytes and refuses what cannot be measured. LoadGrayImage
 * opens the file once, sniffs it and moves the open file on to the chosen decoder, so nothing is
 * opened twice. Only the bitmap path receives `image`. CheckStreamedSize is the size limit the PNG
 * and PNM readers apply once their headers give width and height.
 */
#include "decode/ImageDecoder.h"

#include <cctype>
#include <cstring>

#include "decode/Decoders.h"

namespace mottlex {
namespace {

// The length is passed in because some signatures contain zero bytes, where strlen would stop
// early. It is tested first, so a short file never has unread bytes compared.
bool StartsWith(const std::uint8_t* bytes, std::size_t available, const char* signature, std::size_t length) {
  return available >= length && std::memcmp(bytes, signature, length) == 0;
}

bool IsPnmSpace(std::uint8_t byte) { return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '#'; }

// Named *.bmp in any case: the user meant a bitmap, and hears why it is none.
bool HasBitmapName(const std::string& path) {
  const std::string ending = ".bmp";
  if (path.size() < ending.size()) return false;
  for (std::size_t i = 0; i < ending.size(); ++i) {
    const char c = path[path.size() - ending.size() + i];
    // tolower is undefined for negative values other than EOF, which a plain char above 127 may
    // be.
    if (std::tolower(static_cast<unsigned char>(c)) != ending[i]) return false;
  }
  return true;
}

TLoadResult Refused(TLoadOutcome outcome) {
  TLoadResult result;
  result.outcome = outcome;
  return result;
}

}  // namespace

TImageFormat SniffImageFormat(const std::uint8_t* bytes, std::size_t available) {
  if (StartsWith(bytes, available, "\x89PNG\r\n\x1a\n", 8)) return TImageFormat::Png;
  if (StartsWith(bytes, available, "II*\0", 4) || StartsWith(bytes, available, "MM\0*", 4) ||
      StartsWith(bytes, available, "II+\0", 4) || StartsWith(bytes, available, "MM\0+", 4)) {
    return TImageFormat::Tiff;
  }
  if (StartsWith(bytes, available, "\xFF\xD8\xFF", 3)) return TImageFormat::Jpeg;
  // Two letters alone would match ordinary text, so a separator must follow: "P5\n" is taken,
  // "P50" is not.
  if (available >= 3 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6' && IsPnmSpace(bytes[2])) {
    return TImageFormat::Pnm;
  }
  if (StartsWith(bytes, available, "BM", 2)) return TImageFormat::Bitmap;
  return TImageFormat::Unknown;
}

TLoadFailure CheckStreamedSize(std::int64_t width, std::int64_t height) {
  if (width < 0 || width > kMaxStreamSide) return TLoadOutcome::WidthTooLarge;
  if (height < 0 || height > kMaxStreamSide) return TLoadOutcome::HeightTooLarge;
  // Both sides are bounded by now, which keeps the product small; a zero side passes.
  if (width * height > kMaxPixels) return TLoadOutcome::TooManyPixels;
  return {};
}

TLoadResult LoadGrayImage(const std::string& path, TGrayImage& image) {
  auto file = std::make_unique<TInputFile>(path);
  if (!file->IsOpen()) return {};
  std::uint8_t signature[kSignatureBytes];
  // A file shorter than the signature leaves the rest of the array unset, so `got` must go along
  // with it. ReadAt moves no shared position, and the decoder still starts at byte 0.
  const std::size_t got = file->ReadAt(0, signature, sizeof signature);
  switch (SniffImageFormat(signature, got)) {
    case TImageFormat::Png:
      return OpenPngRows(std::move(file));
    case TImageFormat::Tiff:
      return OpenTiffRows(std::move(file));
    case TImageFormat::Pnm:
      return OpenPnmRows(std::move(file));
    case TImageFormat::Jpeg:
      return Refused(TLoadOutcome::LossyJpeg);
    case TImageFormat::Unknown:
      // With a .bmp name the bitmap loader gets the file anyway, to give its own reason for
      // refusing.
      if (!HasBitmapName(path)) return Refused(TLoadOutcome::NotSupportedImage);
      break;
    case TImageFormat::Bitmap:
      break;
  }
  return LoadGrayBitmap(std::move(file), image);
}

TLoadResult LoadGrayBitmap(const std::string& path, TGrayImage& image) {
  auto file = std::make_unique<TInputFile>(path);
  if (!file->IsOpen()) return {};
  return LoadGrayBitmap(std::move(file), image);
}

}  // namespace mottlex
