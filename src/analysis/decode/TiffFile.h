// A libtiff handle on one of our input files: libtiff reads through our own
// stream (never a path or a FILE*), its messages go nowhere, its
// allocations are capped. Only the TIFF reader's files include this.
#pragma once

#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "decode/InputFile.h"
#include "Outcomes.h"

namespace mottlex {

// Largest single buffer a TIFF read may need: ours for a row of tiles, or
// libtiff's for one compressed strip or tile.
inline constexpr std::uint64_t kMaxTiffBuffer = std::uint64_t{64} << 20;

// Where libtiff reads, and what it noticed on the way.
struct TTiffStream {
  explicit TTiffStream(std::unique_ptr<TInputFile> file) : bytes(std::move(file)) {}
  TByteStream bytes;
  bool readPastEnd = false;  // libtiff asked for bytes beyond the end
  bool dataEndedEarly = false;  // a decoder warned that its data ended before its rows did
};

class TTiffFile {
 public:
  explicit TTiffFile(std::unique_ptr<TInputFile> file);
  ~TTiffFile();
  TTiffFile(const TTiffFile&) = delete;
  TTiffFile& operator=(const TTiffFile&) = delete;

  // False when libtiff could not read the header and first directory.
  bool IsOpen() const { return handle_ != nullptr; }
  TIFF* Handle() const { return handle_; }
  std::uint64_t Size() const { return stream_.bytes.File().Size(); }

  // The same file opened once more, its first directory read anew: a
  // second reader with a position of its own.
  std::unique_ptr<TTiffFile> Reopen() const;

  // The outcome of a failed libtiff call: the file ended before data libtiff
  // asked for, or the data itself is bad.
  TLoadOutcome FailureOutcome() const {
    return stream_.readPastEnd ? TLoadOutcome::InputTruncated : TLoadOutcome::CorruptImage;
  }

  // True once a decoder found its data ending before the rows it must fill
  // (fax data): libtiff then fills them with white and only warns.
  bool DataEndedEarly() const { return stream_.dataEndedEarly; }

  // The images the file holds, by following the directories' links. A link
  // past the end only ends the count: it says nothing of the first image.
  int PageCount() {
    const bool readPastEnd = stream_.readPastEnd;
    const int count = std::max<int>(1, TIFFNumberOfDirectories(handle_));
    stream_.readPastEnd = readPastEnd;
    return count;
  }

 private:
  TTiffStream stream_;
  TIFF* handle_ = nullptr;
};

}  // namespace mottlex
