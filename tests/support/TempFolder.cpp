/*
 * Creates a uniquely named folder on construction and deletes its whole tree on destruction. The
 * constructor throws when it fails, while the cleanup ignores errors so that a destructor does not
 * throw during a test. The file helpers move whole files as bytes and throw when a file cannot be
 * opened or written; text goes through the byte writer unchanged.
 */
#include "TempFolder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace mottlex::testing {

TTempFolder::TTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "mottlex-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real path afterwards. The folder
  // starts open to its owner only.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
  path_ = pattern;
  // Open to other users: some cases run the tool as an unprivileged user.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                          std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                          std::filesystem::perms::others_exec);
}

TTempFolder::~TTempFolder() {
  std::error_code ignored;
  // Cases make read-only folders and files; open them up so removal works
  // for any user.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Removing an entry needs write access to its folder, so only folders change. Each is opened
    // up before the walk steps into it. Links are passed over, as the change would reach their
    // target.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ignored);
    }
  }
  // The walk visits what is inside the folder, not the folder itself.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::vector<unsigned char> ReadAllBytes(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteAllBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late failure such as a full disk still shows in the test
  // below.
  file.close();
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

void WriteAllText(const std::filesystem::path& path, const std::string& text) {
  WriteAllBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

}  // namespace mottlex::testing
