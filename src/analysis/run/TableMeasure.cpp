#include "run/TableMeasure.h"

#include <exception>
#include <filesystem>

#include "Exceptions.h"
#include "run/AnalysisRun.h"

namespace mottlex {
namespace {

// Keeps only the size a run shows; the table takes the rest from the profile.
class TSizeReporter final : public TRunReporter {
 public:
  explicit TSizeReporter(TImageMeasurement& measurement) : measurement_(measurement) {}
  void AddLogLine(const std::string&) override {}
  void SetRunCaption(const std::string&) override {}
  void ShowImageSize(std::int32_t width, std::int32_t height) override {
    measurement_.width = width;
    measurement_.height = height;
  }
  void ShowResult(TResultSlot, const std::string&) override {}

 private:
  TImageMeasurement& measurement_;
};

}  // namespace

std::string EachResultFile(const std::string& folder, const std::string& file) {
  return (std::filesystem::path(folder) / (std::filesystem::path(file).filename().string() + ".csv")).string();
}

TImageMeasurement MeasureForTable(const std::string& file, const TTableSettings& settings, TGrayImage& store) {
  TImageMeasurement measurement;
  TSizeReporter reporter(measurement);
  TRunOptions options;
  options.profileLags = settings.grainLags;
  options.longLagsForGrainOnly = true;
  options.region = settings.region;
  options.tiles = settings.tiles;
  options.resultFile = settings.eachFolder ? EachResultFile(*settings.eachFolder, file) : "";
  options.store = &store;
  options.profile = &measurement.profile;
  options.spectrum = settings.spectrum;
  options.threads = 1;  // the table already measures an image on each processor
  try {
    measurement.failed = RunAnalysis(file, reporter, options).end == TRunEnd::Failed;
  } catch (const Exception& error) {  // an image too small to measure
    measurement.failed = true;
    measurement.profile.message = error.Message();
  } catch (const std::exception& error) {  // out of memory: this image fails, the table goes on
    measurement.failed = true;
    measurement.profile.message = error.what();
  }
  measurement.message = measurement.profile.message;
  return measurement;
}

}  // namespace mottlex
