// Samples the caller holds in memory as a 2-D array, read in place: numpy's
// layout, a pointer to the first sample and a step in bytes from row to row
// and from column to column, each of any sign (a slice, Fortran order, a
// flipped view). Rows are handed on top row first, as any decoder's.
#pragma once

#include <cstdint>

#include "decode/ImageDecoder.h"

namespace mottlex {

struct TSampleArray {
  const void* first = nullptr;  // the sample of row 0, column 0
  std::int64_t rows = 0;
  std::int64_t columns = 0;
  std::int64_t rowStep = 0;     // bytes from a sample to the one below it
  std::int64_t columnStep = 0;  // bytes from a sample to the one right of it
  int sampleBytes = 1;          // 1 (8-bit) or 2 (16-bit, the machine's byte order)
  // The samples' bits: they run 0 .. 2^bits - 1. 1 to 8 for 8-bit samples,
  // 1 to 16 for 16-bit ones (10, 12, 14 for a camera's raw samples).
  int bits = 8;
  double pixelsPerMetreX = 0;  // 0: none stated
  double pixelsPerMetreY = 0;
};

// The array as a decoder's result: Loaded with a row reader, or refused as a
// file of its size would be (a side above 65535, too many pixels), or
// UnsupportedSamples for a sample size or bits outside the above. A row with
// a sample above 2^bits - 1 fails with SampleAboveBits. Every sample the steps
// reach must lie in memory that outlives the reader, unchanged while it reads.
TLoadResult OpenSampleArray(const TSampleArray& array);

}  // namespace mottlex
