/*
 * Measures one image and writes whatever the options ask for beyond the basic fields.
 * RunSingleImage chooses between a plain run and one that fills a TNoiseProfile; the reporter's
 * fields are printed first in both cases. FinishMeasured then reads that profile for the extra
 * lines and the files, and ExitStatusOf translates a run's end into the process status.
 */
#include "SingleRun.h"

#include <iostream>

#include "ConsoleReporter.h"
#include "Exceptions.h"
#include "FloatText.h"
#include "output/DurableFile.h"
#include "output/ProfileTable.h"
#include "output/TileTable.h"
#include "output/SpectrumTable.h"
#include "run/AnalysisRun.h"
#include "RunMessages.h"
#if defined(MOTTLEX_HAVE_PLOT)
#include "PlotLoader.h"
#else
// The drawings' names, for a build without the plot module.
inline constexpr const char* kSavePlotEntryName = "";
inline constexpr const char* kSaveTileMapEntryName = "";
inline constexpr const char* kSaveLevelPlotEntryName = "";
inline constexpr const char* kSaveSpectrumPlotEntryName = "";
#endif

namespace mottlex {
namespace {

// `entry`: which drawing of the plot module.
std::string SavePicture([[maybe_unused]] const char* entry, [[maybe_unused]] const TNoiseProfile& profile,
                        const std::string& path) {
#if defined(MOTTLEX_HAVE_PLOT)
  return SaveThroughPlotModule(entry, profile, path);
#else
  // Returned as a problem like a failed write, so in a build without plots the first picture asked
  // for also stops the files after it.
  return "cannot write " + path + ": this build draws no plots (it was built without Qt)";
#endif
}

void PrintSpectrumLines(const char* label, const TDirectionSpectrum& spectrum) {
  std::cout << "Spectrum - " << label << ": " << SpectrumSummaryText(spectrum) << '\n';
  // One line per peak, so a direction whose peak list is empty prints no "Periodic" line.
  for (const std::string& line : PeakLines(spectrum)) std::cout << "Periodic - " << label << ": " << line << '\n';
  if (spectrum.risesAtSegmentLength) std::cout << "Long periods - " << label << ": " << LongPeriodText(spectrum) << '\n';
}

// After the fields: the grain lengths, the tile summary, the spectrum's
// segments and peaks; then the files asked for, one after the other until
// one cannot be written. False when one could not (the reason is on
// standard error).
bool FinishMeasured(const TCliOptions& options, const TNoiseProfile& profile) {
  if (options.WantsProfile()) {
    std::cout << "Grain length - Vert.: " << GrainLengthText(profile, true) << '\n'
              << "Grain length - Hori.: " << GrainLengthText(profile, false) << '\n';
  }
  if (profile.tiles) {
    for (const std::string& line : TileSummaryLines(*profile.tiles)) std::cout << line << '\n';
  }
  if (profile.spectrum) {
    PrintSpectrumLines("Vert.", profile.spectrum->vertical);
    PrintSpectrumLines("Hori.", profile.spectrum->horizontal);
  }
  // The lines must be out before a file problem is written to standard error, or the two could
  // appear in the wrong order on a shared terminal.
  std::cout << std::flush;
  std::string problem;
  // From here each step runs only while `problem` is empty, so a failure keeps its own reason and
  // leaves the later files unwritten. Files already written stay: if the tile map fails, the plot
  // and the profile table remain on disk.
  if (options.plotPath) problem = SavePicture(kSavePlotEntryName, profile, *options.plotPath);
  if (problem.empty() && options.profilePath) {
    problem = WriteFileDurably(*options.profilePath, ProfileTableText(profile, ','));
  }
  if (problem.empty() && options.tileTablePath) problem = WriteTileTable(*profile.tiles, *options.tileTablePath);
  if (problem.empty() && options.tileMapPath) {
    problem = SavePicture(kSaveTileMapEntryName, profile, *options.tileMapPath);
  }
  if (problem.empty() && options.levelPlotPath) {
    problem = SavePicture(kSaveLevelPlotEntryName, profile, *options.levelPlotPath);
  }
  if (problem.empty() && options.spectrumPlotPath) {
    problem = SavePicture(kSaveSpectrumPlotEntryName, profile, *options.spectrumPlotPath);
  }
  // A profile without a spectrum skips this file and the peaks file without setting a problem, so
  // the exit status is unaffected.
  if (problem.empty() && options.spectrumPath && profile.spectrum) {
    problem = WriteFileDurably(*options.spectrumPath, SpectrumTableText(*profile.spectrum));
  }
  if (problem.empty() && options.peaksPath && profile.spectrum) {
    problem = WriteFileDurably(*options.peaksPath, PeakTableText(*profile.spectrum));
  }
  if (!problem.empty()) std::cerr << "mottlex-cli: " << problem << '\n';
  return problem.empty();
}

}  // namespace

// A region or a tile size that does not fit the image is the caller's
// mistake rather than the file's: the command line treats it as a usage
// error.
int ExitStatusOf(const TRunResult& result) {
  // Every end other than Failed counts as measured, including an image found to have no noise.
  if (result.end != TRunEnd::Failed) return kExitMeasured;
  switch (result.load) {
    case TLoadOutcome::RegionOutside:
    case TLoadOutcome::RegionTooSmall:
    case TLoadOutcome::TileLargerThanImage:
    case TLoadOutcome::TileWithoutResolution:
    case TLoadOutcome::TileTooSmall:
    case TLoadOutcome::TooManyTiles:
      return kExitUsage;
    // Any other load outcome concerns the file or the run itself and gives kExitFailed; a new
    // outcome that stems from the caller's arguments has to be added to the list above.
    default:
      return kExitFailed;
  }
}

int RunSingleImage(const TCliOptions& options) {
  const std::string& path = options.inputs.front();
  UseLocaleDecimalSeparator();
  TConsoleReporter reporter(std::cout);
  try {
    // With no extra output and no region, the run gets no profile to fill, and only the thread
    // count is passed on.
    if (!options.WantsProfile() && !options.region && !options.WantsTiles() && !options.WantsSpectrum()) {
      TRunOptions plain;
      plain.threads = options.workers;
      const TRunResult result = RunAnalysis(path, reporter, plain);
      reporter.PrintFields();
      return ExitStatusOf(result);
    }
    TRunOptions runOptions;
    // An explicit lag count wins. Otherwise a wanted profile gets kDefaultProfileLags, while a run
    // that only needs a region, tiles or a spectrum gets kResultLags.
    runOptions.profileLags = options.lags.value_or(options.WantsProfile() ? kDefaultProfileLags : kResultLags);
    runOptions.region = options.region;
    runOptions.threads = options.workers;
    runOptions.tiles = options.TileSize();
    // Requested only for the tile map, the one output here that is given this setting.
    runOptions.displayCopy = options.tileMapPath.has_value();
    if (options.WantsSpectrum()) runOptions.spectrum = options.SpectrumSettings();
    TNoiseProfile profile;
    // The run writes through this pointer, so `profile` has to outlive the call; FinishMeasured
    // reads it afterwards.
    runOptions.profile = &profile;
    const TRunResult result = RunAnalysis(path, reporter, runOptions);
    reporter.PrintFields();
    // A run with just a region ends here as well: its fields are already printed and it has no
    // further lines or files.
    if (result.end == TRunEnd::Failed || (!options.WantsProfile() && !options.WantsTiles() &&
                                          !options.WantsSpectrum())) {
      return ExitStatusOf(result);
    }
    return FinishMeasured(options, profile) ? kExitMeasured : kExitFailed;
  } catch (const EInvalidOp& error) {
    // The exception bypassed the printing above, so the fields are printed here before the
    // message.
    reporter.PrintFields();
    std::cerr << "mottlex-cli: " << error.Message() << '\n';
    return kExitInvalidOp;
  }
}

}  // namespace mottlex
