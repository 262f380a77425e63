// Table mode's workers: images measured on N threads, each with a pixel
// store of its own, and their rows handed back in input order as soon as
// every earlier row is ready. The command line writes them to its table; the
// Python module makes its rows of them.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "output/TableRow.h"
#include "run/TableInputs.h"
#include "run/TableMeasure.h"

namespace mottlex {

// One image's row: its fields, and why it failed (empty: measured).
struct TTableEntry {
  std::vector<TTableField> fields;
  std::string failure;
};

// Called right after an image is measured, before its row is made (the
// command line writes the image's own files there; it may fail the image).
using TAfterMeasurement = std::function<void(const TTableInput&, TImageMeasurement&)>;

// One image's row, measured on the calling thread with `store` (a cluster's
// task measures one image so). With `withValues`, its fields carry their
// values too.
TTableEntry MeasureTableEntry(const TTableInput& input, const TTableSettings& settings, TGrayImage& store,
                              bool withValues = false, const TAfterMeasurement& afterEach = {});

// The workers a table gets: `wanted` (all processors when none), no more than
// the images and 256, at least one.
int TableWorkerCount(std::optional<int> wanted, std::size_t images);

class TTableWork {
 public:
  // Starts `workers` threads on `images`; `afterEach` is called on them.
  TTableWork(std::vector<TTableInput> images, TTableSettings settings, int workers, bool withValues = false,
             TAfterMeasurement afterEach = {});
  // Abandons the images no worker has started and waits for the workers.
  ~TTableWork();
  TTableWork(const TTableWork&) = delete;
  TTableWork& operator=(const TTableWork&) = delete;

  // Waits (up to `wait`) for image `i`'s row, then takes every finished row
  // from `i` on, in order; none when `i`'s is not ready yet.
  std::vector<TTableEntry> TakeFrom(std::size_t i, std::chrono::milliseconds wait);

  // Workers start no further image.
  void Abandon() { abandoned_ = true; }

 private:
  void Work();

  const std::vector<TTableInput> images_;
  const TTableSettings settings_;
  const bool withValues_;
  const TAfterMeasurement afterEach_;
  std::vector<std::optional<TTableEntry>> finished_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> abandoned_{false};
  // Last: started once everything above is in place, stopped first.
  std::vector<std::thread> workers_;
};

}  // namespace mottlex
