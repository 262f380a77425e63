#include "TableRun.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <vector>

#include "output/DurableFile.h"
#include "output/SpectrumTable.h"
#include "ProgressLine.h"
#include "RunMessages.h"
#include "SingleRun.h"
#include "stats/NoiseProfile.h"
#include "run/TableInputs.h"
#include "run/TableMeasure.h"
#include "run/TableWork.h"
#include "TableOutput.h"

namespace mottlex {
namespace {

// The spectrum file an image gets under --spectrum DIR:
// DIR/<its file name>.spectrum.csv.
std::string EachSpectrumFile(const std::string& folder, const std::string& file) {
  return (std::filesystem::path(folder) / (std::filesystem::path(file).filename().string() + ".spectrum.csv")).string();
}

// An image whose spectrum file cannot be written fails with that reason.
void WriteSpectrumFile(const std::optional<std::string>& folder, const std::string& file,
                       TImageMeasurement& measurement) {
  if (measurement.failed || !folder || !measurement.profile.spectrum) return;
  const std::string problem =
      WriteFileDurably(EachSpectrumFile(*folder, file), SpectrumTableText(*measurement.profile.spectrum));
  measurement.failed = !problem.empty();
  if (measurement.failed) measurement.message = problem;
}

// Empty when `folder`, given to `option`, can take a file per image: it
// exists, and no two images have the same file name (their files would
// overwrite each other).
std::string PerImageFolderError(const char* option, const std::optional<std::string>& folder,
                                std::string (*fileOf)(const std::string&, const std::string&),
                                const std::vector<TTableInput>& images) {
  if (!folder) return "";
  if (!IsFolder(*folder)) return std::string(option) + ": " + *folder + " is not a folder";
  std::set<std::string> names;
  for (const TTableInput& image : images) {
    const std::string file = fileOf(*folder, image.path);
    if (!names.insert(file).second) return std::string(option) + ": two images would both write " + file;
  }
  return "";
}

void ReportProblem(TProgressLine& progress, const std::string& text) {
  progress.Clear();
  std::cerr << "mottlex-cli: " << text << '\n' << std::flush;
}

// Writes the lines in order while the workers finish them. False when the
// table could not be written; `anyFailed` tells whether an image failed.
bool WriteLines(TTableWork& work, const std::vector<TTableInput>& images, TTableOutput& output, bool& anyFailed) {
  TProgressLine progress(images.size());
  progress.Show(0);
  for (std::size_t written = 0; written < images.size();) {
    for (const TTableEntry& image : work.TakeFrom(written, std::chrono::milliseconds(200))) {
      if (!image.failure.empty()) {
        anyFailed = true;
        ReportProblem(progress, images[written].path + ": " + image.failure);
      }
      if (!output.Write(TableLine(image.fields))) {
        progress.Clear();
        output.ReportProblem();
        return false;
      }
      ++written;
    }
    progress.Show(written);
  }
  progress.Clear();
  return true;
}

}  // namespace

int RunTable(const TCliOptions& options) {
  const TExpandedInputs inputs = ExpandInputs(options.inputs);
  std::string usageError = PerImageFolderError("--each", options.eachFolder, EachResultFile, inputs.images);
  if (usageError.empty()) {
    usageError = PerImageFolderError("--spectrum", options.spectrumPath, EachSpectrumFile, inputs.images);
  }
  if (!usageError.empty()) {
    std::cerr << "mottlex-cli: " << usageError << '\n';
    return kExitUsage;
  }
  for (const std::string& folder : inputs.foldersWithoutImages) {
    std::cerr << "mottlex-cli: " << folder << ": no images in this folder\n";
  }
  TTableOutput output(options.tablePath);
  if (!output.Open() || !output.Write(TableHeaderLine({options.tiles.has_value(), options.WantsSpectrum()}))) {
    output.ReportProblem();
    return kExitFailed;
  }
  TTableSettings settings;
  settings.grainLags = options.lags.value_or(kDefaultProfileLags);
  settings.region = options.region;
  settings.eachFolder = options.eachFolder;
  settings.tiles = options.tiles;
  if (options.WantsSpectrum()) settings.spectrum = options.SpectrumSettings();
  const std::optional<std::string>& spectrumFolder = options.spectrumPath;
  const auto writeSpectrum = [&spectrumFolder](const TTableInput& input, TImageMeasurement& measurement) {
    WriteSpectrumFile(spectrumFolder, input.path, measurement);
  };
  bool anyFailed = false;
  bool written = false;
  {
    TTableWork work(inputs.images, settings, TableWorkerCount(options.workers, inputs.images.size()), false,
                    writeSpectrum);
    written = WriteLines(work, inputs.images, output, anyFailed);
  }  // the workers are done (or abandoned) and joined here
  if (!written) return kExitFailed;
  if (!output.Finish()) {
    output.ReportProblem();
    return kExitFailed;
  }
  return anyFailed ? kExitFailed : kExitMeasured;
}

}  // namespace mottlex
