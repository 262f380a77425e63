// A second, deliberately plain reading of the pixels of a streamed bitmap,
// written apart from the row reader: the whole image at once, from the
// whole file in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ReferenceLayout.h"

namespace mottlex::fuzz {

struct TReferencePixels {
  // Rows in file order, width samples each; rows from failedRow on are not
  // meaningful.
  std::vector<std::vector<std::uint16_t>> rows;
  // The row whose reading fails, with its outcome; height and Loaded when
  // every row reads.
  std::int32_t failedRow = 0;
  TLoadOutcome outcome = TLoadOutcome::Loaded;
  // A colour palette entry is used (in the rows before failedRow): the
  // indices are the samples.
  bool paletteIndices = false;
};

// The pixels of `file` (all `size` bytes) for the accepted, streamed
// `layout`: an 8-bit image's indices become the gray levels of its palette
// unless a used entry is a colour, and a used index without an entry fails
// its row as corrupt.
TReferencePixels ReferencePixelsOf(const std::uint8_t* file, std::size_t size, const TReferenceLayout& layout);

}  // namespace mottlex::fuzz
