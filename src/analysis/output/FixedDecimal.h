// Every number the tool writes with a fixed count of decimals (the result
// file, the profile table, the table mode, the window's texts) comes from
// here: "." as the decimal point whatever the locale.
#pragma once

#include <string>

namespace mottlex {

// `value` in fixed notation with `decimals` decimals, rounded to nearest with
// ties to even from its exact binary value.
std::string FixedDecimal(double value, int decimals);

}  // namespace mottlex
