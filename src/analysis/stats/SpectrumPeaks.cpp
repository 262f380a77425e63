#include "stats/SpectrumPeaks.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "stats/SpectrumBackground.h"

namespace mottlex {
namespace {

// The bins around a peak may stray from their own fits by at most this
// fraction of the peak's ln E (root mean square).
constexpr double kTrustedMisfit = 1.0 / 3;
// Powers below this fraction of the spectrum's mean count as this much: an
// exact pattern leaves rounding residue (or zeros) in its empty bins.
constexpr double kLeastPower = 1e-12;

// z with P(Z > z) = p for a standard normal Z, by bisection.
double UpperNormalQuantile(double p) {
  double low = 0, high = 40;
  for (int i = 0; i < 100; ++i) {
    const double middle = (low + high) / 2;
    (0.5 * std::erfc(middle / std::sqrt(2.0)) > p ? low : high) = middle;
  }
  return (low + high) / 2;
}

// The spread of one segment's |DFT_k|^2 for Gaussian noise: exponential off
// the ends, chi-square with one degree of freedom at bin L/2.
double GaussianSpread(int bin, int segmentLength) { return BinWeight(bin, segmentLength) == 2 ? 1.0 : 2.0; }

// ln P with the empty bins raised to the least power counted; nothing when
// the spectrum has no power at all.
std::vector<double> LogPowers(const std::vector<double>& power) {
  const int last = static_cast<int>(power.size()) - 1;
  double mean = 0;
  for (int k = 1; k <= last; ++k) mean += power[k] / last;
  if (last < 1 || !(mean > 0)) return {};
  std::vector<double> logPower(power.size(), 0.0);
  for (int k = 1; k <= last; ++k) logPower[k] = std::log(std::max(power[k], kLeastPower * mean));
  return logPower;
}

// The background of every bin 1 .. N from `logPower`, each bin's fit in
// `fits`.
std::vector<double> FitContinuum(const std::vector<double>& logPower, const std::vector<char>& leftOut, int neighbours,
                                 std::vector<TBackgroundFit>& fits) {
  fits.assign(logPower.size(), {});
  std::vector<double> background(logPower.size(), 0.0);
  for (std::size_t k = 1; k < logPower.size(); ++k) {
    fits[k] = FitBackgroundAt(logPower, static_cast<int>(k), leftOut, neighbours);
    background[k] = std::exp(fits[k].bins.empty() ? logPower[k] : fits[k].LogValue(logPower));
  }
  return background;
}

class TPeakRule {
 public:
  // Fits the continuum with no bin left out: the first pass.
  TPeakRule(const std::vector<double>& power, int segmentLength, const TPeakSettings& settings)
      : power_(power),
        length_(segmentLength),
        last_(static_cast<int>(power.size()) - 1),
        settings_(settings),
        logPower_(LogPowers(power)) {
    if (logPower_.empty()) {
      background_.assign(power_.size(), 0.0);
    } else {
      Fit(std::vector<char>(power_.size(), 0));
    }
  }

  const std::vector<double>& Background() const { return background_; }

  TPeakSearch Run(const TSpectrumEvidence& evidence) {
    evidence_ = &evidence;
    criticalZ_ = UpperNormalQuantile(kFalseAlarmRate / std::max(1, evidence.testedBins));
    TPeakSearch search;
    if (last_ < 2 || logPower_.empty()) {
      search.background = background_;
      return search;
    }
    std::vector<TSpectrumPeak> peaks = Detect();
    // Once more with the peaks' bins out of every fit: the background under
    // a peak then comes from beyond its skirts.
    std::vector<char> peakBins(power_.size(), 0);
    for (const TSpectrumPeak& peak : peaks) std::fill(&peakBins[peak.firstBin], &peakBins[peak.lastBin] + 1, 1);
    if (peakBins != leftOut_) {
      Fit(peakBins);
      peaks = Detect();
    }
    search.risesAtSegmentLength = Excess(1) >= settings_.ratio && Significance(CandidateOf(1, 1), 1) >= criticalZ_;
    std::stable_sort(peaks.begin(), peaks.end(), [](const TSpectrumPeak& a, const TSpectrumPeak& b) {
      return a.varianceShare > b.varianceShare;
    });
    if (peaks.size() > static_cast<std::size_t>(std::max(0, settings_.maxPeaks))) peaks.resize(settings_.maxPeaks);
    search.peaks = std::move(peaks);
    search.background = background_;
    return search;
  }

 private:
  void Fit(const std::vector<char>& leftOut) {
    leftOut_ = leftOut;
    background_ = FitContinuum(logPower_, leftOut_, settings_.neighbours, fits_);
    lowest_ = *std::min_element(background_.begin() + 1, background_.end());
  }

  double Power(int bin) const { return std::exp(logPower_[bin]); }
  double Excess(int bin) const { return bin >= 1 && bin <= last_ ? Power(bin) / background_[bin] : 0; }

  // A bin, or a bin with the neighbour a period between them shares its
  // power with, measured against backgrounds fitted without it and its
  // immediate neighbours.
  struct TCandidate {
    int first = 0;
    int last = 0;
    std::vector<char> leftOut;         // the bins its fits may not use
    std::vector<TBackgroundFit> fits;  // of bins first..last
    std::vector<double> backgrounds;
    double Excess(int bin, double power) const { return power / backgrounds[bin - first]; }
  };

  TCandidate CandidateOf(int first, int last) const {
    TCandidate candidate{first, last, leftOut_, {}, {}};
    if (first == last) {
      candidate.fits = {fits_[first]};
      candidate.backgrounds = {background_[first]};
      return candidate;
    }
    std::fill(&candidate.leftOut[std::max(1, first - 1)], &candidate.leftOut[std::min(last_, last + 1)] + 1, 1);
    for (int c = first; c <= last; ++c) {
      TBackgroundFit fit = FitBackgroundAt(logPower_, c, candidate.leftOut, settings_.neighbours);
      if (fit.bins.empty()) fit = fits_[c];
      candidate.backgrounds.push_back(std::exp(fit.LogValue(logPower_)));
      candidate.fits.push_back(std::move(fit));
    }
    return candidate;
  }

  // The excess of `bin` beside `candidate` over a background fitted as the
  // candidate's are: a pair's fits reach further out, and its neighbours
  // are measured against the same reach (at the lowest bins, where the fit
  // reaches one way only, that keeps a rise from passing for a peak).
  double OutsideExcess(const TCandidate& candidate, int bin) const {
    if (bin < 1 || bin > last_) return 0;
    if (candidate.first == candidate.last) return Excess(bin);
    const TBackgroundFit fit = FitBackgroundAt(logPower_, bin, candidate.leftOut, settings_.neighbours);
    return fit.bins.empty() ? Excess(bin) : Power(bin) / std::exp(fit.LogValue(logPower_));
  }

  // The excess of `bin` in `candidate` when it passes the rule, else 0.
  double Passes(const TCandidate& candidate, int bin) const {
    const double excess = candidate.Excess(bin, Power(bin));
    if (excess < settings_.ratio) return 0;
    double meanExcess = 0;
    for (int c = candidate.first; c <= candidate.last; ++c) {
      meanExcess += candidate.Excess(c, Power(c)) / (candidate.last - candidate.first + 1);
    }
    const double mark = std::sqrt(settings_.ratio);
    if (meanExcess < mark * OutsideExcess(candidate, candidate.first - 1) ||
        meanExcess < mark * OutsideExcess(candidate, candidate.last + 1)) {
      return 0;
    }
    if (Significance(candidate, bin) < criticalZ_) return 0;
    return BackgroundTrusted(candidate, bin, std::log(excess)) ? excess : 0;
  }

  std::vector<TSpectrumPeak> Detect() const {
    std::vector<TSpectrumPeak> peaks;
    for (int k = 2; k <= last_; ++k) {
      if (!peaks.empty() && k <= peaks.back().lastBin) continue;
      const double excess = Excess(k);
      if (excess < settings_.ratio || excess < Excess(k - 1) || excess < Excess(k + 1)) continue;
      double found = Passes(CandidateOf(k, k), k);
      int first = k, last = k;
      // The neighbour a period between two bins shares its power with, when
      // the bin alone does not pass or the neighbour holds a visible part.
      const int partner = k == 2 || (k < last_ && Excess(k + 1) > Excess(k - 1)) ? k + 1 : k - 1;
      if (partner <= last_ && (found == 0 || Excess(partner) >= std::sqrt(settings_.ratio))) {
        const double pairFound = Passes(CandidateOf(std::min(k, partner), std::max(k, partner)), k);
        if (pairFound > found) found = pairFound, first = std::min(k, partner), last = std::max(k, partner);
      }
      if (found == 0) continue;
      // The skirts: the bins further out that fall away from the peak and
      // still stand the ratio above the background.
      while (first > 2 && Excess(first - 1) <= Excess(first) && Excess(first - 1) >= settings_.ratio) --first;
      while (last < last_ && Excess(last + 1) <= Excess(last) && Excess(last + 1) >= settings_.ratio) ++last;
      TSpectrumPeak peak = PeakOf(first, last, k);
      peak.excessDb = 10 * std::log10(found);
      if (peak.varianceShare >= kMinPeakShare) peaks.push_back(peak);
    }
    return peaks;
  }

  // ln(sum P / sum B) over the candidate's bins (around `bin`) in standard
  // deviations of its sampling spread: by the delta method, each bin's
  // relative deviation weighted by its part in the sums and in the fits.
  double Significance(const TCandidate& candidate, int bin) const {
    double powerSum = 0, backgroundSum = 0;
    for (int c = candidate.first; c <= candidate.last; ++c) {
      powerSum += Power(c);
      backgroundSum += candidate.backgrounds[c - candidate.first];
    }
    if (!(powerSum > backgroundSum)) return 0;
    std::map<int, double> coefficients;
    for (int c = candidate.first; c <= candidate.last; ++c) {
      coefficients[c] += Power(c) / powerSum;
      const TBackgroundFit& fit = candidate.fits[c - candidate.first];
      const double background = candidate.backgrounds[c - candidate.first];
      for (std::size_t i = 0; i < fit.bins.size(); ++i) {
        coefficients[fit.bins[i]] -= fit.weights[i] * background / backgroundSum;
      }
    }
    const double spread = SegmentsSpread(bin);
    double variance = 0;
    for (const auto& [j, coefficient] : coefficients) variance += coefficient * coefficient * spread * Together(j);
    variance /= static_cast<double>(std::max<std::int64_t>(evidence_->segments, 1));
    return std::log(powerSum / backgroundSum) / std::sqrt(variance);
  }

  // The segments' spread around `bin`: the median over its fit's bins, at
  // least that of Gaussian noise (a pattern in the bin itself spreads less).
  double SegmentsSpread(int bin) const {
    std::vector<double> around;
    if (!evidence_->spread.empty()) {
      for (int j : fits_[bin].bins) around.push_back(evidence_->spread[j]);
    }
    double median = 0;
    if (!around.empty()) {
      const std::size_t middle = around.size() / 2;
      std::nth_element(around.begin(), around.begin() + middle, around.end());
      median = around[middle];
      if (around.size() % 2 == 0) median = (median + *std::max_element(around.begin(), around.begin() + middle)) / 2;
    }
    return std::max(GaussianSpread(bin, length_), median);
  }

  // How many segments move together in `bin`: the part of its power above
  // the direction's floor moves with the neighbouring lines as the other
  // direction's continuum says; the floor (grain) does not.
  double Together(int bin) const {
    const double coloured = std::max(0.0, 1 - lowest_ / background_[bin]);
    const double together = 1 + (std::max(evidence_->linesTogether, 1.0) - 1) * coloured * coloured;
    return std::min(together, static_cast<double>(std::max<std::int64_t>(evidence_->segments, 1)));
  }

  // The bins of `bin`'s fit, each fitted again from its own neighbours with
  // the candidate's bins and their neighbours left out, stray from their
  // fits by at most kTrustedMisfit of `logExcess` (root mean square). The
  // peaks found are out of every fit (the second pass), so that harmonics
  // nearby do not count as misfit.
  bool BackgroundTrusted(const TCandidate& candidate, int bin, double logExcess) const {
    std::vector<char> leftOut = candidate.leftOut;
    std::fill(&leftOut[std::max(1, candidate.first - 1)], &leftOut[std::min(last_, candidate.last + 1)] + 1, 1);
    double squares = 0;
    int count = 0;
    for (int j : candidate.fits[bin - candidate.first].bins) {
      if (leftOut[j]) continue;
      const TBackgroundFit fit = FitBackgroundAt(logPower_, j, leftOut, settings_.neighbours);
      if (fit.bins.empty()) continue;
      const double misfit = logPower_[j] - fit.LogValue(logPower_);
      squares += misfit * misfit;
      ++count;
    }
    return count < 3 || std::sqrt(squares / count) <= kTrustedMisfit * logExcess;
  }

  // The component of bins first..last around `bin`: what they hold above
  // the background.
  TSpectrumPeak PeakOf(int first, int last, int bin) const {
    double total = 0;  // the mean segment variance
    for (int k = 0; k <= last_; ++k) total += BinWeight(k, length_) * power_[k] / length_;
    TSpectrumPeak peak;
    peak.firstBin = first;
    peak.lastBin = last;
    peak.bin = bin;
    double weightedFrequency = 0, variance = 0, squaredAmplitude = 0;
    for (int k = first; k <= last; ++k) {
      const double above = std::max(0.0, power_[k] - background_[k]);
      peak.power += above;
      weightedFrequency += above * k / length_;
      const double share = BinWeight(k, length_) * above / length_;
      variance += share;
      // A sinusoid a cos(2 pi k n / L) has the variance a^2 / 2; at the
      // Nyquist bin it is a (-1)^n, of variance a^2.
      squaredAmplitude += BinWeight(k, length_) == 2 ? 2 * share : share;
    }
    peak.frequency = peak.power > 0 ? weightedFrequency / peak.power : static_cast<double>(bin) / length_;
    peak.amplitude = std::sqrt(squaredAmplitude);
    peak.varianceShare = total > 0 ? variance / total : 0;
    return peak;
  }

  const std::vector<double>& power_;
  int length_;
  int last_;
  TPeakSettings settings_;
  std::vector<double> logPower_;
  const TSpectrumEvidence* evidence_ = nullptr;
  double criticalZ_ = 0;
  std::vector<char> leftOut_;
  std::vector<TBackgroundFit> fits_;
  std::vector<double> background_;
  double lowest_ = 0;
};

}  // namespace

TPeakSearch FindPeaks(const std::vector<double>& power, int segmentLength, const TSpectrumEvidence& evidence,
                      const TPeakSettings& settings) {
  return TPeakRule(power, segmentLength, settings).Run(evidence);
}

std::vector<double> BackgroundOf(const std::vector<double>& power, int neighbours) {
  TPeakSettings settings;
  settings.neighbours = neighbours;
  return TPeakRule(power, 0, settings).Background();
}

void FindSpectrumPeaks(TNoiseSpectrum& spectrum, const std::vector<double>& verticalSquareSums,
                       const std::vector<double>& horizontalSquareSums, const TPeakSettings& settings) {
  TDirectionSpectrum& vertical = spectrum.vertical;
  TDirectionSpectrum& horizontal = spectrum.horizontal;
  TPeakRule verticalRule(vertical.power, vertical.segmentLength, settings);
  TPeakRule horizontalRule(horizontal.power, horizontal.segmentLength, settings);
  const int tested = std::max<int>(1, static_cast<int>(vertical.power.size()) - 2) +
                     std::max<int>(1, static_cast<int>(horizontal.power.size()) - 2);
  // Neighbouring columns move together as the rows' spectrum says, and
  // neighbouring rows as the columns' spectrum says.
  const struct {
    TDirectionSpectrum& spectrum;
    TPeakRule& rule;
    const std::vector<double>& squareSums;
    double linesTogether;
  } directions[] = {
      {vertical, verticalRule, verticalSquareSums,
       LinesMovingTogether(horizontal.power, horizontalRule.Background(), horizontal.segmentLength)},
      {horizontal, horizontalRule, horizontalSquareSums,
       LinesMovingTogether(vertical.power, verticalRule.Background(), vertical.segmentLength)},
  };
  for (const auto& direction : directions) {
    TSpectrumEvidence evidence;
    evidence.segments = direction.spectrum.segments;
    evidence.spread = SegmentSpread(direction.spectrum, direction.squareSums);
    evidence.linesTogether = direction.linesTogether;
    evidence.testedBins = tested;
    TPeakSearch search = direction.rule.Run(evidence);
    direction.spectrum.background = std::move(search.background);
    direction.spectrum.peaks = std::move(search.peaks);
    direction.spectrum.risesAtSegmentLength = search.risesAtSegmentLength;
  }
}

}  // namespace mottlex
