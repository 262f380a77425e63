// What every benchmark program shares: a scratch folder holding the
// 2000 x 2000 noisy test image, and a reporter that shows nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "image/ImageStore.h"
#include "Outcomes.h"
#include "RunReporter.h"

namespace mottlex::bench {

inline constexpr int kImageSide = 2000;

// Creates a fresh folder under the system's temporary directory, writes the
// noisy image into it and returns the image's path. Exits on failure.
std::string MakeImageFolder();

// The folder part of a path made by MakeImageFolder.
std::string FolderOf(const std::string& imagePath);

// The whole content of a file ("" when it cannot be read).
std::string ReadWholeFile(const std::string& path);

// Unless `ok`: says "PROGRAM: WHAT" on standard error and exits with 1.
void Check(bool ok, const char* what);

// The peak resident memory, in MiB, of one process of the program `cli` run
// with `arguments` (standard output dropped); exits when it fails.
double PeakMiB(const std::string& cli, const std::vector<std::string>& arguments);

// Runs `work` in a child process, so that the memory it takes (writing large
// bench files) never stays with this one; exits, saying `what` failed, when
// the child does not end well.
void InChildProcess(const std::function<void()>& work, const char* what);

// The middle of `values` (the upper one of an even count).
double MedianOf(std::vector<double> values);

class TSilentReporter : public TRunReporter {
 public:
  void AddLogLine(const std::string&) override {}
  void SetRunCaption(const std::string&) override {}
  void ShowImageSize(std::int32_t, std::int32_t) override {}
  void ShowResult(TResultSlot, const std::string&) override {}
};

}  // namespace mottlex::bench
