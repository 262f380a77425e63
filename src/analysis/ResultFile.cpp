/*
 * Writes result lines to a file through POSIX calls and reports each failure by its return value.
 * Open comes first, then the line writers, which all end in WriteLine, then Close, whose result
 * can tell of an error that no write reported. With an empty path these succeed without touching a
 * descriptor. The destructor closes a descriptor that is still open, but reports nothing.
 */
#include "ResultFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace mottlex {

std::string FixedFive(double value) {
  char buffer[400];  // room for the largest double in fixed notation
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 5).ptr;
  return std::string(buffer, end);
}

TResultFile::~TResultFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

bool TResultFile::Open() {
  if (path_.empty()) return true;
  descriptor_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return descriptor_ >= 0;
}

bool TResultFile::WriteOverallLine(double deviation, std::int64_t count) {
  return WriteLine("0," + FixedFive(deviation) + ",1.000," + std::to_string(count));
}

bool TResultFile::WriteSectionLine(const std::string& title) { return WriteLine(title); }

bool TResultFile::WriteLagLine(int lag, double deviation, double ratio, std::int64_t count) {
  return WriteLine(std::to_string(lag) + "," + FixedFive(deviation) + "," + FixedFive(ratio) + "," +
                   std::to_string(count));
}

bool TResultFile::Close() {
  if (path_.empty()) return true;
  const int descriptor = descriptor_;
  // Cleared before closing, even if the close fails: the destructor would otherwise close the same
  // number again, by then perhaps another file's.
  descriptor_ = -1;
  return ::close(descriptor) == 0;
}

// One unbuffered write per line, so that a failing disk is noticed at the
// line it refuses.
bool TResultFile::WriteLine(const std::string& text) {
  if (path_.empty()) return true;
  const std::string line = text + "\r\n";
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t written = ::write(descriptor_, line.data() + done, line.size() - done);
    // A write may take only part of the line, or be interrupted by a signal before it takes any;
    // the loop goes on from `done`.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace mottlex
