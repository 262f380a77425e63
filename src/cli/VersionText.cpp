/*
 * Builds the version report as one string: the program's line, one line for each core library,
 * then the Qt line.
 */
#include "VersionText.h"

#include <optional>

#include "run/LibraryVersions.h"
#if defined(MOTTLEX_HAVE_PLOT)
#include "PlotLoader.h"
#endif

namespace mottlex {
namespace {

std::optional<std::string> QtVersion() {
#if defined(MOTTLEX_HAVE_PLOT)
  return QtVersionThroughPlotModule();
#else
  // A build without the plot module has no Qt version to ask for, so the report falls back to "not
  // available".
  return std::nullopt;
#endif
}

}  // namespace

std::string VersionText() {
  std::string text = std::string("mottlex-cli ") + MOTTLEX_VERSION + "\n";
  for (const TLibraryVersion& library : CoreLibraryVersions()) text += library.name + ": " + library.version + "\n";
  return text + "Qt: " + QtVersion().value_or("not available") + "\n";
}

}  // namespace mottlex
