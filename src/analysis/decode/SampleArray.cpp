/*
 * Serves a caller's in-memory 2-D array as a row reader, without copying the array as a whole.
 * OpenSampleArray checks the size first, then the sample format, and returns either a refusal or a
 * result whose reader is instantiated for 1- or 2-byte samples. Each ReadRow then widens one row
 * to 16 bits and checks its largest sample against the stated bits. The reader keeps the caller's
 * pointer, so the array must outlive it.
 */
#include "decode/SampleArray.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "decode/Decoders.h"

namespace mottlex {
namespace {

// ---- One row, wherever its samples lie -----------------------------------

template <class Sample>
Sample SampleAt(const std::uint8_t* at) {
  Sample sample;
  std::memcpy(&sample, at, sizeof sample);  // any alignment
  return sample;
}

// The row's samples into `samples`, and the largest of them.
template <class Sample>
std::uint16_t CopyAdjacent(const std::uint8_t* row, std::int32_t width, std::uint16_t* samples) {
  std::uint16_t largest = 0;
  for (std::int32_t c = 0; c < width; ++c) {
    samples[c] = SampleAt<Sample>(row + std::int64_t{c} * std::int64_t{sizeof(Sample)});
    largest = std::max(largest, samples[c]);
  }
  return largest;
}

// For a column step other than the sample size, negative ones included: with step -2, column 3 is
// read 6 bytes before `row`.
template <class Sample>
std::uint16_t CopyStepping(const std::uint8_t* row, std::int32_t width, std::int64_t step, std::uint16_t* samples) {
  std::uint16_t largest = 0;
  for (std::int32_t c = 0; c < width; ++c) {
    samples[c] = SampleAt<Sample>(row + c * step);
    largest = std::max(largest, samples[c]);
  }
  return largest;
}

template <class Sample>
class TArrayRows final : public TRowReader {
 public:
  TArrayRows(const TSampleArray& array, const TImageInfo& info) : array_(array), info_(info) {}

  const TImageInfo& Info() const override { return info_; }

  TLoadFailure ReadRow(std::uint16_t* samples) override {
    // Rows are found from row 0 by a signed step, so a negative rowStep walks down in memory. No
    // row count is checked here: callers ask for at most info_.height rows.
    const std::uint8_t* row = static_cast<const std::uint8_t*>(array_.first) + next_++ * array_.rowStep;
    const std::uint16_t largest = array_.columnStep == std::int64_t{sizeof(Sample)}
                                      ? CopyAdjacent<Sample>(row, info_.width, samples)
                                      : CopyStepping<Sample>(row, info_.width, array_.columnStep, samples);
    // Checked once per row, after the copy, so a refused row has already been written to
    // `samples`.
    if (largest > info_.maxValue) return TLoadOutcome::SampleAboveBits;
    return {};
  }

 private:
  TSampleArray array_;
  TImageInfo info_;
  std::int64_t next_ = 0;
};

// The size is reported with the refusal only when both sides fit 32 bits; otherwise sizeRead stays
// false and the narrowing casts are skipped.
TLoadResult Refused(TLoadOutcome outcome, const TSampleArray& array) {
  constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
  TLoadResult result;
  result.outcome = outcome;
  result.sizeRead = array.rows <= kLargest && array.columns <= kLargest;
  if (result.sizeRead) {
    result.width = static_cast<std::int32_t>(array.columns);
    result.height = static_cast<std::int32_t>(array.rows);
  }
  return result;
}

}  // namespace

TLoadResult OpenSampleArray(const TSampleArray& array) {
  if (const TLoadFailure size = CheckStreamedSize(array.columns, array.rows)) return Refused(*size, array);
  if ((array.sampleBytes != 1 && array.sampleBytes != 2) || array.bits < 1 || array.bits > 8 * array.sampleBytes) {
    return Refused(TLoadOutcome::UnsupportedSamples, array);
  }
  TImageInfo info;
  info.width = static_cast<std::int32_t>(array.columns);
  info.height = static_cast<std::int32_t>(array.rows);
  info.bitsPerSample = array.bits;
  // The range check on bits above keeps this shift valid: 12 bits give 4095, 16 give 65535.
  info.maxValue = (std::uint32_t{1} << array.bits) - 1;
  info.pixelsPerMetreX = array.pixelsPerMetreX;
  info.pixelsPerMetreY = array.pixelsPerMetreY;
  TLoadResult result;
  result.outcome = TLoadOutcome::Loaded;
  result.sizeRead = true;
  result.width = info.width;
  result.height = info.height;
  result.info = info;
  if (array.sampleBytes == 1) {
    result.rows = std::make_unique<TArrayRows<std::uint8_t>>(array, info);
  } else {
    result.rows = std::make_unique<TArrayRows<std::uint16_t>>(array, info);
  }
  return result;
}

}  // namespace mottlex
