#include "PngRows.h"

#include <vector>

#include "ByteStream.h"
#include "PngDecoder.h"
#include "PngPixels.h"

namespace mottlex {
namespace {

class TPngRowReader final : public TRowReader {
 public:
  explicit TPngRowReader(std::unique_ptr<InputFile> file) : input_(std::move(file)) {}
  ~TPngRowReader() override { DestroyPngDecoder(decoder_); }
  TPngRowReader(const TPngRowReader&) = delete;
  TPngRowReader& operator=(const TPngRowReader&) = delete;

  // Reads the chunks before the image data; the size is known once the
  // header chunk is accepted, even when a later chunk is refused.
  TLoadOutcome Open();
  bool SizeKnown() const { return PngHeaderAccepted(decoder_); }

  const TImageInfo& Info() const override { return info_; }
  TLoadOutcome ReadRow(std::uint16_t* samples) override;

 private:
  void DescribeImage();
  TLoadOutcome DecodeNextRow(const std::uint8_t*& decoded);
  TLoadOutcome DecodeWholeImage();

  TByteStream input_;
  TPngDecoder decoder_;
  TImageInfo info_;
  TPngPixelForm form_;
  bool interlaced_ = false;
  std::size_t rowBytes_ = 0;
  // One decoded row; for an interlaced image, all of them.
  std::vector<std::uint8_t> decoded_;
  std::int32_t nextRow_ = 0;
};

TLoadOutcome TPngRowReader::Open() {
  if (!CreatePngDecoder(decoder_, input_)) return TLoadOutcome::CorruptImage;  // libpng out of memory
  const TLoadOutcome outcome = ReadPngHeader(decoder_);
  if (SizeKnown()) {
    info_.width = static_cast<std::int32_t>(png_get_image_width(decoder_.png, decoder_.info));
    info_.height = static_cast<std::int32_t>(png_get_image_height(decoder_.png, decoder_.info));
  }
  if (outcome != TLoadOutcome::Loaded) return outcome;
  DescribeImage();
  // The size check bounds both: a row, or an interlaced image of at most 64 MiB.
  decoded_.resize(interlaced_ ? rowBytes_ * static_cast<std::size_t>(info_.height) : rowBytes_);
  return TLoadOutcome::Loaded;
}

void TPngRowReader::DescribeImage() {
  png_structp png = decoder_.png;
  png_infop info = decoder_.info;
  // Palette entries are 8-bit levels whatever the index size.
  const bool palette = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
  const int bitDepth = palette ? 8 : decoder_.fileBitDepth;
  info_.bitsPerSample = bitDepth;
  info_.maxValue = (std::uint32_t{1} << bitDepth) - 1;
  png_uint_32 perUnitX = 0;
  png_uint_32 perUnitY = 0;
  int unit = PNG_RESOLUTION_UNKNOWN;
  if (png_get_pHYs(png, info, &perUnitX, &perUnitY, &unit) != 0 && unit == PNG_RESOLUTION_METER) {
    info_.pixelsPerMetreX = perUnitX;
    info_.pixelsPerMetreY = perUnitY;
  }
  form_ = DescribePngPixels(png, info);
  interlaced_ = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  rowBytes_ = png_get_rowbytes(png, info);
}

TLoadOutcome TPngRowReader::DecodeNextRow(const std::uint8_t*& decoded) {
  if (interlaced_) {
    if (nextRow_ == 0) {
      const TLoadOutcome outcome = DecodeWholeImage();
      if (outcome != TLoadOutcome::Loaded) return outcome;
    }
    decoded = decoded_.data() + rowBytes_ * static_cast<std::size_t>(nextRow_);
    return TLoadOutcome::Loaded;
  }
  decoded = decoded_.data();
  const TLoadOutcome outcome = ReadPngRow(decoder_, decoded_.data());
  // What follows the last row must be whole too: the rest of the image
  // data's checksums and the end chunk.
  if (outcome != TLoadOutcome::Loaded || nextRow_ + 1 < info_.height) return outcome;
  return ReadPngEnd(decoder_);
}

TLoadOutcome TPngRowReader::DecodeWholeImage() {
  std::vector<std::uint8_t*> rows(static_cast<std::size_t>(info_.height));
  for (std::size_t r = 0; r < rows.size(); ++r) rows[r] = decoded_.data() + rowBytes_ * r;
  const TLoadOutcome outcome = ReadPngImage(decoder_, rows.data());
  if (outcome != TLoadOutcome::Loaded) return outcome;
  return ReadPngEnd(decoder_);
}

TLoadOutcome TPngRowReader::ReadRow(std::uint16_t* samples) {
  const std::uint8_t* decoded = nullptr;
  const TLoadOutcome outcome = DecodeNextRow(decoded);
  if (outcome != TLoadOutcome::Loaded) return outcome;
  ++nextRow_;
  return ConvertPngRow(form_, decoded, info_.width, samples);
}

}  // namespace

TLoadResult OpenPngRows(std::unique_ptr<InputFile> file) {
  auto reader = std::make_unique<TPngRowReader>(std::move(file));
  TLoadResult result;
  result.outcome = reader->Open();
  result.sizeRead = reader->SizeKnown();
  result.width = reader->Info().width;
  result.height = reader->Info().height;
  if (result.outcome == TLoadOutcome::Loaded) result.rows = std::move(reader);
  return result;
}

}  // namespace mottlex
