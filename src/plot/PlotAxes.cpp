#include "PlotAxes.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace mottlex {

double NiceStep(double range, int maxTicks, bool integral) {
  const double rough = range / std::max(1, maxTicks);
  const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
  for (double factor : {1.0, 2.0, 2.5, 5.0}) {
    const double step = factor * magnitude;
    if (integral && (step < 1 || std::floor(step) != step)) continue;
    if (step >= rough) return step;
  }
  return 10 * magnitude;
}

int DecimalsForStep(double step) {
  if (step >= 1 - 1e-12) return 0;
  const int decimals = static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  // 2.5 x 10^-k needs one decimal more than its power.
  const double scaled = step * std::pow(10.0, decimals);
  return std::fabs(scaled - std::round(scaled)) > 1e-6 ? decimals + 1 : decimals;
}

}  // namespace mottlex
