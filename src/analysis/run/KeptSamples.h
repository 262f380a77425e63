// The samples of a whole image a run has read, kept in memory within a budget,
// so that later runs on regions of the same file take them from there instead
// of decoding the file again. They are read back through the in-memory
// source (the path the Python module's arrays take), in the order and with
// the description the file's reader gave them: a run on them writes the same
// result file, logs the same lines and fills the same profile as a run on the
// file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "image/RowObserver.h"
#include "run/ImageSource.h"

namespace mottlex {

// What tells a file's contents apart without reading them again.
struct TFileStamp {
  std::uintmax_t size = 0;
  std::int64_t modifiedNs = 0;
  bool operator==(const TFileStamp&) const = default;
};
// The stamp of the regular file at `path`; none when it cannot be read.
std::optional<TFileStamp> StampOf(const std::string& path);

// The most bytes of samples a run keeps: MOTTLEX_KEEP_MB megabytes (whole,
// 0 keeps nothing) when set and valid, else a quarter of the machine's
// physical memory.
std::uint64_t KeepBudgetBytes();

class TKeptSamples;

// What a run asks to keep, and what it kept: filled by the run's thread; read
// only once the run has ended.
struct TKeepRequest {
  std::string path;  // the file the run reads
  std::uint64_t budgetBytes = 0;
  // The samples once every row has been read and they fit the budget.
  std::shared_ptr<const TKeptSamples> kept;
  // The image was read but did not fit the budget.
  bool tooLarge = false;
};

class TKeptSamples {
 public:
  TKeptSamples(std::string absolutePath, TFileStamp stamp, const TImageInfo& info);

  // The file the samples came from, absolute.
  const std::string& Path() const { return path_; }
  // Whether they still stand for the file at `path`: the same file, its
  // size and modification time unchanged.
  bool StandFor(const std::string& path) const;

  // Displayed row `row` (from the top), left to right as displayed.
  std::uint16_t* Row(std::int32_t row) { return samples_.get() + std::size_t(row) * std::size_t(info_.width); }
  const std::uint16_t* Row(std::int32_t row) const {
    return samples_.get() + std::size_t(row) * std::size_t(info_.width);
  }
  // The description the file's reader gave.
  const TImageInfo& Info() const { return info_; }

 private:
  std::string path_;
  TFileStamp stamp_;
  TImageInfo info_;
  std::unique_ptr<std::uint16_t[]> samples_;  // width x height, displayed
};

// The samples as a run's image, named as the file is: the run's profile
// records the file's absolute path and its messages name the file.
TImageSource KeptSource(std::shared_ptr<const TKeptSamples> kept);

// The observer that keeps every row of the image it is shown into
// `request` (which must outlive it), when the image fits the budget.
std::unique_ptr<TRowObserver> KeepingObserver(TKeepRequest& request);

}  // namespace mottlex
