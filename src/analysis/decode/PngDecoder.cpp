// PNG through libpng: gray images of 1 to 16 bits, and palette, RGB or alpha
// images whose every pixel is gray and opaque. libpng reports errors by
// longjmp, so each call into it happens in a frame of its own that holds no
// object with a destructor; those frames turn every way out into an outcome.
#include <png.h>

#include <array>
#include <cstdint>
#include <vector>

#include "decode/Decoders.h"

namespace mottlex {
namespace {

// ---- The boundary around libpng ---------------------------------------------

struct TPngDecoder {
  png_structp png = nullptr;
  png_infop info = nullptr;
  TByteStream* input = nullptr;
  // What ended the decoding when our own code stopped it (the file ended,
  // the size is refused); nothing while libpng alone decides.
  TLoadFailure stop;
  bool sizeChecked = false;
  // The file's own bit depth; libpng's info states the decoded one.
  int fileBitDepth = 0;
};

// Chunks we keep are small (palette, transparency, resolution); the rest are
// skipped unread. A larger declared chunk is refused as corrupt.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{64} << 20;

// An interlaced image is decoded whole before its first row is delivered.
constexpr std::uint64_t kMaxInterlacedBytes = std::uint64_t{64} << 20;

// Chunks other than the critical ones that the reader needs (the list format
// libpng expects: 4-letter names, each ending in a zero byte).
constexpr png_byte kChunksRead[] = "tRNS\0pHYs";
constexpr int kChunksReadCount = 2;

TPngDecoder& DecoderOf(png_structp png) { return *static_cast<TPngDecoder*>(png_get_io_ptr(png)); }

[[noreturn]] void LeaveOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// libpng's warnings (ancillary chunk damage it recovers from) are not ours to show.
void IgnoreWarning(png_structp, png_const_charp) {}

[[noreturn]] void StopDecoding(TPngDecoder& decoder, TLoadOutcome outcome) {
  decoder.stop = outcome;
  png_error(decoder.png, "stopped by the reader");
}

// True once libpng has accepted the header: width and height are known.
bool PngHeaderAccepted(const TPngDecoder& decoder) {
  // libpng fills in the channel count only once the header passed its checks.
  return decoder.png != nullptr && decoder.info != nullptr && png_get_channels(decoder.png, decoder.info) != 0;
}

// Bytes a decoded pixel takes after the transformations.
int DecodedPixelBytes(int colourType, int bitDepth) {
  int channels = 1;
  if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA) channels = 2;
  if (colourType == PNG_COLOR_TYPE_RGB) channels = 3;
  if (colourType == PNG_COLOR_TYPE_RGB_ALPHA) channels = 4;
  return bitDepth == 16 ? 2 * channels : channels;
}

TLoadFailure CheckPngSize(const TPngDecoder& decoder) {
  const std::uint64_t width = png_get_image_width(decoder.png, decoder.info);
  const std::uint64_t height = png_get_image_height(decoder.png, decoder.info);
  if (const TLoadFailure size =
          CheckStreamedSize(static_cast<std::int64_t>(width), static_cast<std::int64_t>(height))) {
    return size;
  }
  const int pixelBytes =
      DecodedPixelBytes(png_get_color_type(decoder.png, decoder.info), png_get_bit_depth(decoder.png, decoder.info));
  const bool interlaced = png_get_interlace_type(decoder.png, decoder.info) != PNG_INTERLACE_NONE;
  if (interlaced && width * height * static_cast<std::uint64_t>(pixelBytes) > kMaxInterlacedBytes) {
    return TLoadOutcome::TooManyPixels;
  }
  return {};
}

// Refuses a size we do not measure before libpng reads past the header.
void CheckSizeOnce(TPngDecoder& decoder) {
  if (decoder.sizeChecked || !PngHeaderAccepted(decoder)) return;
  decoder.sizeChecked = true;
  if (const TLoadFailure size = CheckPngSize(decoder)) StopDecoding(decoder, *size);
}

// libpng asks for exact byte counts; fewer means the file ended early.
void ReadFromStream(png_structp png, png_bytep data, std::size_t length) {
  TPngDecoder& decoder = DecoderOf(png);
  CheckSizeOnce(decoder);
  if (decoder.input->Read(data, length) != length) StopDecoding(decoder, TLoadOutcome::InputTruncated);
}

TLoadOutcome OutcomeOfError(const TPngDecoder& decoder) { return decoder.stop.value_or(TLoadOutcome::CorruptImage); }


// Creates libpng's state reading from `input`. False when out of memory.
bool CreatePngDecoder(TPngDecoder& decoder, TByteStream& input) {
  decoder.input = &input;
  decoder.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &decoder, LeaveOnError, IgnoreWarning);
  if (decoder.png == nullptr) return false;
  decoder.info = png_create_info_struct(decoder.png);
  if (decoder.info == nullptr) return false;
  if (setjmp(png_jmpbuf(decoder.png))) return false;
  png_set_read_fn(decoder.png, &decoder, ReadFromStream);
  // Every size a header may state reaches our own check, which names what
  // is too large; libpng's default limits would call it corrupt.
  png_set_user_limits(decoder.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_chunk_malloc_max(decoder.png, kMaxChunkBytes);
  png_set_keep_unknown_chunks(decoder.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_keep_unknown_chunks(decoder.png, PNG_HANDLE_CHUNK_AS_DEFAULT, kChunksRead, kChunksReadCount);
  return true;
}

void DestroyPngDecoder(TPngDecoder& decoder) {
  if (decoder.png != nullptr) {
    png_destroy_read_struct(&decoder.png, decoder.info != nullptr ? &decoder.info : nullptr, nullptr);
  }
  decoder.png = nullptr;
  decoder.info = nullptr;
}

// Reads the chunks up to the image data, refusing a size the tool does not
// measure as soon as the header has been read, then sets the transformations
// (samples below 8 bits one to a byte, raw values; all Adam7 passes for an
// interlaced image).
TLoadFailure ReadPngHeader(TPngDecoder& decoder) {
  if (setjmp(png_jmpbuf(decoder.png))) return OutcomeOfError(decoder);
  png_read_info(decoder.png, decoder.info);
  CheckSizeOnce(decoder);
  decoder.fileBitDepth = png_get_bit_depth(decoder.png, decoder.info);
  if (decoder.fileBitDepth < 8) png_set_packing(decoder.png);
  if (png_get_interlace_type(decoder.png, decoder.info) != PNG_INTERLACE_NONE) {
    png_set_interlace_handling(decoder.png);
  }
  png_read_update_info(decoder.png, decoder.info);
  return {};
}

TLoadFailure ReadPngRow(TPngDecoder& decoder, std::uint8_t* row) {
  if (setjmp(png_jmpbuf(decoder.png))) return OutcomeOfError(decoder);
  png_read_row(decoder.png, row, nullptr);
  return {};
}

TLoadFailure ReadPngImage(TPngDecoder& decoder, std::uint8_t** rows) {
  if (setjmp(png_jmpbuf(decoder.png))) return OutcomeOfError(decoder);
  png_read_image(decoder.png, rows);
  return {};
}

// Reads what follows the image data up to the end chunk.
TLoadFailure ReadPngEnd(TPngDecoder& decoder) {
  if (setjmp(png_jmpbuf(decoder.png))) return OutcomeOfError(decoder);
  png_read_end(decoder.png, nullptr);
  return {};
}


// ---- Decoded pixels to gray samples -----------------------------------------
// A PNG is measured when every pixel is gray (R = G = B, or a palette entry
// that is) and fully opaque; the first pixel that is not ends the run.

struct TPngPixelForm {
  int channels = 1;  // as decoded: palette index or gray, gray + alpha, RGB, RGBA
  bool wide = false;  // 16-bit samples, big-endian as libpng leaves them
  bool alpha = false;  // the last channel is alpha
  bool palette = false;
  // The gray level a tRNS colour makes transparent; -1 when no gray pixel is.
  std::int32_t transparentGray = -1;
  // Per palette index: the gray level, or one of the marks below.
  std::array<std::uint16_t, 256> paletteGray{};
};

constexpr std::uint16_t kPaletteColour = 0x100;
constexpr std::uint16_t kPaletteTransparent = 0x200;
constexpr std::uint16_t kPaletteMissing = 0x400;

template <bool kWide>
std::uint16_t SampleAt(const std::uint8_t* decoded, std::size_t index) {
  if constexpr (kWide) {
    return static_cast<std::uint16_t>(decoded[2 * index] << 8 | decoded[2 * index + 1]);
  } else {
    return decoded[index];
  }
}

// Gray without alpha: the common case, a plain widening copy.
template <bool kWide>
TLoadFailure ConvertGray(const TPngPixelForm& form, const std::uint8_t* decoded, std::int32_t width,
                         std::uint16_t* samples) {
  for (std::int32_t x = 0; x < width; ++x) samples[x] = SampleAt<kWide>(decoded, static_cast<std::size_t>(x));
  if (form.transparentGray >= 0) {
    for (std::int32_t x = 0; x < width; ++x) {
      if (samples[x] == form.transparentGray) return TLoadOutcome::Transparent;
    }
  }
  return {};
}

// Gray + alpha, RGB and RGBA: colour is checked before alpha.
template <bool kWide>
TLoadFailure ConvertChannels(const TPngPixelForm& form, const std::uint8_t* decoded, std::int32_t width,
                             std::uint16_t* samples) {
  const int colourChannels = form.alpha ? form.channels - 1 : form.channels;
  const std::uint16_t opaque = kWide ? 0xFFFF : 0xFF;
  for (std::int32_t x = 0; x < width; ++x) {
    const std::size_t first = static_cast<std::size_t>(x) * form.channels;
    const std::uint16_t gray = SampleAt<kWide>(decoded, first);
    for (int k = 1; k < colourChannels; ++k) {
      if (SampleAt<kWide>(decoded, first + k) != gray) return TLoadOutcome::NotGray;
    }
    if (form.alpha && SampleAt<kWide>(decoded, first + colourChannels) != opaque) return TLoadOutcome::Transparent;
    if (gray == form.transparentGray) return TLoadOutcome::Transparent;
    samples[x] = gray;
  }
  return {};
}

TLoadFailure ConvertPalette(const TPngPixelForm& form, const std::uint8_t* decoded, std::int32_t width,
                            std::uint16_t* samples) {
  for (std::int32_t x = 0; x < width; ++x) {
    const std::uint16_t gray = form.paletteGray[decoded[x]];
    if (gray > 0xFF) {
      if (gray == kPaletteColour) return TLoadOutcome::NotGray;
      if (gray == kPaletteTransparent) return TLoadOutcome::Transparent;
      return TLoadOutcome::CorruptImage;
    }
    samples[x] = gray;
  }
  return {};
}

void DescribePalette(png_structp png, png_infop info, TPngPixelForm& form) {
  form.paletteGray.fill(kPaletteMissing);
  png_colorp entries = nullptr;
  int entryCount = 0;
  png_get_PLTE(png, info, &entries, &entryCount);
  png_bytep alphas = nullptr;
  int alphaCount = 0;
  if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_get_tRNS(png, info, &alphas, &alphaCount, nullptr);
  for (int i = 0; i < entryCount && i < 256; ++i) {
    const png_color& entry = entries[i];
    if (entry.red != entry.green || entry.red != entry.blue) {
      form.paletteGray[i] = kPaletteColour;
    } else if (i < alphaCount && alphas[i] != 0xFF) {
      form.paletteGray[i] = kPaletteTransparent;
    } else {
      form.paletteGray[i] = entry.red;
    }
  }
}

// A tRNS colour matters only when it is gray: no gray pixel has another colour.
std::int32_t TransparentGrayOf(png_structp png, png_infop info, int colourType) {
  png_color_16p colour = nullptr;
  if (png_get_valid(png, info, PNG_INFO_tRNS) == 0 ||
      png_get_tRNS(png, info, nullptr, nullptr, &colour) == 0 || colour == nullptr) {
    return -1;
  }
  if (colourType == PNG_COLOR_TYPE_GRAY) return colour->gray;
  if (colourType == PNG_COLOR_TYPE_RGB && colour->red == colour->green && colour->red == colour->blue) {
    return colour->red;
  }
  return -1;
}

// Reads the form from libpng's header information (after png_read_info).
TPngPixelForm DescribePngPixels(png_structp png, png_infop info) {
  TPngPixelForm form;
  const int colourType = png_get_color_type(png, info);
  form.channels = png_get_channels(png, info);
  form.wide = png_get_bit_depth(png, info) == 16;
  form.alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0;
  form.palette = colourType == PNG_COLOR_TYPE_PALETTE;
  if (form.palette) {
    DescribePalette(png, info, form);
  } else {
    form.transparentGray = TransparentGrayOf(png, info, colourType);
  }
  return form;
}

// Converts one decoded row of `width` pixels: nothing, or NotGray,
// Transparent, or CorruptImage for an index past the palette.
TLoadFailure ConvertPngRow(const TPngPixelForm& form, const std::uint8_t* decoded, std::int32_t width,
                           std::uint16_t* samples) {
  if (form.palette) return ConvertPalette(form, decoded, width, samples);
  if (form.channels == 1) {
    return form.wide ? ConvertGray<true>(form, decoded, width, samples)
                     : ConvertGray<false>(form, decoded, width, samples);
  }
  return form.wide ? ConvertChannels<true>(form, decoded, width, samples)
                   : ConvertChannels<false>(form, decoded, width, samples);
}

// ---- The row reader ---------------------------------------------------------

class TPngRowReader final : public TRowReader {
 public:
  explicit TPngRowReader(std::unique_ptr<TInputFile> file) : input_(std::move(file)) {}
  ~TPngRowReader() override { DestroyPngDecoder(decoder_); }
  TPngRowReader(const TPngRowReader&) = delete;
  TPngRowReader& operator=(const TPngRowReader&) = delete;

  // Reads the chunks before the image data; the size is known once the
  // header chunk is accepted, even when a later chunk is refused.
  TLoadFailure Open();
  bool SizeKnown() const { return PngHeaderAccepted(decoder_); }

  const TImageInfo& Info() const override { return info_; }
  TLoadFailure ReadRow(std::uint16_t* samples) override;

 private:
  void DescribeImage();
  TLoadFailure DecodeNextRow(const std::uint8_t*& decoded);
  TLoadFailure DecodeWholeImage();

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

TLoadFailure TPngRowReader::Open() {
  if (!CreatePngDecoder(decoder_, input_)) return TLoadOutcome::CorruptImage;  // libpng out of memory
  const TLoadFailure failure = ReadPngHeader(decoder_);
  if (SizeKnown()) {
    info_.width = static_cast<std::int32_t>(png_get_image_width(decoder_.png, decoder_.info));
    info_.height = static_cast<std::int32_t>(png_get_image_height(decoder_.png, decoder_.info));
  }
  if (failure) return failure;
  DescribeImage();
  // The size check bounds both: a row, or an interlaced image of at most 64 MiB.
  decoded_.resize(interlaced_ ? rowBytes_ * static_cast<std::size_t>(info_.height) : rowBytes_);
  return {};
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

TLoadFailure TPngRowReader::DecodeNextRow(const std::uint8_t*& decoded) {
  if (interlaced_) {
    if (nextRow_ == 0) {
      if (const TLoadFailure failure = DecodeWholeImage()) return failure;
    }
    decoded = decoded_.data() + rowBytes_ * static_cast<std::size_t>(nextRow_);
    return {};
  }
  decoded = decoded_.data();
  const TLoadFailure failure = ReadPngRow(decoder_, decoded_.data());
  // What follows the last row must be whole too: the rest of the image
  // data's checksums and the end chunk.
  if (failure || nextRow_ + 1 < info_.height) return failure;
  return ReadPngEnd(decoder_);
}

TLoadFailure TPngRowReader::DecodeWholeImage() {
  std::vector<std::uint8_t*> rows(static_cast<std::size_t>(info_.height));
  for (std::size_t r = 0; r < rows.size(); ++r) rows[r] = decoded_.data() + rowBytes_ * r;
  if (const TLoadFailure failure = ReadPngImage(decoder_, rows.data())) return failure;
  return ReadPngEnd(decoder_);
}

TLoadFailure TPngRowReader::ReadRow(std::uint16_t* samples) {
  const std::uint8_t* decoded = nullptr;
  if (const TLoadFailure failure = DecodeNextRow(decoded)) return failure;
  ++nextRow_;
  return ConvertPngRow(form_, decoded, info_.width, samples);
}

}  // namespace

TLoadResult OpenPngRows(std::unique_ptr<TInputFile> file) {
  auto reader = std::make_unique<TPngRowReader>(std::move(file));
  TLoadResult result;
  result.outcome = reader->Open().value_or(TLoadOutcome::Loaded);
  result.sizeRead = reader->SizeKnown();
  result.width = reader->Info().width;
  result.height = reader->Info().height;
  if (result.outcome == TLoadOutcome::Loaded) {
    result.info = reader->Info();
    result.rows = std::move(reader);
  }
  return result;
}

std::string PngLibraryVersion() { return png_get_libpng_ver(nullptr); }

}  // namespace mottlex
