/*
 * Runs the analysis on the first scan with the further scans read beside it. Paths are wrapped as
 * file sources and take the same route as other scans. `split` is cleared and given the scans'
 * names before the run starts.
 */
#include "run/RepeatAnalysis.h"

#include "Exceptions.h"
#include "run/FurtherScans.h"

namespace mottlex {

TRunResult RunRepeatAnalysis(const std::vector<std::string>& paths, TRunReporter& reporter, TRepeatProfile& split,
                             const TRunOptions& options) {
  std::vector<TImageSource> scans;
  for (const std::string& path : paths) scans.push_back(TImageSource::File(path));
  return RunRepeatAnalysisOf(scans, reporter, split, options);
}

TRunResult RunRepeatAnalysisOf(const std::vector<TImageSource>& scans, TRunReporter& reporter,
                               TRepeatProfile& split,
                               const TRunOptions& options) {
  split = {};
  for (const TImageSource& scan : scans) split.scanPaths.push_back(scan.Recorded());
  TFurtherScans further(scans, options.region, split);
  try {
    return RunAnalysisWithFurtherScans(scans.empty() ? TImageSource::File("") : scans.front(), reporter, options,
                                       further);
  } catch (const Exception& error) {
    // Figures gathered before the exception are dropped: just the scan paths and the message stay,
    // and the caller still gets the exception.
    TRepeatProfile ended;
    ended.scanPaths = split.scanPaths;
    ended.message = error.Message();
    split = std::move(ended);
    throw;
  }
}

}  // namespace mottlex
