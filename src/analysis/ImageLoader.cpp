/*
 * Opens an image once, reads its signature and hands the open file on to the matching decoder,
 * which becomes its owner; JPEG is refused here without decoding. The size limits for streamed
 * images are also checked here.
 */
#include "ImageLoader.h"

#include "BitmapLoader.h"
#include "ImageFormat.h"
#include "InputFile.h"
#include "PngRows.h"
#include "PnmRows.h"
#include "TiffRows.h"

namespace mottlex {

TLoadResult LoadGrayImage(const std::string& path, TGrayImage& image) {
  auto file = std::make_unique<InputFile>(path);
  // The default outcome is InputNotOpened.
  if (!file->IsOpen()) return {};
  std::uint8_t signature[kSignatureBytes];
  const std::size_t got = file->ReadAt(0, signature, sizeof signature);
  switch (SniffImageFormat(signature, got)) {
    case TImageFormat::Png:
      return OpenPngRows(std::move(file));
    case TImageFormat::Tiff:
      return OpenTiffRows(std::move(file));
    case TImageFormat::Pnm:
      return OpenPnmRows(std::move(file));
    case TImageFormat::Jpeg: {
      TLoadResult result;
      result.outcome = TLoadOutcome::LossyJpeg;
      return result;
    }
    case TImageFormat::Bitmap:
      break;
  }
  return LoadGrayBitmap(std::move(file), image);
}

TLoadOutcome CheckStreamedSize(std::int64_t width, std::int64_t height) {
  if (width < 0 || width > kMaxStreamSide) return TLoadOutcome::WidthTooLarge;
  if (height < 0 || height > kMaxStreamSide) return TLoadOutcome::HeightTooLarge;
  // Both sides are bounded by now, so the 64-bit product cannot overflow; 65535 x 65535 would
  // already exceed 32 bits.
  if (width * height > kMaxPixels) return TLoadOutcome::TooManyPixels;
  return TLoadOutcome::Loaded;
}

}  // namespace mottlex
