// Files and folders for tests: a scratch working directory per test, and
// whole-file reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BitmapWriter.h"
#include "TempFolder.h"

namespace mottlex::testing {

// A fresh temporary folder that is the working directory until destroyed;
// "resultSD.csv" then lands there.
class TScratchDirectory {
 public:
  TScratchDirectory();
  ~TScratchDirectory();
  TScratchDirectory(const TScratchDirectory&) = delete;
  TScratchDirectory& operator=(const TScratchDirectory&) = delete;

  std::string Path() const { return folder_.Path().string(); }
  // Writes `recipe` as a bitmap file named `name` in the folder; returns the name.
  std::string WriteBitmap(const std::string& name, const TBitmapRecipe& recipe) const;
  std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const;

 private:
  TTempFolder folder_;
  std::string previous_;
};

// The whole content of a file, or "<missing>" when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// "resultSD.csv" split at its CR LF line ends (a last line without one is
// returned with a "<no CR LF>" mark).
std::vector<std::string> ResultLines();

// The comma-separated fields of one result-file line.
std::vector<std::string> ResultFields(const std::string& line);

}  // namespace mottlex::testing
