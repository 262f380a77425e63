// The loader's front door: opens any supported image file and hands it to
// the decoder its first bytes name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "image/ImageStore.h"
#include "image/RowReader.h"
#include "Outcomes.h"

namespace mottlex {

// What opening an image gives the run. On Loaded either the samples are in
// the image store (rows is empty: an 8-bit uncompressed bitmap of at most
// 2000 x 2000 with the identity palette), or `rows` delivers them one row at
// a time; either way `info` describes the image. Width and height are those
// of the picture as it is displayed.
struct TLoadResult {
  TLoadOutcome outcome = TLoadOutcome::InputNotOpened;
  bool sizeRead = false;  // width and height below come from the header
  std::int32_t width = 0;
  std::int32_t height = 0;
  // On Loaded: the whole description of the image (size, bits, resolution).
  TImageInfo info;
  std::unique_ptr<TRowReader> rows;
};

// Opens the image at `path`. An 8-bit uncompressed bitmap of at most
// 2000 x 2000 with the identity palette is loaded into `image` as
// LoadGrayBitmap does; every other image comes back with a row reader,
// `image` untouched. A file whose first bytes name no format we read is
// NotSupportedImage, or NotBitmap when its name ends in ".bmp" (in any case).
TLoadResult LoadGrayImage(const std::string& path, TGrayImage& image);

// Reads the bitmap at `path`. An 8-bit uncompressed bitmap of at most
// 2000 x 2000 whose palette is the identity (entry i is the gray i: its
// bytes are its gray levels) comes back Loaded with its pixel rows stored in
// `image`, bottom line of the picture in row 0, and its width and height
// set. Bitmaps the store does not hold (another palette, RLE8, 24- and
// 32-bit gray, more than 2000 pixels a side) come back Loaded with a row
// reader and leave `image` untouched, as does every other outcome.
TLoadResult LoadGrayBitmap(const std::string& path, TGrayImage& image);

// The versions of the libraries the PNG and TIFF readers run with, as they
// report them ("1.6.39", "4.5.0").
std::string PngLibraryVersion();
std::string TiffLibraryVersion();

}  // namespace mottlex
