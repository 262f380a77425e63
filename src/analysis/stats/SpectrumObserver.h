// The noise power spectrum of both directions, computed from the rows a run
// reads anyway: the horizontal one row by row, the vertical one from blocks
// of L rows (the only rows it keeps).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "image/RowObserver.h"
#include "stats/HelperThreads.h"
#include "stats/NoiseSpectrum.h"
#include "stats/SegmentPowerSum.h"

namespace mottlex {

class TSpectrumObserver final : public TRowObserver {
 public:
  // `result` receives the spectrum once every row has been seen; it is left
  // alone when the reading stops early.
  TSpectrumObserver(const TSpectrumSettings& settings, std::optional<TNoiseSpectrum>& result);

  void Begin(const TImageInfo& info) override;
  void AddRow(std::int32_t row, const std::uint16_t* samples) override;
  void End() override;

 private:
  void AddRowSegments(const std::uint16_t* samples);
  void KeepInBlock(std::int32_t row, const std::uint16_t* samples);
  void AddBlockColumns();

  TSpectrumSettings settings_;
  std::optional<TNoiseSpectrum>& result_;
  TImageInfo info_;
  // Before the sums, which hand their batches to them: destroyed after.
  std::unique_ptr<THelperThreads> workers_;
  std::unique_ptr<TSegmentPowerSum> horizontal_;
  std::unique_ptr<TSegmentPowerSum> vertical_;
  // The vertical segments' rows: blocks of L rows from the top of the
  // picture, whichever order the rows arrive in; the rows below the last
  // whole block are left out.
  std::vector<std::uint16_t> block_;
  std::int32_t blockRows_ = 0;      // rows of the image that fall in whole blocks
  std::int32_t rowsInBlock_ = 0;    // of the block being filled
};

}  // namespace mottlex
