#include "run/RepeatAnalysis.h"

#include "Exceptions.h"
#include "run/AbsolutePath.h"
#include "run/FurtherScans.h"

namespace mottlex {

TRunResult RunRepeatAnalysis(const std::vector<std::string>& paths, TRunReporter& reporter, TRepeatProfile& split,
                             const TRunOptions& options) {
  split = {};
  for (const std::string& path : paths) split.scanPaths.push_back(AbsolutePath(path));
  TFurtherScans further(paths, options.region, split);
  try {
    return RunAnalysisWithFurtherScans(paths.empty() ? std::string() : paths.front(), reporter, options, further);
  } catch (const Exception& error) {
    TRepeatProfile ended;
    ended.scanPaths = split.scanPaths;
    ended.message = error.Message();
    split = std::move(ended);
    throw;
  }
}

}  // namespace mottlex
