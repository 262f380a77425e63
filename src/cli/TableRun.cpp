#include "TableRun.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <condition_variable>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "output/SpectrumTable.h"
#include "ProgressLine.h"
#include "RunMessages.h"
#include "SingleRun.h"
#include "stats/NoiseProfile.h"
#include "run/TableInputs.h"
#include "run/TableMeasure.h"
#include "TableOutput.h"
#include "TextFile.h"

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
      WriteTextFile(EachSpectrumFile(*folder, file), SpectrumTableText(*measurement.profile.spectrum));
  measurement.failed = !problem.empty();
  if (measurement.failed) measurement.message = problem;
}

// A finished image: its line, and its failure's message (empty: measured).
struct TFinishedImage {
  std::string line;
  std::string failure;
};

// The images, what the workers have finished of them, and the way they hand
// their lines to the thread that writes the table.
class TTableWork {
 public:
  TTableWork(const std::vector<TTableInput>& images, const TTableSettings& settings,
             const std::optional<std::string>& spectrumFolder)
      : images_(images), settings_(settings), spectrumFolder_(spectrumFolder), finished_(images.size()) {}

  // A worker: measures the next unclaimed image until none is left or the
  // table is abandoned.
  void Work() {
    // One loaded bitmap's pixels per worker, on the heap; left uninitialised,
    // since a load writes every pixel it measures.
    std::unique_ptr<TGrayImage> store(new TGrayImage);
    for (std::size_t i = next_++; i < images_.size() && !abandoned_; i = next_++) {
      TFinishedImage image = Finish(images_[i], *store);
      const std::lock_guard<std::mutex> lock(mutex_);
      finished_[i] = std::move(image);
      ready_.notify_one();
    }
  }

  // The writer: waits (a little at most) for image `i`, then takes every
  // finished image from `i` on, in order.
  std::vector<TFinishedImage> TakeFrom(std::size_t i) {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait_for(lock, std::chrono::milliseconds(200), [&] { return finished_[i].has_value(); });
    std::vector<TFinishedImage> taken;
    for (; i < finished_.size() && finished_[i]; ++i) {
      taken.push_back(std::move(*finished_[i]));
      finished_[i].reset();
    }
    return taken;
  }

  void Abandon() { abandoned_ = true; }

 private:
  TFinishedImage Finish(const TTableInput& input, TGrayImage& store) const {
    TImageMeasurement measurement;
    if (input.unreadableFolder) {
      measurement.failed = true;
      measurement.message = ReportOf(TLoadOutcome::InputNotOpened).message;
    } else {
      measurement = MeasureForTable(input.path, settings_, store);
      WriteSpectrumFile(spectrumFolder_, input.path, measurement);
    }
    return {TableLine(input.path, measurement, settings_.region, settings_.Columns()),
            measurement.failed ? measurement.message : ""};
  }

  const std::vector<TTableInput>& images_;
  const TTableSettings& settings_;
  const std::optional<std::string>& spectrumFolder_;
  std::vector<std::optional<TFinishedImage>> finished_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> abandoned_{false};
};

int WorkerCount(const TCliOptions& options, std::size_t images) {
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t wanted = options.workers ? static_cast<std::size_t>(*options.workers) : processors;
  return static_cast<int>(std::max<std::size_t>(1, std::min({wanted, images, std::size_t{256}})));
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
    for (TFinishedImage& image : work.TakeFrom(written)) {
      if (!image.failure.empty()) {
        anyFailed = true;
        ReportProblem(progress, images[written].path + ": " + image.failure);
      }
      if (!output.Write(image.line)) {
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
  TTableWork work(inputs.images, settings, options.spectrumPath);
  std::vector<std::thread> workers;
  for (int k = WorkerCount(options, inputs.images.size()); k > 0; --k) workers.emplace_back([&work] { work.Work(); });
  bool anyFailed = false;
  const bool written = WriteLines(work, inputs.images, output, anyFailed);
  if (!written) work.Abandon();
  for (std::thread& worker : workers) worker.join();
  if (!written) return kExitFailed;
  if (!output.Finish()) {
    output.ReportProblem();
    return kExitFailed;
  }
  return anyFailed ? kExitFailed : kExitMeasured;
}

}  // namespace mottlex
