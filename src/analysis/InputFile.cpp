#include "InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace mottlex {

InputFile::InputFile(const std::string& path) {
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

InputFile::~InputFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::size_t InputFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const {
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

bool InputFile::ReadScattered(std::uint64_t offset, const iovec* pieces, int pieceCount) const {
  std::size_t expected = 0;
  for (int i = 0; i < pieceCount; ++i) expected += pieces[i].iov_len;
  ssize_t got;
  do {
    got = ::preadv(descriptor_, pieces, pieceCount, static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  // A regular file gives everything asked for unless it ends early.
  return got >= 0 && static_cast<std::size_t>(got) == expected;
}

}  // namespace mottlex
