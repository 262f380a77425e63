// Tiff images as rows of gray samples.
#pragma once

#include <memory>

#include "ImageRows.h"
#include "InputFile.h"

namespace mottlex {

// Reads the header of the Tiff file; on Loaded the reader delivers its rows.
TLoadResult OpenTiffRows(std::unique_ptr<InputFile> file);

}  // namespace mottlex
