// Where the table goes: standard output, or a file that appears under its
// name only once complete and on the disk. Until then the lines go to a
// temporary file beside it, which SIGINT, SIGTERM, SIGHUP and SIGQUIT remove
// before the process ends. A table that exists must be writable to be
// replaced, and keeps its mode. An existing target that is no regular file
// (a device, a FIFO) is written directly.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <optional>
#include <string>

namespace mottlex {

class TTableOutput {
 public:
  // Standard output when `path` is empty.
  explicit TTableOutput(std::optional<std::string> path) : path_(std::move(path)) {}
  ~TTableOutput();
  TTableOutput(const TTableOutput&) = delete;
  TTableOutput& operator=(const TTableOutput&) = delete;

  // Creates the temporary file; false when it cannot, or when the table it
  // would replace may not be written.
  bool Open();
  // Writes and flushes `text`; false when not all of it reached the file or
  // standard output.
  bool Write(const std::string& text);
  // Flushes the file to the disk and gives it its name; false when that fails.
  bool Finish();
  // Removes the temporary file (the table is abandoned).
  void Abandon();

  // Says on standard error what went wrong.
  void ReportProblem() const;

 private:
  bool Fail(const std::string& what, int error);
  bool OpenDirectly();
  bool OpenBeside(const std::string& target, const struct stat* replaced);
  bool FinishBeside();

  std::optional<std::string> path_;
  std::string targetPath_;     // the file the table replaces
  std::string temporaryPath_;  // empty when written directly
  std::FILE* file_ = nullptr;
  std::string problem_;  // empty when standard output failed
  int error_ = 0;
};

}  // namespace mottlex
