// Sequential buffered reading of an input file, for decoders that take their
// bytes in order (RLE8 bitmaps, PNG through libpng, PGM).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "InputFile.h"

namespace mottlex {

class TByteStream {
 public:
  // Starts reading `file` at byte `offset`.
  explicit TByteStream(std::unique_ptr<InputFile> file, std::uint64_t offset = 0);

  // The next byte, or -1 at the end of the file (and on every later call).
  int Next() {
    if (position_ == filled_ && !Refill()) return -1;
    return buffer_[position_++];
  }
  // Copies up to `count` bytes; returns how many there were.
  std::size_t Read(void* out, std::size_t count);

  const InputFile& File() const { return *file_; }

 private:
  bool Refill();
  std::unique_ptr<InputFile> file_;
  std::uint64_t fileOffset_;
  std::vector<std::uint8_t> buffer_;
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
};

}  // namespace mottlex
