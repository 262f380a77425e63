/*
 * Encodes recipes as TIFF files by letting libtiff write into a growing byte buffer, and edits the
 * first directory of a finished file. EncodeTiff() opens the buffer through the client callbacks;
 * for each page WritePage() then sets the fields and writes strips or tiles, whose rows
 * PackSamples() turns from plain numbers into stored samples. The fields must come before the
 * data, because libtiff lays out and encodes the data by them. A write that fails makes the whole
 * result empty. WithTiffTag() works on the raw bytes, without libtiff.
 */
#include "TiffWriter.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace mottlex {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The growing file libtiff writes into.
struct TMemoryFile {
  Bytes bytes;
  // May lie past the end after a seek: a read there gets nothing, a write fills the gap with
  // zeros.
  std::uint64_t position = 0;
};

TMemoryFile& FileOf(thandle_t handle) { return *static_cast<TMemoryFile*>(handle); }

tmsize_t ReadMemory(thandle_t handle, void* buffer, tmsize_t count) {
  TMemoryFile& file = FileOf(handle);
  if (count <= 0 || file.position >= file.bytes.size()) return 0;
  const std::size_t got = std::min<std::size_t>(static_cast<std::size_t>(count), file.bytes.size() - file.position);
  std::memcpy(buffer, file.bytes.data() + file.position, got);
  file.position += got;
  return static_cast<tmsize_t>(got);
}

tmsize_t WriteMemory(thandle_t handle, void* buffer, tmsize_t count) {
  TMemoryFile& file = FileOf(handle);
  if (count <= 0) return 0;
  const std::size_t end = file.position + static_cast<std::size_t>(count);
  if (file.bytes.size() < end) file.bytes.resize(end);
  std::memcpy(file.bytes.data() + file.position, buffer, static_cast<std::size_t>(count));
  file.position = end;
  return count;
}

toff_t SeekMemory(thandle_t handle, toff_t offset, int whence) {
  TMemoryFile& file = FileOf(handle);
  if (whence == SEEK_SET) file.position = offset;
  if (whence == SEEK_CUR) file.position += offset;
  // Offsets are unsigned, so a backward seek arrives wrapped and the addition wraps it back: size
  // 10 plus 2^64 - 4 is 6.
  if (whence == SEEK_END) file.position = file.bytes.size() + offset;
  return file.position;
}

// The buffer belongs to EncodeTiff(), which still reads it after the close, so nothing is released
// here.
int CloseMemory(thandle_t) { return 0; }
toff_t SizeOfMemory(thandle_t handle) { return FileOf(handle).bytes.size(); }
// 0 says that the file cannot be mapped, so libtiff uses the read callback instead.
int MapNothing(thandle_t, void**, toff_t*) { return 0; }
void UnmapNothing(thandle_t, void*, toff_t) {}
// 1 marks the message as handled, which keeps libtiff from passing it on to its global handlers.
int DropMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// `count` samples from `from`, packed as the recipe's sample format: whole
// bytes in this machine's order for 8, 16 and 32 bits (libtiff swaps them
// for a big-endian file), otherwise bit-packed with the first sample in the
// highest bits.
Bytes PackSamples(const TTiffRecipe& recipe, const std::uint32_t* from, std::size_t count, std::size_t stride) {
  // A stride of samplesPerPixel picks one channel out of interleaved samples; a stride of 1 takes
  // them all.
  Bytes packed;
  const unsigned bits = recipe.bitsPerSample;
  if (bits == 8 || bits == 16 || bits == 32) {
    packed.resize(count * bits / 8);
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t value = from[i * stride];
      std::uint8_t* to = packed.data() + i * bits / 8;
      if (bits == 8) *to = static_cast<std::uint8_t>(value);
      if (bits == 16) {
        const auto word = static_cast<std::uint16_t>(value);
        std::memcpy(to, &word, 2);
      }
      // The number is converted, its bits are not reinterpreted: sample 5 is stored as 5.0f.
      if (bits == 32 && recipe.sampleFormat == SAMPLEFORMAT_IEEEFP) {
        const auto real = static_cast<float>(value);
        std::memcpy(to, &real, 4);
      } else if (bits == 32) {
        std::memcpy(to, &value, 4);
      }
    }
    return packed;
  }
  // Rounded up to whole bytes, since each row starts on a new byte; bits left over stay 0. Three
  // 12-bit samples take 5 bytes: 0xABC, 0xDEF, 0x123 give AB CD EF 12 30.
  packed.assign((count * bits + 7) / 8, 0);
  for (std::size_t i = 0; i < count; ++i) {
    for (unsigned b = 0; b < bits; ++b) {
      const std::size_t at = i * bits + b;
      if ((from[i * stride] >> (bits - 1 - b)) & 1U) packed[at / 8] |= static_cast<std::uint8_t>(0x80U >> (at % 8));
    }
  }
  return packed;
}

void SetFields(TIFF* tif, const TTiffRecipe& recipe) {
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, recipe.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, recipe.height);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, recipe.samplesPerPixel);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, recipe.bitsPerSample);
  TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, recipe.sampleFormat);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, recipe.photometric);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, recipe.planarConfig);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, recipe.compression);
  // The predictor tag belongs to the codec, so libtiff knows it only once the compression is set.
  if (recipe.predictor != PREDICTOR_NONE) TIFFSetField(tif, TIFFTAG_PREDICTOR, recipe.predictor);
  // Lossy WebP would change the samples a test compares.
  if (recipe.compression == COMPRESSION_WEBP) TIFFSetField(tif, TIFFTAG_WEBP_LOSSLESS, 1);
  if (recipe.extraSamples > 0) {
    // Prefilled, so that a short list of kinds leaves the rest unspecified: two extra samples with
    // the list {1} give {1, 0}.
    std::vector<std::uint16_t> kinds(recipe.extraSamples, EXTRASAMPLE_UNSPECIFIED);
    std::copy_n(recipe.extraSampleKinds.begin(), std::min(kinds.size(), recipe.extraSampleKinds.size()), kinds.begin());
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, recipe.extraSamples, kinds.data());
  }
  if (recipe.orientation != 0) TIFFSetField(tif, TIFFTAG_ORIENTATION, recipe.orientation);
  if (recipe.photometric == PHOTOMETRIC_PALETTE) {
    // libtiff copies 2^bits values from each of the three arrays, so they need that length even
    // when colorMap is shorter.
    const std::size_t entries = std::size_t{1} << recipe.bitsPerSample;
    std::vector<std::uint16_t> map[3];
    for (int channel = 0; channel < 3; ++channel) {
      map[channel].resize(entries);
      for (std::size_t i = 0; i < entries; ++i) {
        // Entries beyond colorMap follow the ramp: 2 bits give 0, 21845, 43690, 65535. The lower
        // bound of 1 avoids dividing by zero when there is a single entry.
        map[channel][i] = i < recipe.colorMap.size() ? recipe.colorMap[i][channel]
                                                     : static_cast<std::uint16_t>(i * 65535 / std::max<std::size_t>(entries - 1, 1));
      }
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
  }
  if (recipe.resolutionUnit != 0) {
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, recipe.xResolution);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, recipe.yResolution);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, recipe.resolutionUnit);
  }
  if (recipe.tileWidth != 0 && recipe.tileLength != 0) {
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, recipe.tileWidth);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, recipe.tileLength);
  } else {
    // The default is derived from the size of a row, so width, samples per pixel and bits must be
    // set by now.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP,
                 recipe.rowsPerStrip != 0 ? recipe.rowsPerStrip : TIFFDefaultStripSize(tif, 0));
  }
}

// The height field keeps the full height whatever this returns: writtenRows shortens the data, not
// the declared image.
std::uint32_t RowsToWrite(const TTiffRecipe& recipe) {
  if (recipe.writtenRows < 0) return recipe.height;
  return static_cast<std::uint32_t>(std::min<std::int64_t>(recipe.writtenRows, recipe.height));
}

bool WriteStrips(TIFF* tif, const TTiffRecipe& recipe) {
  const std::size_t rowSamples = std::size_t{recipe.width} * recipe.samplesPerPixel;
  const bool separate = recipe.planarConfig == PLANARCONFIG_SEPARATE;
  const int planes = separate ? recipe.samplesPerPixel : 1;
  for (int plane = 0; plane < planes; ++plane) {
    for (std::uint32_t row = 0; row < RowsToWrite(recipe); ++row) {
      // In a separate plane this is the row's first sample of that channel: for RGB of width 4,
      // row 2 of plane 1 starts at 2 * 12 + 1 = 25 and goes on with 28, 31, 34.
      const std::uint32_t* first = recipe.samples.data() + row * rowSamples + plane;
      Bytes packed = separate ? PackSamples(recipe, first, recipe.width, recipe.samplesPerPixel)
                              : PackSamples(recipe, first, rowSamples, 1);
      if (TIFFWriteScanline(tif, packed.data(), row, static_cast<std::uint16_t>(plane)) < 0) return false;
    }
  }
  return true;
}

// Tiles reaching past the image are padded with 0xEE, which a reader must
// never hand out as a sample.
bool WriteTiles(TIFF* tif, const TTiffRecipe& recipe) {
  const bool separate = recipe.planarConfig == PLANARCONFIG_SEPARATE;
  const int planes = separate ? recipe.samplesPerPixel : 1;
  const std::size_t planeSamples = separate ? 1 : recipe.samplesPerPixel;  // per pixel, in one plane
  const std::size_t tileRowBytes = (std::size_t{recipe.tileWidth} * planeSamples * recipe.bitsPerSample + 7) / 8;
  const std::size_t rowSamples = std::size_t{recipe.width} * recipe.samplesPerPixel;
  Bytes tile(tileRowBytes * recipe.tileLength);
  for (int plane = 0; plane < planes; ++plane) {
    // Only whole tiles are written: for 20 rows and tiles 16 long, those at y = 0 and y = 16 go
    // out, filled as far down as the image reaches.
    for (std::uint32_t y = 0; y < RowsToWrite(recipe); y += recipe.tileLength) {
      for (std::uint32_t x = 0; x < recipe.width; x += recipe.tileWidth) {
        // Refilled for each tile: an edge tile would otherwise carry samples of the one before,
        // and libtiff may swap bytes in the buffer it is given.
        std::fill(tile.begin(), tile.end(), 0xEE);
        for (std::uint32_t r = 0; r < recipe.tileLength && y + r < recipe.height; ++r) {
          const std::uint32_t columns = std::min(recipe.tileWidth, recipe.width - x);
          const std::uint32_t* first = recipe.samples.data() + (y + r) * rowSamples + x * recipe.samplesPerPixel + plane;
          const Bytes packed = separate ? PackSamples(recipe, first, columns, recipe.samplesPerPixel)
                                        : PackSamples(recipe, first, std::size_t{columns} * planeSamples, 1);
          // Rows are spaced by tileRowBytes, not by the packed size, so a row cut short at the
          // right edge is followed by padding.
          std::copy(packed.begin(), packed.end(), tile.begin() + r * tileRowBytes);
        }
        if (TIFFWriteTile(tif, tile.data(), x, y, 0, static_cast<std::uint16_t>(plane)) < 0) return false;
      }
    }
  }
  return true;
}

bool WritePage(TIFF* tif, const TTiffRecipe& recipe) {
  SetFields(tif, recipe);
  const bool tiled = recipe.tileWidth != 0 && recipe.tileLength != 0;
  return tiled ? WriteTiles(tif, recipe) : WriteStrips(tif, recipe);
}

// One xorshift step. The state carries the sequence from call to call and must not be 0, which
// would stay 0.
std::uint32_t NextNoise(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

}  // namespace

TTiffRecipe NoisyGrayTiff(std::uint32_t width, std::uint32_t height, std::uint16_t bits, std::uint32_t seed) {
  TTiffRecipe recipe;
  recipe.width = width;
  recipe.height = height;
  recipe.bitsPerSample = bits;
  recipe.samples.resize(std::size_t{width} * height);
  // Shifting a 32-bit value by 32 is undefined, hence the case of its own; 12 bits give 0xFFF.
  const std::uint32_t mask = bits >= 32 ? 0xFFFFFFFFU : (1U << bits) - 1;
  // The + 1 gives seed 0 a nonzero state to start from.
  std::uint32_t state = seed * 2654435761U + 1;
  for (std::uint32_t& sample : recipe.samples) sample = NextNoise(state) & mask;
  return recipe;
}

TTiffRecipe GrayRgbTiff(std::uint32_t width, std::uint32_t height, std::uint16_t bits, std::uint32_t seed) {
  TTiffRecipe recipe = NoisyGrayTiff(width, height, bits, seed);
  // Built apart, since inserting into samples while looping over it would invalidate the loop.
  std::vector<std::uint32_t> rgb;
  rgb.reserve(recipe.samples.size() * 3);
  for (const std::uint32_t gray : recipe.samples) rgb.insert(rgb.end(), {gray, gray, gray});
  recipe.samples = std::move(rgb);
  recipe.samplesPerPixel = 3;
  recipe.photometric = PHOTOMETRIC_RGB;
  return recipe;
}

std::vector<std::uint8_t> EncodeTiff(const TTiffRecipe& recipe) {
  TMemoryFile file;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, DropMessage, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, DropMessage, nullptr);
  // Byte order and BigTIFF hold for the whole file, so they come from the first recipe; the flags
  // of later pages are not looked at.
  const char* mode = recipe.bigTiff ? (recipe.bigEndian ? "w8b" : "w8l") : (recipe.bigEndian ? "wb" : "wl");
  TIFF* tif = TIFFClientOpenExt("memory", mode, &file, ReadMemory, WriteMemory, SeekMemory, CloseMemory, SizeOfMemory,
                                MapNothing, UnmapNothing, options);
  // The handlers were taken over at opening, so the options can go before the result is checked.
  TIFFOpenOptionsFree(options);
  if (tif == nullptr) return {};
  bool written = WritePage(tif, recipe);
  for (const TTiffRecipe& page : recipe.laterPages) {
    // TIFFWriteDirectory() ends the page and starts an empty directory, which is why WritePage()
    // sets every field again. After a failure the remaining pages are skipped.
    written = written && TIFFWriteDirectory(tif) && WritePage(tif, page);
  }
  // TIFFClose() returns nothing, so flushing first is how a failure in the last page is noticed.
  written = written && TIFFFlush(tif);
  TIFFClose(tif);
  return written ? file.bytes : Bytes{};
}

std::vector<std::uint8_t> WithTiffTag(std::vector<std::uint8_t> file, std::uint16_t tag, std::uint32_t value) {
  // Bytes are read and written through at(), so an offset that leads outside the file throws
  // std::out_of_range.
  auto read16 = [&](std::size_t at) { return static_cast<std::uint32_t>(file.at(at) | file.at(at + 1) << 8); };
  auto read32 = [&](std::size_t at) { return read16(at) | read16(at + 2) << 16; };
  const std::size_t directory = read32(4);
  for (std::size_t entry = 0; entry < read16(directory); ++entry) {
    // Entries of 12 bytes follow the 2-byte entry count; in each the tag is at 0, the type at 2,
    // the value at 8.
    const std::size_t at = directory + 2 + 12 * entry;
    if (read16(at) != tag) continue;
    if (value > 0xFFFF) file.at(at + 2) = TIFF_LONG;
    const int bytes = file.at(at + 2) == TIFF_SHORT ? 2 : 4;
    // Low byte first: 70000 becomes a LONG stored as 70 11 01 00. A LONG given a small value has
    // its high bytes cleared too.
    for (int i = 0; i < bytes; ++i) file.at(at + 8 + i) = static_cast<std::uint8_t>(value >> (8 * i));
    return file;
  }
  throw std::invalid_argument("tag not in the first directory");
}

}  // namespace mottlex
