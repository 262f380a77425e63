// What else a run computes from the rows the sums engine reads: tiles,
// spectra, the window's display copy. Each sees every row of the measured
// image (or region) once, as it is read, so no capability reads the file a
// second time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "image/RowReader.h"

namespace mottlex {

class TRowObserver {
 public:
  virtual ~TRowObserver() = default;
  // Once, before the first row: what is measured (the region's size for a
  // region).
  virtual void Begin(const TImageInfo& info) = 0;
  // `row` counts from the top of the picture as displayed; rows arrive in
  // the reader's order (bottom line first for bitmaps). Info().width
  // samples, left to right as displayed, whatever order the reader gives.
  virtual void AddRow(std::int32_t row, const std::uint16_t* samples) = 0;
  // Once, after the last row, when every row has been read.
  virtual void End() = 0;
};

// `rows` with every row it delivers also shown to `observers` (which must
// outlive it): Begin at once, AddRow for each row read, End after the last.
std::unique_ptr<TRowReader> ObservedRows(std::unique_ptr<TRowReader> rows, std::vector<TRowObserver*> observers);

}  // namespace mottlex
