// What the plots share about their axes.
#pragma once

namespace mottlex {

// A step of 1, 2 (or 2.5) or 5 times a power of ten that gives at most
// `maxTicks` steps over `range` (> 0); whole steps only when `integral`.
double NiceStep(double range, int maxTicks, bool integral);

// The decimals a label needs at this step: 0 for whole steps, else enough
// for the step's first digit.
int DecimalsForStep(double step);

}  // namespace mottlex
