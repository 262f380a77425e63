#include "SingleRun.h"

#include <iostream>

#include "ConsoleReporter.h"
#include "Exceptions.h"
#include "FloatText.h"
#include "output/ProfileTable.h"
#include "run/AnalysisRun.h"
#include "RunMessages.h"
#include "TextFile.h"
#if defined(MOTTLEX_HAVE_PLOT)
#include "PlotLoader.h"
#endif

namespace mottlex {
namespace {

std::string SavePlot([[maybe_unused]] const TNoiseProfile& profile, const std::string& path) {
#if defined(MOTTLEX_HAVE_PLOT)
  return SavePlotThroughModule(profile, path);
#else
  return "cannot write " + path + ": this build draws no plots (it was built without Qt)";
#endif
}

// The grain lengths after the fields, then the plot and the table files.
// False when a file could not be written (the reason is on standard error).
bool FinishProfile(const TCliOptions& options, const TNoiseProfile& profile) {
  std::cout << "Grain length - Vert.: " << GrainLengthText(profile, true) << '\n'
            << "Grain length - Hori.: " << GrainLengthText(profile, false) << '\n'
            << std::flush;
  std::string problem;
  if (options.plotPath) problem = SavePlot(profile, *options.plotPath);
  if (problem.empty() && options.profilePath) {
    problem = WriteTextFile(*options.profilePath, ProfileTableText(profile, ','));
  }
  if (!problem.empty()) std::cerr << "mottlex-cli: " << problem << '\n';
  return problem.empty();
}

}  // namespace

// A region that does not fit the image is the caller's mistake rather than
// the file's: the command line treats it as a usage error.
int ExitStatusOf(const TRunResult& result) {
  if (result.end != TRunEnd::Failed) return kExitMeasured;
  const bool regionRefused =
      result.load == TLoadOutcome::RegionOutside || result.load == TLoadOutcome::RegionTooSmall;
  return regionRefused ? kExitUsage : kExitFailed;
}

int RunSingleImage(const TCliOptions& options) {
  const std::string& path = options.inputs.front();
  UseLocaleDecimalSeparator();
  TConsoleReporter reporter(std::cout);
  try {
    if (!options.WantsProfile() && !options.region) {
      const TRunResult result = RunAnalysis(path, reporter);
      reporter.PrintFields();
      return ExitStatusOf(result);
    }
    TRunOptions runOptions;
    runOptions.profileLags = options.lags.value_or(options.WantsProfile() ? kDefaultProfileLags : kResultLags);
    runOptions.region = options.region;
    TNoiseProfile profile;
    runOptions.profile = &profile;
    const TRunResult result = RunAnalysis(path, reporter, runOptions);
    reporter.PrintFields();
    if (result.end == TRunEnd::Failed || !options.WantsProfile()) return ExitStatusOf(result);
    return FinishProfile(options, profile) ? kExitMeasured : kExitFailed;
  } catch (const EInvalidOp& error) {
    reporter.PrintFields();
    std::cerr << "mottlex-cli: " << error.Message() << '\n';
    return kExitInvalidOp;
  }
}

}  // namespace mottlex
