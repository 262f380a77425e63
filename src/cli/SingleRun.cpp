#include "SingleRun.h"

#include <iostream>

#include "ConsoleReporter.h"
#include "Exceptions.h"
#include "FloatText.h"
#include "PlotKind.h"
#include "output/ProfileTable.h"
#include "output/SpectrumTable.h"
#include "run/AnalysisRun.h"
#include "RunMessages.h"
#include "TextFile.h"
#if defined(MOTTLEX_HAVE_PLOT)
#include "PlotLoader.h"
#endif

namespace mottlex {
namespace {

std::string SavePlot([[maybe_unused]] TPlotKind kind, [[maybe_unused]] const TNoiseProfile& profile,
                     const std::string& path) {
#if defined(MOTTLEX_HAVE_PLOT)
  return SavePlotThroughModule(kind, profile, path);
#else
  return "cannot write " + path + ": this build draws no plots (it was built without Qt)";
#endif
}

bool Reported(const std::string& problem) {
  if (!problem.empty()) std::cerr << "mottlex-cli: " << problem << '\n';
  return problem.empty();
}

// The grain lengths after the fields, then the plot and the table files.
// False when a file could not be written (the reason is on standard error).
bool FinishProfile(const TCliOptions& options, const TNoiseProfile& profile) {
  std::cout << "Grain length - Vert.: " << GrainLengthText(profile, true) << '\n'
            << "Grain length - Hori.: " << GrainLengthText(profile, false) << '\n'
            << std::flush;
  std::string problem;
  if (options.plotPath) problem = SavePlot(TPlotKind::Profile, profile, *options.plotPath);
  if (problem.empty() && options.profilePath) {
    problem = WriteTextFile(*options.profilePath, ProfileTableText(profile, ','));
  }
  return Reported(problem);
}

void PrintSpectrumLines(const char* label, const TDirectionSpectrum& spectrum) {
  std::cout << "Spectrum - " << label << ": " << SpectrumSummaryText(spectrum) << '\n';
  for (const std::string& line : PeakLines(spectrum)) std::cout << "Periodic - " << label << ": " << line << '\n';
}

// The segments and peaks of both directions after the fields, then the
// spectrum's plot and file. False when a file could not be written.
bool FinishSpectrum(const TCliOptions& options, const TNoiseProfile& profile) {
  if (!profile.spectrum) return true;
  PrintSpectrumLines("Vert.", profile.spectrum->vertical);
  PrintSpectrumLines("Hori.", profile.spectrum->horizontal);
  std::cout << std::flush;
  std::string problem;
  if (options.spectrumPlotPath) problem = SavePlot(TPlotKind::Spectrum, profile, *options.spectrumPlotPath);
  if (problem.empty() && options.spectrumPath) {
    problem = WriteTextFile(*options.spectrumPath, SpectrumTableText(*profile.spectrum));
  }
  return Reported(problem);
}

// A region that does not fit the image is the caller's mistake rather than
// the file's: the command line treats it as a usage error.
int ExitStatusOf(const TRunResult& result) {
  if (result.end != TRunEnd::Failed) return kExitMeasured;
  const bool regionRefused =
      result.load == TLoadOutcome::RegionOutside || result.load == TLoadOutcome::RegionTooSmall;
  return regionRefused ? kExitUsage : kExitFailed;
}

}  // namespace

int RunSingleImage(const TCliOptions& options) {
  const std::string& path = options.inputs.front();
  UseLocaleDecimalSeparator();
  TConsoleReporter reporter(std::cout);
  try {
    if (!options.WantsProfile() && !options.WantsSpectrum() && !options.region) {
      const TRunResult result = RunAnalysis(path, reporter);
      reporter.PrintFields();
      return ExitStatusOf(result);
    }
    TRunOptions runOptions;
    runOptions.profileLags = options.lags.value_or(options.WantsProfile() ? kDefaultProfileLags : kResultLags);
    runOptions.region = options.region;
    if (options.WantsSpectrum()) runOptions.spectrum = options.SpectrumSettings();
    TNoiseProfile profile;
    runOptions.profile = &profile;
    const TRunResult result = RunAnalysis(path, reporter, runOptions);
    reporter.PrintFields();
    if (result.end == TRunEnd::Failed) return ExitStatusOf(result);
    const bool profileWritten = !options.WantsProfile() || FinishProfile(options, profile);
    const bool spectrumWritten = !options.WantsSpectrum() || FinishSpectrum(options, profile);
    return profileWritten && spectrumWritten ? kExitMeasured : kExitFailed;
  } catch (const EInvalidOp& error) {
    reporter.PrintFields();
    std::cerr << "mottlex-cli: " << error.Message() << '\n';
    return kExitInvalidOp;
  }
}

}  // namespace mottlex
