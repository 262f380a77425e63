/*
 * Encodes recipes as PNG files through libpng and edits finished files chunk by chunk. EncodePng
 * lays out rows and palette, then RunEncoder lets libpng write into a byte vector by way of
 * AppendToOutput; an error in libpng jumps back into RunEncoder and ends as an empty result. The
 * chunk functions share one convention: an offset points at the chunk's length field, with type,
 * data and CRC after it.
 */
#include "PngWriter.h"

#include <png.h>
#include <zlib.h>

#include <cstring>

namespace mottlex {
namespace {

using Bytes = std::vector<std::uint8_t>;

// What the libpng calls need, built before them: libpng leaves by longjmp,
// so the frame that calls it holds nothing with a destructor.
struct TEncodeJob {
  // The pointers own nothing: they lead into EncodePng's locals and argument, which must outlive
  // the RunEncoder call.
  const TPngRecipe* recipe;
  png_bytepp rows;
  const png_color* palette;
  Bytes* out;
};

int ColourTypeOf(TPngColour colour) {
  switch (colour) {
    case TPngColour::Gray:
      return PNG_COLOR_TYPE_GRAY;
    case TPngColour::GrayAlpha:
      return PNG_COLOR_TYPE_GRAY_ALPHA;
    case TPngColour::Palette:
      return PNG_COLOR_TYPE_PALETTE;
    case TPngColour::Rgb:
      return PNG_COLOR_TYPE_RGB;
    case TPngColour::Rgba:
      break;
  }
  return PNG_COLOR_TYPE_RGB_ALPHA;
}

void AppendToOutput(png_structp png, png_bytep data, std::size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}
// An error handler of libpng must not return, so this jumps to the setjmp in RunEncoder.
[[noreturn]] void LeaveOnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

void DescribeImage(png_structp png, png_infop info, const TEncodeJob& job) {
  const TPngRecipe& recipe = *job.recipe;
  png_set_IHDR(png, info, static_cast<png_uint_32>(recipe.width), static_cast<png_uint_32>(recipe.height),
               recipe.bitDepth, ColourTypeOf(recipe.colour),
               recipe.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!recipe.palette.empty()) png_set_PLTE(png, info, job.palette, static_cast<int>(recipe.palette.size()));
  if (!recipe.paletteAlpha.empty()) {
    png_set_tRNS(png, info, recipe.paletteAlpha.data(), static_cast<int>(recipe.paletteAlpha.size()), nullptr);
  }
  if (recipe.transparentColour) {
    const auto& key = *recipe.transparentColour;
    // The fields are palette index, red, green, blue and gray. The first key value fills both red
    // and gray, so one recipe field serves gray and colour images.
    png_color_16 colour{0, key[0], key[1], key[2], key[0]};
    png_set_tRNS(png, info, nullptr, 0, &colour);
  }
  if (recipe.pixelsPerUnit) {
    png_set_pHYs(png, info, (*recipe.pixelsPerUnit)[0], (*recipe.pixelsPerUnit)[1],
                 recipe.unitIsMetre ? PNG_RESOLUTION_METER : PNG_RESOLUTION_UNKNOWN);
  }
}

bool RunEncoder(const TEncodeJob& job) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, LeaveOnError, IgnoreWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Comes before the first call that may report an error through LeaveOnError. Zero on the way
  // down, 1 after a jump. `png` and `info` are not changed in between, so they still hold their
  // values for the clean-up.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, job.out, AppendToOutput, FlushNothing);
  DescribeImage(png, info, job);
  png_write_info(png, info);
  png_write_image(png, job.rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// One row in file layout: samples below 8 bits packed from the high bit,
// 16-bit samples big-endian.
Bytes PackRow(const TPngRecipe& recipe, std::int32_t row) {
  const std::size_t values = static_cast<std::size_t>(recipe.width) * ChannelsOf(recipe.colour);
  // The samples must hold height * values entries; nothing here checks it.
  const std::uint16_t* source = recipe.samples.data() + values * static_cast<std::size_t>(row);
  Bytes packed;
  if (recipe.bitDepth == 16) {
    for (std::size_t i = 0; i < values; ++i) {
      packed.push_back(static_cast<std::uint8_t>(source[i] >> 8));
      packed.push_back(static_cast<std::uint8_t>(source[i]));
    }
    return packed;
  }
  const int perByte = 8 / recipe.bitDepth;
  // Rounds up to whole bytes: 5 values of 2 bits, 4 to a byte, take (5 + 3) / 4 = 2. The zeros
  // matter because the loop only ORs bits in.
  packed.assign((values + perByte - 1) / perByte, 0);
  for (std::size_t i = 0; i < values; ++i) {
    // At 2 bits the shifts run 6, 4, 2, 0; at 8 bits the shift is 0. A sample must fit its depth,
    // or its high bits run into the sample before it in the same byte.
    const int shift = 8 - recipe.bitDepth * (static_cast<int>(i % perByte) + 1);
    packed[i / perByte] |= static_cast<std::uint8_t>(source[i] << shift);
  }
  return packed;
}

// Needs four bytes from `at` on; the caller has to make sure of them.
std::uint32_t ReadBig32(const Bytes& file, std::size_t at) {
  return std::uint32_t{file[at]} << 24 | std::uint32_t{file[at + 1]} << 16 | std::uint32_t{file[at + 2]} << 8 |
         file[at + 3];
}

void WriteBig32(Bytes& file, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

constexpr std::size_t kSignatureSize = 8;
constexpr std::size_t kChunkOverhead = 12;  // length, type, CRC

}  // namespace

int ChannelsOf(TPngColour colour) {
  switch (colour) {
    case TPngColour::Gray:
    case TPngColour::Palette:
      return 1;
    case TPngColour::GrayAlpha:
      return 2;
    case TPngColour::Rgb:
      return 3;
    case TPngColour::Rgba:
      break;
  }
  return 4;
}

TPngRecipe GrayPng(std::int32_t width, std::int32_t height, TPngColour colour, int bitDepth,
                   const std::function<std::uint16_t(std::int32_t, std::int32_t)>& value) {
  TPngRecipe recipe;
  recipe.width = width;
  recipe.height = height;
  recipe.colour = colour;
  recipe.bitDepth = bitDepth;
  const int channels = ChannelsOf(colour);
  const bool alpha = colour == TPngColour::GrayAlpha || colour == TPngColour::Rgba;
  // All bits of the depth set: 255 at 8 bits, 65535 at 16.
  const auto opaque = static_cast<std::uint16_t>((1u << bitDepth) - 1);
  for (std::int32_t r = 0; r < height; ++r) {
    for (std::int32_t c = 0; c < width; ++c) {
      for (int k = 0; k < channels; ++k) {
        // `value` is called once per colour channel, not once per pixel, so it should give the
        // same answer each time for the channels to stay equal.
        recipe.samples.push_back(alpha && k == channels - 1 ? opaque : value(r, c));
      }
    }
  }
  if (colour == TPngColour::Palette) {
    // One entry for each index the depth allows, with the index itself as gray: at 2 bits the four
    // entries are 0 to 3, not spread up to 255.
    for (int i = 0; i < (1 << bitDepth); ++i) {
      const auto gray = static_cast<std::uint8_t>(i);
      recipe.palette.push_back({gray, gray, gray});
    }
  }
  return recipe;
}

std::vector<std::uint8_t> EncodePng(const TPngRecipe& recipe) {
  std::vector<Bytes> packedRows;
  std::vector<png_bytep> rows;
  for (std::int32_t r = 0; r < recipe.height; ++r) packedRows.push_back(PackRow(recipe, r));
  // libpng takes an array of row pointers; these lead into packedRows, which must stay unchanged
  // until RunEncoder returns.
  for (Bytes& row : packedRows) rows.push_back(row.data());
  std::vector<png_color> palette;
  for (const auto& entry : recipe.palette) palette.push_back({entry[0], entry[1], entry[2]});
  Bytes out;
  // A failure can come after some bytes were appended, so the partial file is dropped and the
  // caller sees an empty vector.
  if (!RunEncoder({&recipe, rows.data(), palette.data(), &out})) out.clear();
  return out;
}

std::size_t FindPngChunk(const std::vector<std::uint8_t>& file, const char* type) {
  std::size_t at = kSignatureSize;
  while (at + kChunkOverhead <= file.size()) {
    if (std::memcmp(&file[at + 4], type, 4) == 0) return at;
    // The length field counts the data alone: an IHDR of 13 bytes at offset 8 takes 25, and the
    // next chunk starts at 33.
    at += kChunkOverhead + ReadBig32(file, at);
  }
  return std::string::npos;
}

void RestampPngChunk(std::vector<std::uint8_t>& file, std::size_t offset) {
  const std::uint32_t length = ReadBig32(file, offset);
  // The CRC covers the type and the data but not the length field, hence the start at offset + 4
  // and the length + 4. It is stored right behind the data.
  const auto crc = crc32(crc32(0, nullptr, 0), &file[offset + 4], length + 4);
  WriteBig32(file, offset + 8 + length, static_cast<std::uint32_t>(crc));
}

// The chunk must be present, and the four bytes at dataOffset must lie within its data. In IHDR,
// offset 0 is the width and 4 the height. The CRC is renewed last, as it has to cover the new
// value.
void PatchPngChunk(std::vector<std::uint8_t>& file, const char* type, std::size_t dataOffset, std::uint32_t value) {
  const std::size_t chunk = FindPngChunk(file, type);
  WriteBig32(file, chunk + 8 + dataOffset, value);
  RestampPngChunk(file, chunk);
}

std::vector<std::uint8_t> WithoutPngChunk(std::vector<std::uint8_t> file, const char* type) {
  // Removes each chunk of the type, searching from the start again because erasing moves the rest
  // down. `file` is a copy, so the caller's bytes stay. The other chunks need no new CRC, as each
  // covers only its own chunk.
  for (std::size_t at = FindPngChunk(file, type); at != std::string::npos; at = FindPngChunk(file, type)) {
    const auto begin = file.begin() + static_cast<std::ptrdiff_t>(at);
    file.erase(begin, begin + static_cast<std::ptrdiff_t>(kChunkOverhead + ReadBig32(file, at)));
  }
  return file;
}

}  // namespace mottlex
