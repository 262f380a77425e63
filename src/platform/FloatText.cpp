#include "FloatText.h"

#include <langinfo.h>
#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace mottlex {
namespace {

constexpr int kSignificantDigits = 15;

std::string& SeparatorStorage() {
  static std::string separator = ".";
  return separator;
}

// Drops trailing zeros of a digit string's fraction, and the point if nothing
// is left after it.
void TrimFraction(std::string& digits) {
  if (digits.find('.') == std::string::npos) return;
  while (digits.back() == '0') digits.pop_back();
  if (digits.back() == '.') digits.pop_back();
}

std::string WithSeparator(std::string text) {
  const auto point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, DecimalSeparator());
  return text;
}

// Formats with std::to_chars, which ignores the C locale: the process locale
// may use a comma, and the separator is ours to place.
std::string Format(double value, std::chars_format format, int precision) {
  char buffer[400];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision).ptr;
  return std::string(buffer, end);
}

std::string Scientific(double value) {
  const std::string text = Format(value, std::chars_format::scientific, kSignificantDigits - 1);
  const auto e = text.find('e');
  std::string mantissa = text.substr(0, e);
  const int exponent = std::atoi(text.c_str() + e + 1);
  TrimFraction(mantissa);
  return WithSeparator(mantissa) + "E" + std::to_string(exponent);
}

}  // namespace

std::string FloatToStr(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (value == 0) return "0";
  // Round to 15 significant digits first: the rounded value decides the form.
  const std::string rounded = Format(value, std::chars_format::scientific, kSignificantDigits - 1);
  const int exponent = std::atoi(rounded.c_str() + rounded.find('e') + 1);
  if (exponent < -5 || exponent >= kSignificantDigits) return Scientific(value);
  std::string text = Format(value, std::chars_format::fixed, kSignificantDigits - 1 - exponent);
  TrimFraction(text);
  return WithSeparator(text);
}

const std::string& DecimalSeparator() { return SeparatorStorage(); }

void SetDecimalSeparator(const std::string& separator) {
  SeparatorStorage() = separator.empty() ? "." : separator;
}

void UseLocaleDecimalSeparator() {
  locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (user == static_cast<locale_t>(0)) return;  // unknown locale: keep "."
  SetDecimalSeparator(nl_langinfo_l(RADIXCHAR, user));
  freelocale(user);
}

}  // namespace mottlex
