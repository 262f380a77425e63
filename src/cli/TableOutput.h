// Where the table goes: standard output, or a file written by the one
// durable writer (output/DurableFile.h), which appears under its name only
// once complete and on the disk. Until then the lines go to a temporary file
// beside it, which SIGINT, SIGTERM, SIGHUP and SIGQUIT remove before the
// process ends.
#pragma once

#include <optional>
#include <string>

#include "output/DurableFile.h"

namespace mottlex {

class TTableOutput {
 public:
  // Standard output when `path` is empty.
  explicit TTableOutput(std::optional<std::string> path);
  ~TTableOutput();
  TTableOutput(const TTableOutput&) = delete;
  TTableOutput& operator=(const TTableOutput&) = delete;

  // Creates the temporary file; false when it cannot, or when the table it
  // would replace may not be written.
  bool Open();
  // Writes `text` (flushed, on standard output); false when not all of it
  // reached the file or standard output.
  bool Write(const std::string& text);
  // Flushes the file to the disk and gives it its name; false when that fails.
  bool Finish();
  // Removes the temporary file (the table is abandoned).
  void Abandon();

  // Says on standard error what went wrong.
  void ReportProblem() const;

 private:
  std::optional<std::string> path_;
  std::optional<TDurableFile> file_;  // none for standard output
  int standardOutputError_ = 0;
};

}  // namespace mottlex
