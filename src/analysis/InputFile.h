// Read-only access to the input bitmap: a regular file, opened without
// blocking (a FIFO or device never stalls the run) and closed exactly once.
#pragma once

#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace mottlex {

class InputFile {
 public:
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // False when the path names no readable regular file.
  bool IsOpen() const { return descriptor_ >= 0; }
  std::uint64_t Size() const { return size_; }

  // Reads up to `count` bytes at `offset`; returns how many were read (fewer
  // only at the end of the file or on a read error).
  std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const;

  // Scatters consecutive bytes from `offset` into the given pieces; returns
  // true when every piece was filled.
  bool ReadScattered(std::uint64_t offset, const iovec* pieces, int pieceCount) const;

 private:
  int descriptor_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace mottlex
