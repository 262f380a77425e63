// The sums of a streamed image on several threads: the reading thread reads
// every row in order (its observers see them as with one thread), cuts them
// into bands and hands the bands to helper threads, taking one itself when
// they are all busy. The result is the one thread's to the last digit.
#pragma once

#include <cstdint>

#include "image/RowReader.h"
#include "Outcomes.h"
#include "stats/NoiseSums.h"

namespace mottlex {

// The rows of a band for rows of `width` samples: about a megabyte of
// samples, within 64 to 256 rows.
std::int32_t BandRowsFor(std::int32_t width);

// Reads every row of `rows` into `sums` on up to `threads` threads; with one
// thread, or an image of one band, exactly GatherNoiseSums.
TLoadFailure GatherNoiseSumsOnThreads(TRowReader& rows, TNoiseSums& sums, int lags, int threads);

}  // namespace mottlex
