// A libtiff handle on an InputFile: reads go through our own file (never a
// path or a FILE*), libtiff's messages go nowhere, its allocations are capped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "AnalysisTypes.h"
#include "InputFile.h"

struct tiff;

namespace mottlex {

// Where libtiff is in our file, and whether it ever asked for bytes beyond
// the end.
struct TTiffStream {
  std::unique_ptr<InputFile> file;
  std::uint64_t position = 0;
  bool readPastEnd = false;
};

// Largest single buffer a Tiff read may need: ours for a row of tiles, or
// libtiff's for one compressed strip or tile.
inline constexpr std::uint64_t kMaxTiffBuffer = std::uint64_t{64} << 20;

class TTiffFile {
 public:
  explicit TTiffFile(std::unique_ptr<InputFile> file);
  ~TTiffFile();
  TTiffFile(const TTiffFile&) = delete;
  TTiffFile& operator=(const TTiffFile&) = delete;

  // False when libtiff could not read the header and first directory.
  bool IsOpen() const { return handle_ != nullptr; }
  tiff* Handle() const { return handle_; }
  std::uint64_t Size() const { return stream_.file->Size(); }

  // The outcome of a failed libtiff call: the file ended before data libtiff
  // asked for, or the data itself is bad.
  TLoadOutcome FailureOutcome() const {
    return stream_.readPastEnd ? TLoadOutcome::InputTruncated : TLoadOutcome::CorruptImage;
  }

 private:
  TTiffStream stream_;
  tiff* handle_ = nullptr;
};

}  // namespace mottlex
