// The program's single pixel store and sample grid, alive for the whole run
// of the program and never reallocated.
#pragma once

#include "AnalysisTypes.h"

namespace mottlex {

TGrayImage& ProgramImage();
TSampleGrid& ProgramGrid();

}  // namespace mottlex
