#include "SpecialFiles.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>

#include <filesystem>

namespace mottlex {
namespace {

// File systems whose entries the kernel makes up on demand: reading one may
// wait for ever (/proc/kmsg) or change the system.
bool IsKernelFileSystem(const std::string& path) {
  struct statfs system {};
  if (::statfs(path.c_str(), &system) != 0) return false;
  switch (static_cast<unsigned long>(system.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
      return true;
    default:
      return false;
  }
}

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

const char* KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "a special file";
}

}  // namespace

std::string SpecialFileProblem(const std::string& path) {
  const char* const another = ": choose another.";
  struct stat status {};
  // stat, not lstat: a link is judged by what it leads to.
  const bool exists = ::stat(path.c_str(), &status) == 0;
  if (exists && S_ISDIR(status.st_mode)) return {};
  if (exists && !S_ISREG(status.st_mode)) {
    return Quoted(path) + " is " + KindOf(status.st_mode) + ", not a regular file" + another;
  }
  // A new name is judged by the folder it would be made in.
  const std::string where = exists ? path : std::filesystem::path(path).parent_path().string();
  if (!where.empty() && IsKernelFileSystem(where)) {
    return Quoted(path) + " is in a system folder such as /proc or /sys, whose entries are not regular files" +
           another;
  }
  return {};
}

}  // namespace mottlex
