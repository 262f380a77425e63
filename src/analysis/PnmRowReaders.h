// The two ways PNM samples are stored, each as a row reader over the stream
// positioned just after the header.
#pragma once

#include <memory>

#include "ByteStream.h"
#include "ImageRows.h"
#include "PnmHeader.h"

namespace mottlex {

// P4, P5, P6.
std::unique_ptr<TRowReader> MakeBinaryPnmRows(std::unique_ptr<TByteStream> stream, const TPnmHeader& header);

// P1, P2, P3.
std::unique_ptr<TRowReader> MakePlainPnmRows(std::unique_ptr<TByteStream> stream, const TPnmHeader& header);

}  // namespace mottlex
