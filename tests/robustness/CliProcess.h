// Runs the built mottlex-cli as a separate process, the way a user does, and
// splits what it printed into the run's log and the fields it shows.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace mottlex::robustness {

struct TCliRun {
  int exitStatus = -1;  // -1 when the process did not exit normally
  std::string standardOutput;
  std::string standardError;

  // The log lines: everything printed before the field lines.
  std::vector<std::string> LogLines() const;
  // Field label -> text, e.g. "Image Size X" -> "640".
  std::map<std::string, std::string> Fields() const;
};

enum class TRunAs {
  CurrentUser,
  // An unprivileged user (nobody), so that file permissions bind even when
  // the tests run as root.
  Unprivileged,
};

// Runs `mottlex-cli -- argument` with `workingDirectory` as its current
// directory and LC_ALL=C.
TCliRun RunCli(const std::string& argument, const std::filesystem::path& workingDirectory,
               TRunAs runAs = TRunAs::CurrentUser);

// Runs mottlex-cli with exactly `arguments` (no "--" added) in
// `workingDirectory`, LC_ALL=C, as `runAs`; standard output goes to
// `standardOutputPath` when given (e.g. /dev/full) and is then not captured.
TCliRun RunCliWith(const std::vector<std::string>& arguments, const std::filesystem::path& workingDirectory,
                   const std::string& standardOutputPath = "", TRunAs runAs = TRunAs::CurrentUser);

// Starts the same without waiting; standard output and error go to the
// given files. Returns the process id.
int StartCliWith(const std::vector<std::string>& arguments, const std::filesystem::path& workingDirectory,
                 const std::string& standardOutputPath, const std::string& standardErrorPath);

// Whether TRunAs::Unprivileged can be honoured here and that user can read
// `mustReach` (the test's inputs): as root, the process must be allowed to
// switch users, and the temporary folder must be open to others.
bool CanRunUnprivileged(const std::filesystem::path& mustReach);

// The user id TRunAs::Unprivileged runs as (for chown of fixtures).
unsigned UnprivilegedUserId();

}  // namespace mottlex::robustness
