/*
 * Translates the way a run ended into a Python exception. The RefusalKindOf overloads map an
 * outcome to its name and the name of an exception class, RaiseRefusal decides which of a result's
 * outcomes counts, and Raise looks the class up in mottlex.errors and throws. Class names are
 * plain strings resolved at that moment, so they have to match the Python module exactly. The
 * raising functions need the interpreter's lock.
 */
#include "Refusals.h"

#include <pybind11/pybind11.h>

#include "RunMessages.h"

namespace py = pybind11;

namespace mottlex::python {
namespace {

[[noreturn]] void Raise(const TRefusalKind& kind, const std::string& message, const std::string& english) {
  const py::object error = py::module_::import("mottlex.errors").attr(kind.error);
  // The English text is the positional argument, while the message and the outcome's name go by
  // keyword; the Python classes must accept this form.
  const py::object instance = error(english, py::arg("message") = message, py::arg("outcome") = kind.outcome);
  // Sets Python's error indicator first, because error_already_set takes its exception from there
  // when constructed.
  PyErr_SetObject(error.ptr(), instance.ptr());
  throw py::error_already_set();
}

// Joins one text of each report, chosen by the member pointer. Empty texts are skipped along with
// their separator: "a", "" and "b" joined by "; " give "a; b". With no texts the result is empty.
std::string Joined(const std::vector<TOutcomeReport>& reports, std::string TOutcomeReport::*text, const char* between) {
  std::string joined;
  for (const TOutcomeReport& report : reports) {
    if ((report.*text).empty()) continue;
    // Tests what has been joined so far rather than the position, so a skipped first report leaves
    // no leading separator.
    if (!joined.empty()) joined += between;
    joined += report.*text;
  }
  return joined;
}

}  // namespace

// A switch without default, so that a new outcome without its class is a
// compiler warning (and the build has none).
TRefusalKind RefusalKindOf(TLoadOutcome outcome) {
  // Several outcomes share a class, so a caller can catch TooLarge for width, height and pixel
  // count alike and still tell them apart by the outcome's name.
  switch (outcome) {
    case TLoadOutcome::InputNotOpened: return {"InputNotOpened", "UnreadableFile"};
    case TLoadOutcome::NotBitmap: return {"NotBitmap", "UnsupportedImage"};
    case TLoadOutcome::NotSupportedImage: return {"NotSupportedImage", "UnsupportedImage"};
    case TLoadOutcome::InputTruncated: return {"InputTruncated", "CorruptImage"};
    case TLoadOutcome::WidthTooLarge: return {"WidthTooLarge", "TooLarge"};
    case TLoadOutcome::HeightTooLarge: return {"HeightTooLarge", "TooLarge"};
    case TLoadOutcome::NotEightBit: return {"NotEightBit", "UnsupportedImage"};
    case TLoadOutcome::Compressed: return {"Compressed", "UnsupportedImage"};
    case TLoadOutcome::TooManyPixels: return {"TooManyPixels", "TooLarge"};
    case TLoadOutcome::CorruptRle: return {"CorruptRle", "CorruptImage"};
    case TLoadOutcome::CorruptImage: return {"CorruptImage", "CorruptImage"};
    case TLoadOutcome::NotGray: return {"NotGray", "UnsupportedImage"};
    case TLoadOutcome::Transparent: return {"Transparent", "UnsupportedImage"};
    case TLoadOutcome::UnsupportedSamples: return {"UnsupportedSamples", "UnsupportedImage"};
    case TLoadOutcome::FloatingPointSamples: return {"FloatingPointSamples", "UnsupportedImage"};
    case TLoadOutcome::UnsupportedCompression: return {"UnsupportedCompression", "UnsupportedImage"};
    case TLoadOutcome::TurnedTooLarge: return {"TurnedTooLarge", "TooLarge"};
    case TLoadOutcome::SampleAboveMaxval: return {"SampleAboveMaxval", "CorruptImage"};
    case TLoadOutcome::SampleAboveBits: return {"SampleAboveBits", "SampleOutOfRange"};
    case TLoadOutcome::LossyJpeg: return {"LossyJpeg", "UnsupportedImage"};
    case TLoadOutcome::RegionOutside: return {"RegionOutside", "RegionError"};
    case TLoadOutcome::RegionTooSmall: return {"RegionTooSmall", "RegionError"};
    case TLoadOutcome::TileLargerThanImage: return {"TileLargerThanImage", "TileError"};
    case TLoadOutcome::TileWithoutResolution: return {"TileWithoutResolution", "TileError"};
    case TLoadOutcome::TileTooSmall: return {"TileTooSmall", "TileError"};
    case TLoadOutcome::TooManyTiles: return {"TooManyTiles", "TileError"};
    // Reached when nothing in the result names a refusal: RaiseRefusal passes Loaded as its last
    // resort.
    case TLoadOutcome::Loaded: return {"Loaded", "MeasureError"};
  }
  // Covers a value outside the enumerators, for which no case returns.
  return {"Unknown", "MeasureError"};
}

TRefusalKind RefusalKindOf(TRepeatOutcome outcome) {
  switch (outcome) {
    case TRepeatOutcome::TooFewScans: return {"TooFewScans", "ScanCountError"};
    case TRepeatOutcome::TooManyScans: return {"TooManyScans", "ScanCountError"};
    // RaiseRefusal bypasses this entry and looks at the load outcome instead, which says why the
    // scan failed.
    case TRepeatOutcome::ScanNotMeasured: return {"ScanNotMeasured", "MeasureError"};
    case TRepeatOutcome::DifferentSize: return {"DifferentSize", "ScansDiffer"};
    case TRepeatOutcome::DifferentDepth: return {"DifferentDepth", "ScansDiffer"};
    case TRepeatOutcome::DifferentRowOrder: return {"DifferentRowOrder", "ScansDiffer"};
  }
  return {"Unknown", "MeasureError"};
}

// The module writes no result file: these reach it only through a caller
// that asked the run for one.
TRefusalKind RefusalKindOf(TNoiseOutcome outcome) {
  switch (outcome) {
    case TNoiseOutcome::ResultFileNotOpened: return {"ResultFileNotOpened", "MeasureError"};
    case TNoiseOutcome::ResultFileNotWritten: return {"ResultFileNotWritten", "MeasureError"};
    case TNoiseOutcome::NoNoise: return {"NoNoise", "MeasureError"};
    case TNoiseOutcome::Measured: return {"Measured", "MeasureError"};
  }
  return {"Unknown", "MeasureError"};
}

// The order of the tests decides: a repeat outcome first, then a load that failed, then a noise
// outcome. For ScanNotMeasured with a load of InputTruncated, the first test is false and the
// second picks InputTruncated, so CorruptImage is raised.
void RaiseRefusal(const TRunResult& result) {
  // A scan that could not be measured raises its own load outcome's class.
  const bool scanRefused = result.repeat && *result.repeat != TRepeatOutcome::ScanNotMeasured;
  const TRefusalKind kind = scanRefused                              ? RefusalKindOf(*result.repeat)
                            : result.load != TLoadOutcome::Loaded    ? RefusalKindOf(result.load)
                            : result.noise                           ? RefusalKindOf(*result.noise)
                                                                     : RefusalKindOf(TLoadOutcome::Loaded);
  // The message keeps one line per report, as in a log; the English becomes a single line for
  // str(e).
  Raise(kind, Joined(result.reports, &TOutcomeReport::message, "\n"),
        Joined(result.reports, &TOutcomeReport::english, " "));
}

// The one text serves as both message and English, since this error comes with no reports to take
// a translation from.
void RaiseTooSmall(const std::string& message) { Raise({"TooSmall", "TooSmall"}, message, message); }

}  // namespace mottlex::python
