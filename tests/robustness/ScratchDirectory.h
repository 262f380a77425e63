// A private directory under the system's temporary folder, removed with
// everything in it when the object goes away, plus small file helpers.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mottlex::robustness {

class TScratchDirectory {
 public:
  TScratchDirectory();
  ~TScratchDirectory();
  TScratchDirectory(const TScratchDirectory&) = delete;
  TScratchDirectory& operator=(const TScratchDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::vector<unsigned char> ReadAllBytes(const std::filesystem::path& path);
void WriteAllBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);
void WriteAllText(const std::filesystem::path& path, const std::string& text);

}  // namespace mottlex::robustness
