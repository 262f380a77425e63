/*
 * Copies a whole image into memory while a run reads it and serves it to later runs through row
 * readers. The observer allocates in Begin, copies in AddRow and hands the samples to the request
 * in End. KeptSource wraps them in an opener that makes a new reader at each load. Readers and
 * openers share ownership of the samples, so these live as long as one of them does.
 */
#include "run/KeptSamples.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>

#include "decode/SampleArray.h"
#include "run/AbsolutePath.h"

namespace mottlex {
namespace {

constexpr std::uint64_t kMegabyte = 1024 * 1024;

std::optional<std::uint64_t> KeepMegabytesSet() {
  const char* text = std::getenv("MOTTLEX_KEEP_MB");
  if (text == nullptr) return std::nullopt;
  std::uint64_t megabytes = 0;
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, megabytes);
  // The whole text must be a number: "12x" stops early and counts as unset. The last test keeps
  // the later product with kMegabyte from wrapping, so 2^44 - 1 is the largest value taken.
  if (stop == text || error != std::errc() || stop != end || megabytes > UINT64_MAX / kMegabyte) return std::nullopt;
  return megabytes;
}

// The kept samples handed on as the file's reader handed them: bottom line
// first or mirrored as it was, under its description. The rows are read
// through the sample-array reader, opened at the first row wanted, so that
// rows passed over (above a region) cost nothing.
class TKeptRows final : public TRowReader {
 public:
  explicit TKeptRows(std::shared_ptr<const TKeptSamples> kept) : kept_(std::move(kept)) {}

  const TImageInfo& Info() const override { return kept_->Info(); }

  TLoadFailure ReadRow(std::uint16_t* samples) override {
    if (!rows_) {
      // Nothing has been read yet, so next_ counts just the rows passed over, and the array begins
      // at the first row wanted.
      TLoadResult opened = OpenSampleArray(ArrayFrom(next_));
      if (opened.outcome != TLoadOutcome::Loaded) return opened.outcome;
      rows_ = std::move(opened.rows);
    }
    ++next_;
    return rows_->ReadRow(samples);
  }

  TLoadFailure SkipRow(std::uint16_t* scratch) override {
    // Once open, the inner reader has its own position, so a skipped row must be read to move it
    // on.
    if (rows_) return ReadRow(scratch);
    ++next_;
    return {};
  }

 private:
  // The samples from the reader's row `first` on, in the reader's order.
  TSampleArray ArrayFrom(std::int32_t first) const {
    const TImageInfo& info = kept_->Info();
    const std::int64_t rowBytes = std::int64_t{info.width} * 2;
    // Rows are stored as displayed, so a bottom-up reader starts low and steps upward: with height
    // 10 and `first` 3 it begins at displayed row 6 and has 7 rows left.
    const std::int32_t displayed = info.bottomUp ? info.height - 1 - first : first;
    TSampleArray array;
    // A mirrored row begins at its last sample and steps back: width 5 starts at index 4.
    array.first = kept_->Row(displayed) + (info.mirrored ? info.width - 1 : 0);
    array.rows = info.height - first;
    array.columns = info.width;
    array.rowStep = info.bottomUp ? -rowBytes : rowBytes;
    array.columnStep = info.mirrored ? -2 : 2;
    array.sampleBytes = 2;
    array.bits = 16;
    return array;
  }

  std::shared_ptr<const TKeptSamples> kept_;
  std::unique_ptr<TRowReader> rows_;
  std::int32_t next_ = 0;  // rows handed on or passed over
};

class TKeepingObserver final : public TRowObserver {
 public:
  // The stamp is taken before the run opens the file.
  explicit TKeepingObserver(TKeepRequest& request) : request_(request), stamp_(StampOf(request.path)) {}

  void Begin(const TImageInfo& info) override {
    // Without a stamp a later change of the file could not be noticed, so nothing is kept.
    if (!stamp_) return;
    // Widened before multiplying: 70000 x 70000 samples take 9.8 billion bytes, more than 32 bits
    // hold.
    const std::uint64_t bytes = std::uint64_t(info.width) * std::uint64_t(info.height) * 2;
    if (bytes > request_.budgetBytes) {
      request_.tooLarge = true;
      return;
    }
    try {
      kept_ = std::make_shared<TKeptSamples>(AbsolutePath(request_.path), *stamp_, info);
    } catch (const std::bad_alloc&) {
      request_.tooLarge = true;  // within the budget, but not to be had now
    }
  }

  void AddRow(std::int32_t row, const std::uint16_t* samples) override {
    // kept_ is null when Begin declined the image; the run then goes on without keeping.
    if (kept_) std::copy_n(samples, kept_->Info().width, kept_->Row(row));
  }

  void End() override { request_.kept = std::move(kept_); }

 private:
  TKeepRequest& request_;
  std::optional<TFileStamp> stamp_;
  std::shared_ptr<TKeptSamples> kept_;
};

}  // namespace

std::optional<TFileStamp> StampOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return TFileStamp{std::uintmax_t(status.st_size),
                    std::int64_t(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

std::uint64_t KeepBudgetBytes() {
  if (const std::optional<std::uint64_t> megabytes = KeepMegabytesSet()) return *megabytes * kMegabyte;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGE_SIZE);
  // sysconf returns -1 for a value it cannot give; a budget of 0 then keeps nothing.
  if (pages <= 0 || pageSize <= 0) return 0;
  return std::uint64_t(pages) * std::uint64_t(pageSize) / 4;
}

// The samples start uninitialised, so each row must be written before it is read.
TKeptSamples::TKeptSamples(std::string absolutePath, TFileStamp stamp, const TImageInfo& info)
    : path_(std::move(absolutePath)),
      stamp_(stamp),
      info_(info),
      samples_(std::make_unique_for_overwrite<std::uint16_t[]>(std::size_t(info.width) * std::size_t(info.height))) {}

bool TKeptSamples::StandFor(const std::string& path) const {
  // A file that can no longer be read has no stamp, and an empty optional never equals stamp_, so
  // the answer is then false.
  return AbsolutePath(path) == path_ && StampOf(path) == stamp_;
}

TImageSource KeptSource(std::shared_ptr<const TKeptSamples> kept) {
  std::string path = kept->Path();
  return TImageSource::InMemoryFromFile(
      [kept] {
        TLoadResult load;
        load.outcome = TLoadOutcome::Loaded;
        load.sizeRead = true;
        load.width = kept->Info().width;
        load.height = kept->Info().height;
        load.info = kept->Info();
        load.rows = std::make_unique<TKeptRows>(kept);
        return load;
      },
      std::move(path));
}

std::unique_ptr<TRowObserver> KeepingObserver(TKeepRequest& request) {
  return std::make_unique<TKeepingObserver>(request);
}

}  // namespace mottlex
