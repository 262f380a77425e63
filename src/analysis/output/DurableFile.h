// The one way the program writes a file: whole or not at all. A file that
// can be replaced (a regular file, or a new name) is written to a temporary
// file beside it, synced to the disk and renamed over it, and the folder is
// synced after; on any failure the temporary file is removed and the earlier
// file stays as it was. A link is followed to the file it names. A device, a
// FIFO or a socket cannot be replaced: it is written directly, and its write
// errors are reported all the same. An existing file must be writable to be
// replaced, and the new one keeps its mode (and, where allowed, its owner).
// A writable file in a folder that takes no new file (one the user may not
// write) is rewritten in place and synced, as it always could be: there a
// failure can leave it partial, the one case that can.
#pragma once

#include <string>
#include <string_view>

namespace mottlex {

class TDurableFile {
 public:
  explicit TDurableFile(std::string path) : path_(std::move(path)) {}
  // A file not committed is abandoned.
  ~TDurableFile();
  TDurableFile(const TDurableFile&) = delete;
  TDurableFile& operator=(const TDurableFile&) = delete;

  // Creates the temporary file, or opens a device, FIFO or socket; false
  // when it cannot (Error() says why).
  bool Open();
  // Writes all of `bytes` at once (no buffer: a full disk is noticed at the
  // write it refuses); false when not all of them reached the file.
  bool Write(std::string_view bytes);
  // Syncs the file, gives it its name and syncs the folder (a device is only
  // closed); false when that fails, the temporary file then removed.
  bool Commit();
  // Removes the temporary file; the file at the path stays as it was.
  void Abandon();

  // The system's error number of the first failure; 0 before one.
  int Error() const { return error_; }
  // "cannot write PATH: REASON", the path as given.
  std::string Problem() const;
  // The temporary file while it exists (for a signal handler that removes
  // it); empty when the file is written directly or none is pending.
  const std::string& TemporaryPath() const { return temporaryPath_; }

 private:
  bool Fail(int error);
  bool OpenBeside(const std::string& target);
  bool OpenInPlace(const std::string& target);

  std::string path_;
  std::string targetPath_;     // the file the temporary one replaces
  std::string temporaryPath_;  // empty when written directly
  bool syncInPlace_ = false;   // a regular file rewritten in place
  int descriptor_ = -1;
  int error_ = 0;
};

// Writes `bytes` to `path` as above. Empty, or "cannot write PATH: REASON".
std::string WriteFileDurably(const std::string& path, std::string_view bytes);

// "cannot write PATH: REASON" with the system's text for `error`.
std::string CannotWriteText(const std::string& path, int error);

}  // namespace mottlex
