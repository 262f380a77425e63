#include "output/FixedDecimal.h"

#include <charconv>

namespace mottlex {

std::string FixedDecimal(double value, int decimals) {
  char buffer[400];  // room for the largest double in fixed notation
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
  return std::string(buffer, end);
}

}  // namespace mottlex
