// Png images as rows of gray samples.
#pragma once

#include <memory>

#include "ImageRows.h"
#include "InputFile.h"

namespace mottlex {

// Reads the header of the Png file; on Loaded the reader delivers its rows.
TLoadResult OpenPngRows(std::unique_ptr<InputFile> file);

}  // namespace mottlex
