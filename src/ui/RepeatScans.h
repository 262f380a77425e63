// Repeat scans measured for the profile window: the split of the noise of
// the image on show and further scans of the same target, off the window's
// thread while the window goes on. A newer request supersedes an older one:
// only the newest is shown.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "image/ImageRegion.h"
#include "NewestWork.h"
#include "Outcomes.h"
#include "stats/NoiseProfile.h"
#include "stats/RepeatProfile.h"

namespace mottlex {

// What one measurement of the scans brings: the split, the first scan's own
// profile (of the same region), and, when the scans were refused, why.
struct TRepeatMeasurement {
  TRepeatProfile split;
  TNoiseProfile first;
  std::optional<TImageRegion> region;
  // The run's messages that say why there is no split, on one line (a scan
  // that cannot be read: its own message, then the line naming it); empty
  // when the split was measured.
  std::string refusal;
};

class TRepeatScans {
 public:
  // `shown` gets, on the window's thread, the newest request's measurement.
  using TShown = std::function<void(const TRepeatMeasurement& measurement)>;
  explicit TRepeatScans(TShown shown);

  // Measures `region` (none: the whole image) of the scans at `paths`, the
  // first being the image on show, as the command line's repeat run does,
  // but writing no result file and logging nothing in the main window. What
  // was asked for before is not shown.
  void Request(const std::vector<std::string>& paths, const std::optional<TImageRegion>& region);
  // Nothing asked for so far is shown.
  void Cancel();
  // A request is waiting to be shown.
  bool Pending() const { return work_.Pending(); }

 private:
  void Finish(std::exception_ptr error);

  TShown shown_;
  TRepeatMeasurement measured_;      // written by the work's thread only while it runs
  std::vector<std::string> logged_;  // the run's log lines, likewise
  // Declared last: destroyed first, waiting for the work that writes the two above.
  TNewestWork work_;
};

// Why a run that logged `lines` refused the scans with `outcome`, on one line:
// its last line, after the scan's own message for a scan not measured.
std::string RefusalText(const std::vector<std::string>& lines, TRepeatOutcome outcome);

}  // namespace mottlex
