#include "decode/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace mottlex {

// ---- TInputFile --------------------------------------------------------------

TInputFile::TInputFile(const std::string& path) {
  // O_NONBLOCK keeps open() from waiting for a writer on a FIFO; the file is
  // then refused anyway, since only regular files are read.
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return;
  }
  descriptor_ = descriptor;
  size_ = static_cast<std::uint64_t>(status.st_size);
}

TInputFile::~TInputFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::size_t TInputFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(descriptor_, bytes + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

bool TInputFile::ReadScattered(std::uint64_t offset, const iovec* pieces, int pieceCount) const {
  std::size_t expected = 0;
  for (int i = 0; i < pieceCount; ++i) expected += pieces[i].iov_len;
  ssize_t got;
  do {
    got = ::preadv(descriptor_, pieces, pieceCount, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  // A regular file gives everything asked for unless it ends early.
  return got >= 0 && static_cast<std::size_t>(got) == expected;
}

// ---- TByteStream -------------------------------------------------------------

namespace {
// Large enough for the longest RLE8 command many times over, and for a few
// PNG chunks or PNM rows per read.
constexpr std::size_t kStreamBuffer = std::size_t{1} << 18;
}  // namespace

TByteStream::TByteStream(std::unique_ptr<TInputFile> file, std::uint64_t offset)
    : file_(std::move(file)), fileOffset_(offset), buffer_(kStreamBuffer) {}

bool TByteStream::Refill(std::size_t wanted) {
  const std::size_t kept = end_ - position_;
  if (kept >= wanted) return true;
  std::memmove(buffer_.data(), buffer_.data() + position_, kept);
  position_ = 0;
  end_ = kept;
  const std::size_t got = file_->ReadAt(fileOffset_, buffer_.data() + end_, buffer_.size() - end_);
  fileOffset_ += got;
  end_ += got;
  return got > 0;
}

std::size_t TByteStream::Read(void* out, std::size_t count) {
  // A row of width 0 asks for nothing, with no buffer at all (memcpy must not
  // see that null pointer, even for 0 bytes).
  if (count == 0) return 0;
  auto* bytes = static_cast<std::uint8_t*>(out);
  std::size_t done = std::min(count, end_ - position_);
  std::memcpy(bytes, buffer_.data() + position_, done);
  position_ += done;
  // What the buffer cannot hold goes straight from the file.
  if (count - done >= buffer_.size()) {
    const std::size_t got = file_->ReadAt(fileOffset_, bytes + done, count - done);
    fileOffset_ += got;
    return done + got;
  }
  while (done < count) {
    if (position_ == end_ && !Refill(1)) break;
    const std::size_t step = std::min(count - done, end_ - position_);
    std::memcpy(bytes + done, buffer_.data() + position_, step);
    position_ += step;
    done += step;
  }
  return done;
}

void TByteStream::Seek(std::uint64_t offset) {
  const std::uint64_t bufferStart = fileOffset_ - end_;
  if (offset >= bufferStart && offset <= fileOffset_) {
    position_ = static_cast<std::size_t>(offset - bufferStart);
    return;
  }
  fileOffset_ = offset;
  position_ = 0;
  end_ = 0;
}

}  // namespace mottlex
