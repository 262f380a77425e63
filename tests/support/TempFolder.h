// A private folder under the system's temporary folder, readable by other
// users (some cases run the tool as an unprivileged user) and removed with
// everything in it, read-only parts included; plus small file helpers.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace mottlex::testing {

class TTempFolder {
 public:
  TTempFolder();
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

std::vector<unsigned char> ReadAllBytes(const std::filesystem::path& path);
void WriteAllBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);
void WriteAllText(const std::filesystem::path& path, const std::string& text);

}  // namespace mottlex::testing
