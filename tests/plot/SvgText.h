// The text an SVG file shows, for tests of the plots.
#pragma once

#include <QString>

#include <string>

namespace mottlex::testing {

// The text of every element of the SVG file at `path`, run after run (a line
// of mixed scripts comes as several runs); the file must parse as XML with
// an <svg> root.
QString SvgText(const std::string& path);

}  // namespace mottlex::testing
