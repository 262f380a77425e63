// The statistics stage: the 21 noise statistics into "resultSD.csv", the
// lag-1 and lag-2 ratios of both directions to the reporter.
#pragma once

#include <cstdint>
#include <string>

#include "image/ImageStore.h"
#include "output/DurableFile.h"
#include "Outcomes.h"
#include "RunReporter.h"
#include "stats/NoiseSums.h"

namespace mottlex {

inline constexpr const char* kResultFileName = "resultSD.csv";

// Writes the lines of a result file: fixed-point numbers with "." as decimal
// point whatever the locale, CR LF line ends, every write checked. The file
// is durable (DurableFile.h): it takes its name only once closed, and a file
// not closed leaves the earlier one as it was. An empty path writes nowhere:
// the lines are formed and dropped, for runs that want the statistics
// without a file (the command line's tables).
class TResultFileWriter {
 public:
  explicit TResultFileWriter(std::string path = kResultFileName) : path_(std::move(path)), file_(path_) {}
  TResultFileWriter(const TResultFileWriter&) = delete;
  TResultFileWriter& operator=(const TResultFileWriter&) = delete;

  // Also appends every line, as the file gets it, to `*text` (a caller that
  // hands the file's bytes on); null: nowhere.
  void KeepText(std::string* text) { text_ = text; }

  // Makes the file beside the earlier one. False when it cannot be opened.
  bool Open();

  // Each returns false when the line could not be written whole.
  bool WriteOverallLine(double deviation, std::int64_t count);  // 0,SD,1.000,n
  bool WriteSectionLine(const std::string& title);              // Tate / Yoko
  bool WriteLagLine(int lag, double deviation, double ratio, std::int64_t count);

  // Syncs the file and gives it its name; false when that fails.
  bool Close();

 private:
  bool WriteLine(const std::string& text);
  std::string path_;
  TDurableFile file_;
  std::string* text_ = nullptr;
};

// Measures the top-left width x height corner of `grid`. Calls only
// reporter.ShowResult. Throws EInvalidOp (with the file closed and the lines
// before it written) at the first window holding fewer than two values.
TNoiseOutcome MeasureNoise(const TSampleGrid& grid, std::int32_t width, std::int32_t height,
                           TRunReporter& reporter, std::string* text = nullptr);

// The same from sums already gathered (images streamed row by row): the
// result file is opened only now, so a refused image never touches it. It
// goes to `resultPath`; an empty one writes no file. Either way, with
// `text`, the file's bytes are also left there.
TNoiseOutcome MeasureNoise(const TNoiseSums& sums, TRunReporter& reporter,
                           const std::string& resultPath = kResultFileName, std::string* text = nullptr);

}  // namespace mottlex
