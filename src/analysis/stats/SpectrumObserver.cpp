#include "stats/SpectrumObserver.h"

#include <algorithm>

#include "stats/SpectrumPeaks.h"
#include "VectorClones.h"

namespace mottlex {
namespace {

// `count` runs of `length` samples from `samples`, one after the other, into
// slots `distance` apart.
MOTTLEX_VECTOR_CLONES
void CopySegments(const std::uint16_t* samples, int count, int length, double* slots, int distance) {
  for (int s = 0; s < count; ++s) {
    for (int n = 0; n < length; ++n) slots[std::size_t(s) * distance + n] = samples[std::size_t(s) * length + n];
  }
}

// Columns of `rows` rows of `block` (`width` samples a row) into slots
// `distance` apart: a transposition, in tiles of a few columns so that the
// rows are read in order and the slots written stay in the cache.
MOTTLEX_VECTOR_CLONES
void CopyColumns(const std::uint16_t* block, std::size_t width, int rows, int columns, double* slots,
                 std::size_t distance) {
  constexpr int kTile = 16;
  for (int first = 0; first < columns; first += kTile) {
    const int tile = std::min(kTile, columns - first);
    for (int n = 0; n < rows; ++n) {
      const std::uint16_t* source = block + n * width + first;
      for (int c = 0; c < tile; ++c) slots[(first + c) * distance + n] = source[c];
    }
  }
}

// The most worker threads the transforms take: the batches are added to the
// sums one after the other, which more workers would only wait on.
constexpr int kMostWorkers = 4;

}  // namespace

TSpectrumObserver::TSpectrumObserver(const TSpectrumSettings& settings, std::optional<TNoiseSpectrum>& result)
    : settings_(settings), result_(result) {}

void TSpectrumObserver::Begin(const TImageInfo& info) {
  info_ = info;
  const int horizontalLength = SegmentLengthAlong(settings_.segmentLength, info.width);
  const int verticalLength = VerticalSegmentLength(settings_.segmentLength, info.width, info.height);
  const std::int32_t segmentsPerRow = info.width / horizontalLength;
  const std::int32_t blocks = info.height / verticalLength;
  horizontal_.reset();
  vertical_.reset();
  // The reading thread is one of the run's threads; the others transform.
  const int workers = std::min(settings_.threads - 1, kMostWorkers);
  workers_ = workers > 0 ? std::make_unique<THelperThreads>(workers) : nullptr;
  horizontal_ = std::make_unique<TSegmentPowerSum>(horizontalLength, std::int64_t{segmentsPerRow} * info.height,
                                                   workers_.get());
  vertical_ = std::make_unique<TSegmentPowerSum>(verticalLength, std::int64_t{blocks} * info.width, workers_.get());
  blockRows_ = blocks * verticalLength;
  block_.assign(static_cast<std::size_t>(verticalLength) * info.width, 0);
  rowsInBlock_ = 0;
}

void TSpectrumObserver::AddRow(std::int32_t row, const std::uint16_t* samples) {
  AddRowSegments(samples);
  KeepInBlock(row, samples);
}

void TSpectrumObserver::AddRowSegments(const std::uint16_t* samples) {
  const int length = horizontal_->Length();
  const std::int32_t segments = info_.width / length;
  for (std::int32_t done = 0; done < segments;) {
    int granted = 0;
    double* slots = horizontal_->Slots(segments - done, granted);
    CopySegments(samples + std::size_t(done) * length, granted, length, slots, horizontal_->Distance());
    horizontal_->Commit(granted);
    done += granted;
  }
}

void TSpectrumObserver::KeepInBlock(std::int32_t row, const std::uint16_t* samples) {
  if (row < 0 || row >= blockRows_) return;
  // Rows arrive in order, upwards or downwards, so each block's rows come
  // together; each takes its place in the block by its row from the top.
  const int length = vertical_->Length();
  std::copy_n(samples, info_.width, block_.begin() + std::size_t(row % length) * info_.width);
  if (++rowsInBlock_ < length) return;
  AddBlockColumns();
  rowsInBlock_ = 0;
}

void TSpectrumObserver::AddBlockColumns() {
  const std::size_t width = static_cast<std::size_t>(info_.width);
  for (std::size_t done = 0; done < width;) {
    int granted = 0;
    double* slots = vertical_->Slots(static_cast<int>(width - done), granted);
    CopyColumns(block_.data() + done, width, vertical_->Length(), granted, slots, vertical_->Distance());
    vertical_->Commit(granted);
    done += static_cast<std::size_t>(granted);
  }
}

void TSpectrumObserver::End() {
  TNoiseSpectrum spectrum;
  spectrum.vertical = SpectrumOf(vertical_->Finish(), vertical_->Length(), vertical_->Segments(),
                                 info_.pixelsPerMetreY);
  spectrum.horizontal = SpectrumOf(horizontal_->Finish(), horizontal_->Length(), horizontal_->Segments(),
                                   info_.pixelsPerMetreX);
  FindSpectrumPeaks(spectrum, vertical_->SquareSums(), horizontal_->SquareSums(), settings_.peaks);
  result_ = std::move(spectrum);
  block_ = {};
}

}  // namespace mottlex
