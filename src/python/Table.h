// The module's entries on the core's table (run/TableWork): a table's rows
// on worker threads, one row on the calling thread (a cluster's task), the
// inputs a table takes from folders, and the columns.
#pragma once

#include <pybind11/pybind11.h>

namespace mottlex::python {

void DefineTable(pybind11::module_& module);

}  // namespace mottlex::python
