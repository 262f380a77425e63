// The boundary around libpng. libpng reports errors by longjmp, so each call
// into it happens in a frame of its own that holds no object with a
// destructor; these functions turn every way out into a TLoadOutcome.
#pragma once

#include <png.h>

#include <cstdint>

#include "AnalysisTypes.h"
#include "ByteStream.h"

namespace mottlex {

struct TPngDecoder {
  png_structp png = nullptr;
  png_infop info = nullptr;
  TByteStream* input = nullptr;
  // What ended the decoding when our own code stopped it (the file ended,
  // the size is refused); Loaded while libpng alone decides.
  TLoadOutcome stop = TLoadOutcome::Loaded;
  bool sizeChecked = false;
  // The file's own bit depth; libpng's info states the decoded one.
  int fileBitDepth = 0;
};

// Creates libpng's state reading from `input`. False when out of memory.
bool CreatePngDecoder(TPngDecoder& decoder, TByteStream& input);
void DestroyPngDecoder(TPngDecoder& decoder);

// Reads the chunks up to the image data, refusing a size the tool does not
// measure as soon as the header has been read, then sets the transformations
// (samples below 8 bits one to a byte, raw values; all Adam7 passes for an
// interlaced image).
TLoadOutcome ReadPngHeader(TPngDecoder& decoder);

// True once libpng has accepted the header: width and height are known.
bool PngHeaderAccepted(const TPngDecoder& decoder);

TLoadOutcome ReadPngRow(TPngDecoder& decoder, std::uint8_t* row);
TLoadOutcome ReadPngImage(TPngDecoder& decoder, std::uint8_t** rows);
// Reads what follows the image data up to the end chunk.
TLoadOutcome ReadPngEnd(TPngDecoder& decoder);

// Bytes a decoded pixel takes after the transformations.
int DecodedPixelBytes(int colourType, int bitDepth);

}  // namespace mottlex
