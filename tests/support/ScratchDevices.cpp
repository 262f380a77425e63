/*
 * Sets up devices and a small disk on which writes can be made to fail, through direct system
 * calls. Failure to set one up is reported by a return value or by Mounted(), so a caller can
 * skip. FolderListing then shows what a run left in a folder.
 */
#include "ScratchDevices.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace mottlex::testing {

bool MakeDeviceNode(const std::filesystem::path& path, TDeviceKind kind) {
  // The memory devices' numbers: 1,3 is null, 1,5 is zero, 1,7 is full.
  const unsigned number = kind == TDeviceKind::Full ? 7 : kind == TDeviceKind::Zero ? 5 : 3;
  const dev_t device = ::makedev(1, number);
  if (::mknod(path.c_str(), S_IFCHR | 0666, device) != 0) return false;
  // A node can be created on a nodev mount and still refuse to open, so creation alone proves
  // nothing.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (descriptor < 0) {
    ::unlink(path.c_str());
    return false;
  }
  ::close(descriptor);
  return true;
}

TFullDisk::TFullDisk(std::filesystem::path folder) : folder_(std::move(folder)) {
  std::filesystem::create_directory(folder_);
  mounted_ = ::mount("mottlex-test", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0777") == 0;
}

TFullDisk::~TFullDisk() {
  // A plain unmount fails while a file there is still open; the lazy one detaches the folder at
  // once.
  if (mounted_ && ::umount(folder_.c_str()) != 0) ::umount2(folder_.c_str(), MNT_DETACH);
}

// Call it only when Mounted() is true, or the filler grows on the file system that holds the
// folder.
void TFullDisk::Fill() const {
  const int descriptor = ::open((folder_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) return;
  const std::vector<char> block(4096, 'f');
  while (::write(descriptor, block.data(), block.size()) > 0) {
  }
  // A last page may have room for less than a block.
  while (::write(descriptor, block.data(), 1) > 0) {
  }
  ::close(descriptor);
}

std::string FolderListing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::string listing;
  for (const std::string& name : names) listing += (listing.empty() ? "" : " ") + name;
  return listing;
}

}  // namespace mottlex::testing
