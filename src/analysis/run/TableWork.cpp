/*
 * Measures a table's images on several threads and hands the entries out in input order. Workers
 * claim indexes from a shared counter, measure without the lock and store each entry under mutex_.
 * The caller collects with TakeFrom, moving its index on by the number of entries it received.
 */
#include "run/TableWork.h"

#include <algorithm>
#include <memory>

#include "RunMessages.h"

namespace mottlex {

int TableWorkerCount(std::optional<int> wanted, std::size_t images) {
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t count = wanted ? static_cast<std::size_t>(std::max(*wanted, 1)) : processors;
  // Eight workers wanted for 3 images gives 3; an empty table still gives 1.
  return static_cast<int>(std::max<std::size_t>(1, std::min({count, images, std::size_t{256}})));
}

TTableEntry MeasureTableEntry(const TTableInput& input, const TTableSettings& settings, TGrayImage& store,
                              bool withValues, const TAfterMeasurement& afterEach) {
  TImageMeasurement measurement;
  if (input.unreadableFolder) {
    measurement.failed = true;
    measurement.message = ReportOf(TLoadOutcome::InputNotOpened).message;
  } else {
    measurement = MeasureForTable(input.path, settings, store);
    // Workers get here without holding mutex_, so calls for different images may overlap.
    if (afterEach) afterEach(input, measurement);
  }
  return {TableFields(input.path, measurement, settings.region, settings.Columns(), withValues),
          measurement.failed ? measurement.message : ""};
}

TTableWork::TTableWork(std::vector<TTableInput> images, TTableSettings settings, int workers, bool withValues,
                       TAfterMeasurement afterEach)
    : images_(std::move(images)),
      settings_(std::move(settings)),
      withValues_(withValues),
      afterEach_(std::move(afterEach)),
      finished_(images_.size()) {
  // Started in the body, when the members are initialised, because Work uses them at once.
  for (int k = 0; k < workers; ++k) workers_.emplace_back([this] { Work(); });
}

TTableWork::~TTableWork() {
  // Must come before the joins, which would otherwise wait for all the remaining images; a
  // measurement under way still finishes.
  Abandon();
  for (std::thread& worker : workers_) worker.join();
}

// Measures the next unclaimed image until none is left or the table is
// abandoned.
void TTableWork::Work() {
  // One loaded bitmap's pixels per worker, on the heap; left uninitialised,
  // since a load writes every pixel it measures.
  std::unique_ptr<TGrayImage> store(new TGrayImage);
  for (std::size_t i = next_++; i < images_.size() && !abandoned_; i = next_++) {
    TTableEntry entry = MeasureTableEntry(images_[i], settings_, *store, withValues_, afterEach_);
    const std::lock_guard<std::mutex> lock(mutex_);
    finished_[i] = std::move(entry);
    ready_.notify_one();
  }
}

std::vector<TTableEntry> TTableWork::TakeFrom(std::size_t i, std::chrono::milliseconds wait) {
  std::unique_lock<std::mutex> lock(mutex_);
  // On a timeout the result is empty. An index past the end returns at once, but one already taken
  // waits the full time, as its entry was reset.
  ready_.wait_for(lock, wait, [&] { return i >= finished_.size() || finished_[i].has_value(); });
  std::vector<TTableEntry> taken;
  // Stops at the first gap: with 4, 5 and 7 finished, asking from 4 gives 4 and 5, and 7 stays
  // until 6 is done.
  for (; i < finished_.size() && finished_[i]; ++i) {
    taken.push_back(std::move(*finished_[i]));
    finished_[i].reset();
  }
  return taken;
}

}  // namespace mottlex
