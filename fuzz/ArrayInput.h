// How one fuzz input describes an array of samples in memory for the array
// target: an 8-byte header (rows, columns, layout, the layout's parameter,
// sample size, bits, two spare bytes), then the samples' bytes, row by row
// (16-bit samples low byte first), taken cyclically when too few. The seed
// maker writes inputs the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "decode/SampleArray.h"

namespace mottlex::fuzz {

enum class TArrayLayout : std::uint8_t {
  RowsFirst,
  ColumnsFirst,
  Flipped,          // both steps negative: the first sample lies last in memory
  PaddedSlice,      // rows longer than the picture, the picture inside them
  SpacedColumns,    // a column step of several samples
  Steady,           // steps of 0: one sample repeated over a large size
};

struct TArrayHeader {
  std::uint8_t rows = 0;
  std::uint8_t columns = 0;
  TArrayLayout layout = TArrayLayout::RowsFirst;
  std::uint8_t parameter = 0;  // padding or spacing; bit 7: the samples start one byte off alignment
  std::uint8_t sampleBytes = 1;
  std::uint8_t bits = 8;
};

std::vector<std::uint8_t> EncodeArrayInput(const TArrayHeader& header, const std::vector<std::uint16_t>& samples);

// The picture an input describes, laid out in memory as its header says.
struct TLaidOutArray {
  std::vector<std::uint8_t> memory;
  TSampleArray array;
  // The samples top row first, for the reference (empty for a steady array
  // or a sample size the reader refuses).
  std::vector<std::uint16_t> samples;
};

// False when the input is too short for a header.
bool DecodeArrayInput(const std::uint8_t* data, std::size_t size, TLaidOutArray& laid);

}  // namespace mottlex::fuzz
