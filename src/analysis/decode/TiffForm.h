// Which TIFF images are measured: the rules on the first directory's fields
// that decide, before any pixel is decoded, whether and how an image is read.
#pragma once

#include <cstdint>
#include <vector>

#include "decode/GrayPalette.h"
#include "decode/TiffFile.h"
#include "image/OrientedRows.h"

namespace mottlex {

enum class TTiffColour {
  Gray,     // MinIsBlack or MinIsWhite: the stored values (inverting changes no statistic)
  Palette,  // indices into the ColorMap
  Rgb,      // measured where every pixel is gray
};

// How the samples of an accepted image are stored.
struct TTiffForm {
  TTiffColour colour = TTiffColour::Gray;
  int bitsPerSample = 8;  // 1 to 16, integers
  bool signedSamples = false;
  int samplesPerPixel = 1;  // extra samples included
  int colourSamples = 1;    // 1, or 3 for RGB
  int alphaSample = -1;     // which sample is alpha; -1: none (other extra samples are ignored)
  bool separatePlanes = false;  // each sample in a plane of its own
  TOrientation orientation = TOrientation::TopLeft;
};

// The first directory's orientation; 1 unless it states 2 to 8.
TOrientation TiffOrientation(TIFF* tif);

// Reads the form of the first image, or the reason it is not measured, in
// this order: JPEG compression (lossy), a compression libtiff cannot decode,
// floating-point samples, samples other than 1-16 bit integers, a colour
// model other than gray, palette or RGB (not gray), extra samples that do
// not add up.
TLoadFailure ReadTiffForm(TIFF* tif, TTiffForm& form);

// The palette of a Palette image: its ColorMap's entries as 8-bit levels when
// the map is an 8-bit one (every value at most 255, or a multiple of 257),
// else as 16-bit levels. CorruptImage when the map cannot be read.
TLoadFailure ReadTiffPalette(TIFF* tif, const TTiffForm& form, std::vector<TPaletteEntry>& entries, int& levelBits);

// Checked before anything is decoded, so that pixels the file does not hold
// are never invented and a header that promises more than the file holds
// costs no allocation: every strip or tile has an offset and a byte count
// (CorruptImage when either is 0), lies inside the file (InputTruncated
// otherwise), fits the buffer libtiff may read it into, and, uncompressed,
// holds all the samples it stands for (CorruptImage). Libtiff itself
// replaces the byte count of a single uncompressed strip that cannot be
// right by the one the image size asks for.
TLoadFailure CheckTiffData(const TTiffFile& file);

}  // namespace mottlex
