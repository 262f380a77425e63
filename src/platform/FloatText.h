// Float-to-text conversion for values shown to the user.
#pragma once

#include <string>

namespace mottlex {

// General format with 15 significant digits: fixed notation for magnitudes
// from 1e-5 up to 1e15, scientific notation ("1.5E-7") otherwise; trailing
// zeros and a trailing decimal separator are dropped.
std::string FloatToStr(double value);

// The decimal separator FloatToStr uses. "." until set.
const std::string& DecimalSeparator();
void SetDecimalSeparator(const std::string& separator);

// Sets the decimal separator from the user's locale settings (LC_ALL,
// LC_NUMERIC, LANG) without changing the process's C locale. Call once at
// start-up.
void UseLocaleDecimalSeparator();

}  // namespace mottlex
