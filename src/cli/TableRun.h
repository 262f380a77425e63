// Table mode: many images measured on worker threads, one line each, written
// in the order given as soon as every earlier line is ready.
#pragma once

#include "CliOptions.h"

namespace mottlex {

// The exit status: 0 when every image was measured, 1 when any failed or the
// table could not be written, 2 for a usage error found on the way.
int RunTable(const TCliOptions& options);

}  // namespace mottlex
