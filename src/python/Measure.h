// The module's entries on the core's run (run/) for one image and for repeat
// scans. Each releases the interpreter's lock while the run reads.
#pragma once

#include <pybind11/pybind11.h>

namespace mottlex::python {

void DefineMeasure(pybind11::module_& module);

}  // namespace mottlex::python
