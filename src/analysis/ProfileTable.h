// The profile's lags as a table of text: the command line's profile file
// (commas) and the profile window's Copy (tabs) write the same rows.
#pragma once

#include <string>

#include "NoiseProfile.h"

namespace mottlex {

// A header line, then one line per lag: lag, vertical SD, ratio and count,
// horizontal SD, ratio and count; five decimals with "." whatever the
// locale; LF line ends.
std::string ProfileTableText(const TNoiseProfile& profile, char separator);

// "3.47 px (88.1 µm)", "3.47 px", "> 64 px" or "none", for one direction.
std::string GrainLengthText(const TNoiseProfile& profile, bool vertical);

}  // namespace mottlex
