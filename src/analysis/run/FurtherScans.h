// The scans of a repeat run after the first: opened and checked once the
// first has loaded, then read row by row side by side with it while the run
// reads the first as it reads any image. Each gets its own sums, their
// pixel-by-pixel sum image gets sums too (both gathered on a second thread
// while the run reads on), and once the first scan is measured the split of
// the noise goes into the run's repeat profile.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "decode/ImageDecoder.h"
#include "image/ImageRegion.h"
#include "image/RowReader.h"
#include "Outcomes.h"
#include "RunMessages.h"
#include "run/AnalysisRun.h"
#include "run/ImageSource.h"
#include "run/RowHandOff.h"
#include "stats/NoiseSums.h"
#include "stats/RepeatProfile.h"

namespace mottlex {

// Why the scans cannot be measured together: the lines to log, in order.
struct TScansRefusal {
  TRepeatOutcome outcome = TRepeatOutcome::ScanNotMeasured;
  std::vector<TOutcomeReport> lines;
  // A further scan's own load outcome, when that is why.
  std::optional<TLoadOutcome> scanLoad;
};

class TFurtherScans {
 public:
  // `scans`: every scan, the first included. The split goes to `profile`.
  TFurtherScans(std::vector<TImageSource> scans, std::optional<TImageRegion> region, TRepeatProfile& profile);
  ~TFurtherScans();
  TFurtherScans(const TFurtherScans&) = delete;
  TFurtherScans& operator=(const TFurtherScans&) = delete;

  // Before any scan is loaded: too few or too many scans.
  std::optional<TScansRefusal> CheckCount() const;

  // Once the first scan has loaded: loads the others and checks them against
  // it (size, bit depth, row order).
  std::optional<TScansRefusal> Open(const TLoadResult& first);

  // Whether the first scan, when it lies in the store, must be read top line
  // first to pair its rows with those of the others.
  bool FirstTopLineFirst() const { return topLineFirst_; }

  // `first` (the first scan's rows, region applied) with every row also read
  // from each further scan (the same region) and gathered into its sums
  // (`lags` lags) and into the sums of the sum image, on a second thread
  // when `threads` allows one. A row that fails fails the reading:
  // FailedScan() then says whose it was. This object must outlive the
  // reader.
  std::unique_ptr<TRowReader> Beside(std::unique_ptr<TRowReader> first, int lags, int threads);

  // The scan (0 for the first) whose row failed last.
  int FailedScan() const { return failedScan_; }

  // The line that names scan `scan` (0 for the first) after its own message.
  TScansRefusal NotMeasured(int scan) const;

  // The run's last message, for the profile.
  void SetMessage(const std::string& message) { profile_.message = message; }

  // Once the first scan is measured from `first` (all rows read): the split
  // of lags 1..lags into the profile.
  void Finish(const TNoiseSums& first, int lags);

 private:
  struct TScan;
  class TSideBySide;

  std::optional<TScansRefusal> Check(int scan, const TLoadResult& load, const TLoadResult& first) const;
  std::optional<TScansRefusal> ChooseRowOrder(const TLoadResult& first);
  std::string NameOf(int scan) const;
  // Reads the further scans' rows beside the first scan's `first`, forms
  // their sum row, and hands them on to the second thread.
  TLoadFailure AddRowsBeside(const std::uint16_t* first);
  // On the second thread: one handed-on row into the sums.
  void GatherHandedRow(const std::uint8_t* row);
  // Where the sum row and scan k's row lie in a handed-on row.
  template <class Byte>
  static auto SumRowIn(Byte* row) {
    return reinterpret_cast<std::conditional_t<std::is_const_v<Byte>, const std::uint32_t, std::uint32_t>*>(row);
  }
  template <class Byte>
  auto ScanRowIn(Byte* row, std::size_t scan) const {
    using Sample = std::conditional_t<std::is_const_v<Byte>, const std::uint16_t, std::uint16_t>;
    return reinterpret_cast<Sample*>(row + scanRowOffset_) + scan * static_cast<std::size_t>(width_);
  }

  std::vector<TImageSource> sources_;
  std::optional<TImageRegion> region_;
  TRepeatProfile& profile_;
  std::vector<std::unique_ptr<TScan>> scans_;  // the further scans: sources_[1..]
  bool topLineFirst_ = false;
  int failedScan_ = 0;
  std::int32_t width_ = 0;
  std::size_t scanRowOffset_ = 0;  // of the first further scan's row in a handed-on row
  std::unique_ptr<TSummedRowNoiseSums> sumImage_;
  std::vector<std::uint16_t> lowest_;   // of the current row's pixels over the scans
  std::vector<std::uint16_t> highest_;
  std::uint32_t largestDifference_ = 0;
  // Declared last: destroyed first, its thread stopped before the sums it feeds go.
  std::unique_ptr<TRowHandOff> handOff_;
};

// RunAnalysis on `source`, the first of several scans, with `further` read
// beside it.
TRunResult RunAnalysisWithFurtherScans(const TImageSource& source, TRunReporter& reporter, const TRunOptions& options,
                                       TFurtherScans& further);

}  // namespace mottlex
