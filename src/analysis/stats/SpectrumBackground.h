// The continuum under a spectrum, what its peaks are measured against: at
// each bin a least-squares quadratic in the bin number, fitted to the
// logarithm of the power of the bins around it with the bin itself and its
// immediate neighbours left out. In the logarithm a slope, a steep rise
// towards 0 (mottle) or a broad hump is a smooth curve the fit follows; a
// narrow peak is not, and the bins that would carry it are not in its fit.
#pragma once

#include <vector>

namespace mottlex {

// The fit at one bin: the bins it used and each one's weight, the logarithm
// of the background being the weighted sum of theirs. A bin the fit set
// aside as standing out of the continuum has the weight 0. Empty when no
// bin could be used.
struct TBackgroundFit {
  std::vector<int> bins;
  std::vector<double> weights;

  double LogValue(const std::vector<double>& logPower) const;
};

// The fit at `bin` (1 .. N) of `logPower` (ln P of bins 0 .. N; bin 0 is
// never used): `neighbours` bins on each side beyond bin - 1 and bin + 1
// (bin 1 may serve bin 2, which has no other bin to its left), skipping the
// bins `leftOut` marks; where one side runs out, the other gives more and
// the fit is a straight line. Bins standing out above the continuum are
// set aside: the fit starts from the lowest two thirds of them, then takes
// back every bin less than 1.5 dB and three robust deviations above it.
TBackgroundFit FitBackgroundAt(const std::vector<double>& logPower, int bin, const std::vector<char>& leftOut,
                               int neighbours);

}  // namespace mottlex
