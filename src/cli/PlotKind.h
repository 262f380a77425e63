// The plots the command line draws.
#pragma once

namespace mottlex {

enum class TPlotKind {
  Profile,   // the ratio against the lag (--plot)
  Spectrum,  // both noise power spectra (--spectrum-plot)
};

}  // namespace mottlex
