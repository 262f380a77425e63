// How every decoder reads its file: TInputFile for reads at a position,
// TByteStream for bytes taken in order through one buffer.
#pragma once

#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mottlex {

// Read-only access to an input file: a regular file, opened without blocking
// (a FIFO or device never stalls the run) and closed exactly once.
class TInputFile {
 public:
  explicit TInputFile(const std::string& path);
  ~TInputFile();
  TInputFile(const TInputFile&) = delete;
  TInputFile& operator=(const TInputFile&) = delete;

  // False when the path names no readable regular file.
  bool IsOpen() const { return descriptor_ >= 0; }
  std::uint64_t Size() const { return size_; }

  // The same open file once more, for a second reading beside the first
  // (reads never share a position). Not open when the system refuses.
  std::unique_ptr<TInputFile> Duplicate() const;

  // Reads up to `count` bytes at `offset`; returns how many were read (fewer
  // only at the end of the file or on a read error).
  std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const;

  // Scatters consecutive bytes from `offset` into the given pieces; returns
  // true when every piece was filled.
  bool ReadScattered(std::uint64_t offset, const iovec* pieces, int pieceCount) const;

 private:
  TInputFile() = default;

  int descriptor_ = -1;
  std::uint64_t size_ = 0;
};

// Buffered reading of an input file from a position on: byte by byte (Next),
// in blocks (Read), or as a window of contiguous bytes the caller parses in
// place (Ensure, Data, Consume). Seek moves the position.
class TByteStream {
 public:
  // Starts reading `file` at byte `offset`.
  explicit TByteStream(std::unique_ptr<TInputFile> file, std::uint64_t offset = 0);

  // The next byte, or -1 at the end of the file (and on every later call).
  int Next() {
    if (position_ == end_ && !Refill(1)) return -1;
    return buffer_[position_++];
  }

  // Copies up to `count` bytes; returns how many there were.
  std::size_t Read(void* out, std::size_t count);

  // Makes at least `count` bytes (at most the buffer's size) readable at
  // Data() unless the file ends first; returns how many are.
  std::size_t Ensure(std::size_t count) {
    if (end_ - position_ < count) Refill(count);
    return end_ - position_;
  }
  const std::uint8_t* Data() const { return buffer_.data() + position_; }
  void Consume(std::size_t count) { position_ += count; }

  // Where the next byte comes from, and moving there.
  std::uint64_t Position() const { return fileOffset_ - (end_ - position_); }
  void Seek(std::uint64_t offset);

  const TInputFile& File() const { return *file_; }

 private:
  // Keeps the unread bytes and reads more after them; false when none came.
  bool Refill(std::size_t wanted);

  std::unique_ptr<TInputFile> file_;
  std::uint64_t fileOffset_;  // the file position just after the buffered bytes
  std::vector<std::uint8_t> buffer_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
};

}  // namespace mottlex
