/*
 * Runs the core's analysis on one image or on a set of repeat scans and returns the outcome as
 * nested Python dicts. Measure and Repeat follow the same path: wrap the arguments as sources, set
 * up run options that point at local result objects, run without the interpreter's lock, then
 * build the dicts with the lock held again. RunReleased stands between the run and the dicts, so a
 * failed run leaves as a Python exception before its results are read. The source arguments must
 * outlive the run, since they hold the array buffers it reads.
 */
#include "Measure.h"

#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Arguments.h"
#include "Columns.h"
#include "Exceptions.h"
#include "Refusals.h"
#include "run/AnalysisRun.h"
#include "run/RepeatAnalysis.h"
#include "SourceArgument.h"
#include "stats/ExactFigures.h"

namespace py = pybind11;

namespace mottlex::python {
namespace {

using TResolutionArgument = std::optional<std::pair<double, double>>;

// A run's log and fields go nowhere: its outcome comes back in TRunResult.
class TQuietReporter final : public TRunReporter {
 public:
  // These overrides are called while the interpreter's lock is released, so they must not touch
  // Python.
  void AddLogLine(const std::string&) override {}
  void SetRunCaption(const std::string&) override {}
  void ShowImageSize(std::int32_t, std::int32_t) override {}
  void ShowResult(TResultSlot, const std::string&) override {}
};

// Runs `run` without the interpreter's lock; raises the run's refusal, or
// TooSmall for the invalid-operation error that ends a run on a small image.
template <class TRunCall>
void RunReleased(TRunCall run) {
  TRunResult result;
  // Carries the error's text out of the block below, since a Python exception can't be raised
  // until the lock is held again.
  std::optional<std::string> tooSmall;
  {
    // The lock comes back when this object leaves its scope, also when an exception other than
    // EInvalidOp passes through.
    py::gil_scoped_release released;
    try {
      result = run();
    } catch (const EInvalidOp& error) {
      tooSmall = error.Message();
    }
  }
  if (tooSmall) RaiseTooSmall(*tooSmall);
  // Any end other than Failed returns normally, and the caller goes on to read the results.
  if (result.end == TRunEnd::Failed) RaiseRefusal(result);
}

// Call it after RunReleased has returned: `profile.sums` is dereferenced without a check.
py::dict MeasurementDict(const TNoiseProfile& profile, int lags, const std::string& resultText, bool fromArray) {
  // The lag tables cover the `lags` asked for, whereas the grain's last lag below comes from the
  // profile, which may reach further. Asked for 10 lags, Measure gives tables up to 10 while the
  // grain search may go on to 64.
  const TExactFigures exact = ExactFiguresOf(*profile.sums, lags);
  const int lastLag = static_cast<int>(profile.lags.size());
  py::dict dict;
  dict["path"] = fromArray ? py::none() : py::cast(profile.imagePath);
  dict["width"] = profile.width;
  dict["height"] = profile.height;
  dict["bits"] = profile.bitsPerSample;
  dict["max_value"] = profile.maxValue;
  dict["pages"] = profile.pageCount;
  dict["pixels_per_metre"] = py::make_tuple(profile.pixelsPerMetreX, profile.pixelsPerMetreY);
  dict["count"] = exact.count;
  dict["mean"] = exact.mean;
  dict["sd"] = exact.deviation;
  dict["noise"] = !profile.noNoise;
  dict["message"] = profile.message;
  dict["vertical"] = LagColumns(exact.vertical);
  dict["horizontal"] = LagColumns(exact.horizontal);
  dict["grain"] = py::make_tuple(GrainTuple(profile.grainVertical, lastLag, profile.pixelsPerMetreY),
                                 GrainTuple(profile.grainHorizontal, lastLag, profile.pixelsPerMetreX));
  // Given as bytes so that the text reaches Python unchanged; a str would have to be decoded as
  // UTF-8 first.
  dict["result_csv"] = py::bytes(resultText);
  // The explicit py::object gives both arms of the conditional a common type; a dict and a None
  // have none of their own.
  dict["tiles"] = profile.tiles ? py::object(TileMapDict(*profile.tiles)) : py::none();
  dict["spectrum"] = profile.spectrum ? py::object(py::make_tuple(SpectrumDict(profile.spectrum->vertical),
                                                                   SpectrumDict(profile.spectrum->horizontal)))
                                      : py::none();
  return dict;
}

// The options every single run of the module shares: no result file (its
// text kept), a pixel store of its own, the profile.
TRunOptions ModuleRunOptions(TNoiseProfile& profile, std::string& resultText, TGrayImage& store,
                             const TRegionArgument& region) {
  // The options keep addresses of the caller's profile, text and pixel store, so these must live
  // until the run has ended.
  TRunOptions options;
  options.region = RegionOf(region);
  options.resultFile = "";
  options.resultText = &resultText;
  options.store = &store;
  options.profile = &profile;
  return options;
}

py::dict Measure(py::handle source, const TRegionArgument& region, int lags, const std::optional<std::string>& tiles,
                 bool spectrum, int segment, double peakRatio, int peakNeighbours, std::optional<int> bits,
                 const TResolutionArgument& pixelsPerMetre, std::optional<int> threads) {
  // Stays in scope for the whole function: for an array, `image` carries a bare pointer into the
  // buffer this object holds.
  const TSourceArgument argument(source, "source", bits, pixelsPerMetre);
  const TImageSource image = argument.Source();
  TNoiseProfile profile;
  std::string resultText;
  TRunOptions options = ModuleRunOptions(profile, resultText, ThreadPixelStore(), region);
  // The grain length is sought as far as the command line's (lag 64), the
  // image read again only when it lies past the lags asked for.
  options.profileLags = std::max(lags, kDefaultProfileLags);
  options.longLagsForGrainOnly = true;
  // With lags = 10 the profile limit above is 64 and this one 10; with lags = 100 both are 100.
  options.firstReadingLags = lags;
  options.tiles = TileSizeOf(tiles);
  options.spectrum = SpectrumOf(spectrum, segment, peakRatio, peakNeighbours);
  options.threads = threads;
  TQuietReporter reporter;
  RunReleased([&] { return RunAnalysis(image, reporter, options); });
  return MeasurementDict(profile, lags, resultText, argument.IsArray());
}

py::dict Repeat(const py::sequence& scans, const TRegionArgument& region, int lags, std::optional<int> bits,
                std::optional<int> threads) {
  // Keeps the scans' buffers alive through the run; the sources built from it point into them.
  std::vector<TSourceArgument> arguments;
  arguments.reserve(scans.size());
  for (std::size_t k = 0; k < scans.size(); ++k) {
    // The index goes into the name so that an error tells which scan was at fault. Repeat takes no
    // resolution argument, hence the std::nullopt.
    arguments.emplace_back(scans[k], "scans[" + std::to_string(k) + "]", bits, std::nullopt);
  }
  std::vector<TImageSource> sources;
  for (const TSourceArgument& argument : arguments) sources.push_back(argument.Source());
  TNoiseProfile profile;
  TRepeatProfile split;
  std::string resultText;
  TRunOptions options = ModuleRunOptions(profile, resultText, ThreadPixelStore(), region);
  // Unlike Measure, the profile goes no further than the lags asked for, so the grain search ends
  // there too.
  options.profileLags = lags;
  options.threads = threads;
  TQuietReporter reporter;
  RunReleased([&] { return RunRepeatAnalysisOf(sources, reporter, split, options); });
  py::dict dict = RepeatDict(split);
  // The emptiness test comes first because front() on an empty vector is undefined.
  dict["first"] = MeasurementDict(profile, lags, resultText, !arguments.empty() && arguments.front().IsArray());
  return dict;
}

}  // namespace

void DefineMeasure(py::module_& module) {
  // The names are matched to the C++ parameters by position, so they must follow the signature's
  // order; exchanging two of the same type, such as segment and peak_neighbours, would compile
  // unnoticed. No argument has a default, so a caller passes them all, None included.
  module.def("measure", &Measure, py::arg("source"), py::kw_only(), py::arg("region"), py::arg("lags"),
             py::arg("tiles"), py::arg("spectrum"), py::arg("segment"), py::arg("peak_ratio"),
             py::arg("peak_neighbours"), py::arg("bits"), py::arg("pixels_per_metre"), py::arg("threads"));
  module.def("repeat", &Repeat, py::arg("scans"), py::kw_only(), py::arg("region"), py::arg("lags"), py::arg("bits"),
             py::arg("threads"));
}

}  // namespace mottlex::python
