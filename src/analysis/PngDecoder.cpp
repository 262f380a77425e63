#include "PngDecoder.h"

#include "ImageRows.h"

namespace mottlex {
namespace {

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

TLoadOutcome CheckPngSize(const TPngDecoder& decoder) {
  const std::uint64_t width = png_get_image_width(decoder.png, decoder.info);
  const std::uint64_t height = png_get_image_height(decoder.png, decoder.info);
  const TLoadOutcome size = CheckStreamedSize(static_cast<std::int64_t>(width), static_cast<std::int64_t>(height));
  if (size != TLoadOutcome::Loaded) return size;
  const int pixelBytes =
      DecodedPixelBytes(png_get_color_type(decoder.png, decoder.info), png_get_bit_depth(decoder.png, decoder.info));
  const bool interlaced = png_get_interlace_type(decoder.png, decoder.info) != PNG_INTERLACE_NONE;
  if (interlaced && width * height * static_cast<std::uint64_t>(pixelBytes) > kMaxInterlacedBytes) {
    return TLoadOutcome::TooManyPixels;
  }
  return TLoadOutcome::Loaded;
}

// Refuses a size we do not measure before libpng reads past the header.
void CheckSizeOnce(TPngDecoder& decoder) {
  if (decoder.sizeChecked || !PngHeaderAccepted(decoder)) return;
  decoder.sizeChecked = true;
  const TLoadOutcome size = CheckPngSize(decoder);
  if (size != TLoadOutcome::Loaded) StopDecoding(decoder, size);
}

// libpng asks for exact byte counts; fewer means the file ended early.
void ReadFromStream(png_structp png, png_bytep data, std::size_t length) {
  TPngDecoder& decoder = DecoderOf(png);
  CheckSizeOnce(decoder);
  if (decoder.input->Read(data, length) != length) StopDecoding(decoder, TLoadOutcome::InputTruncated);
}

TLoadOutcome OutcomeOfError(const TPngDecoder& decoder) {
  return decoder.stop != TLoadOutcome::Loaded ? decoder.stop : TLoadOutcome::CorruptImage;
}

}  // namespace

int DecodedPixelBytes(int colourType, int bitDepth) {
  int channels = 1;
  if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA) channels = 2;
  if (colourType == PNG_COLOR_TYPE_RGB) channels = 3;
  if (colourType == PNG_COLOR_TYPE_RGB_ALPHA) channels = 4;
  return bitDepth == 16 ? 2 * channels : channels;
}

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

bool PngHeaderAccepted(const TPngDecoder& decoder) {
  // libpng fills in the channel count only once the header passed its checks.
  return decoder.png != nullptr && decoder.info != nullptr && png_get_channels(decoder.png, decoder.info) != 0;
}

TLoadOutcome ReadPngHeader(TPngDecoder& decoder) {
  if (setjmp(png_jmpbuf(decoder.png))) return OutcomeOfError(decoder);
  png_read_info(decoder.png, decoder.info);
  CheckSizeOnce(decoder);
  decoder.fileBitDepth = png_get_bit_depth(decoder.png, decoder.info);
  if (decoder.fileBitDepth < 8) png_set_packing(decoder.png);
  if (png_get_interlace_type(decoder.png, decoder.info) != PNG_INTERLACE_NONE) {
    png_set_interlace_handling(decoder.png);
  }
  png_read_update_info(decoder.png, decoder.info);
  return TLoadOutcome::Loaded;
}

TLoadOutcome ReadPngRow(TPngDecoder& decoder, std::uint8_t* row) {
  if (setjmp(png_jmpbuf(decoder.png))) return OutcomeOfError(decoder);
  png_read_row(decoder.png, row, nullptr);
  return TLoadOutcome::Loaded;
}

TLoadOutcome ReadPngImage(TPngDecoder& decoder, std::uint8_t** rows) {
  if (setjmp(png_jmpbuf(decoder.png))) return OutcomeOfError(decoder);
  png_read_image(decoder.png, rows);
  return TLoadOutcome::Loaded;
}

TLoadOutcome ReadPngEnd(TPngDecoder& decoder) {
  if (setjmp(png_jmpbuf(decoder.png))) return OutcomeOfError(decoder);
  png_read_end(decoder.png, nullptr);
  return TLoadOutcome::Loaded;
}

}  // namespace mottlex
