// The compiled half of the Python package mottlex: the core's run, tables
// and limits. The package's .py files give them their Python shape.
#include <pybind11/pybind11.h>

#include "Measure.h"
#include "run/RunThreads.h"
#include "run/TableWork.h"
#include "stats/NoiseProfile.h"
#include "stats/NoiseSpectrum.h"
#include "stats/NoiseSums.h"
#include "Table.h"

namespace py = pybind11;

namespace {

// The ranges the command line accepts, so that the module checks its
// arguments against the same numbers.
py::dict Limits() {
  py::dict limits;
  limits["result_lags"] = mottlex::kResultLags;
  limits["default_profile_lags"] = mottlex::kDefaultProfileLags;
  limits["max_profile_lags"] = mottlex::kMaxProfileLags;
  limits["max_threads"] = mottlex::kMaxRunThreads;
  limits["default_segment"] = mottlex::kDefaultSegmentLength;
  limits["min_segment"] = mottlex::kMinSegmentLength;
  limits["max_segment"] = mottlex::kMaxSegmentLength;
  limits["default_peak_ratio"] = mottlex::TPeakSettings{}.ratio;
  limits["min_peak_ratio"] = mottlex::kMinPeakRatio;  // exclusive
  limits["max_peak_ratio"] = mottlex::kMaxPeakRatio;
  limits["default_peak_neighbours"] = mottlex::TPeakSettings{}.neighbours;
  limits["min_peak_neighbours"] = mottlex::kMinPeakNeighbours;
  limits["max_peak_neighbours"] = mottlex::kMaxPeakNeighbours;
  limits["max_scans"] = mottlex::kMaxSummedImages;
  return limits;
}

}  // namespace

PYBIND11_MODULE(_mottlex, module) {
  module.doc() = "The compiled half of mottlex: see the package mottlex.";
  module.attr("__version__") = MOTTLEX_VERSION;
  module.attr("LIMITS") = Limits();
  mottlex::python::DefineMeasure(module);
  mottlex::python::DefineTable(module);
}
