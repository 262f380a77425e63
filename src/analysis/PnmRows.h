// Pnm images as rows of gray samples.
#pragma once

#include <memory>

#include "ImageRows.h"
#include "InputFile.h"

namespace mottlex {

// Reads the header of the Pnm file; on Loaded the reader delivers its rows.
TLoadResult OpenPnmRows(std::unique_ptr<InputFile> file);

}  // namespace mottlex
