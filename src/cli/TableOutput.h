// Where the table goes: standard output, or a file that appears under its
// name only once complete. Until then the lines go to a temporary file
// beside it, which SIGINT and SIGTERM remove before the process ends.
#pragma once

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

  // Creates the temporary file; false (with `Problem()`) when it cannot.
  bool Open();
  // Writes and flushes `text`; false (with `Problem()`) when not all of it
  // reached the file or standard output.
  bool Write(const std::string& text);
  // Gives the file its name; false (with `Problem()`) when that fails.
  bool Finish();
  // Removes the temporary file (the table is abandoned).
  void Abandon();

  const std::string& Problem() const { return problem_; }

 private:
  bool Fail(const std::string& what, int error);

  std::optional<std::string> path_;
  std::string temporaryPath_;
  std::FILE* file_ = nullptr;
  std::string problem_;
};

}  // namespace mottlex
