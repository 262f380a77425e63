// Device nodes and full disks inside a test's own scratch folder, never the
// machine's: both need root (CI runs the tests as root), and a test skips
// when they cannot be made here.
#pragma once

#include <filesystem>
#include <string>

namespace mottlex::testing {

enum class TDeviceKind {
  Full,  // every write fails with ENOSPC, as the system's full device
  Null,  // every write succeeds, as the system's null device
  Zero,  // reads give zeros without end, as the system's zero device
};

// Makes a character device node of `kind` at `path`; false when it cannot be
// made or opened here (not root, a folder mounted nodev).
bool MakeDeviceNode(const std::filesystem::path& path, TDeviceKind kind);

// A small file system of its own (tmpfs) mounted on a new folder, unmounted
// when the object goes. Fill() uses up its room, so that any later write
// that needs more fails with ENOSPC while the files there stay readable.
class TFullDisk {
 public:
  explicit TFullDisk(std::filesystem::path folder);
  ~TFullDisk();
  TFullDisk(const TFullDisk&) = delete;
  TFullDisk& operator=(const TFullDisk&) = delete;

  // Whether the file system could be mounted here (root only).
  bool Mounted() const { return mounted_; }
  const std::filesystem::path& Path() const { return folder_; }
  std::filesystem::path operator/(const std::string& name) const { return folder_ / name; }

  // Writes a filler file until the disk refuses more.
  void Fill() const;

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
};

// The names in `folder`, sorted, hidden ones included (a temporary file left
// behind shows here).
std::string FolderListing(const std::filesystem::path& folder);

}  // namespace mottlex::testing
