#include "output/DurableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <utility>

namespace mottlex {
namespace {

namespace fs = std::filesystem;

// Links a path may go through before the name is taken for a loop.
constexpr int kMaxLinkHops = 40;
// Room for the dot and the random ending within a file name's 255 bytes.
constexpr std::size_t kMaxNameInTemporary = 200;

enum class TTargetKind { New, Regular, Direct };

struct TTarget {
  TTargetKind kind = TTargetKind::New;
  std::string path;  // where the file goes: links followed
  struct stat status {};  // a regular file's
  int error = 0;
};

// The name a link that leads nowhere gives: the new file is made there, as
// opening the link for writing would make it.
std::string NewFileNameOf(std::string path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    std::error_code error;
    const fs::path name(path);
    if (!fs::is_symlink(fs::symlink_status(name, error))) break;
    const fs::path link = fs::read_symlink(name, error);
    if (error) break;
    path = (link.is_absolute() ? link : name.parent_path() / link).string();
  }
  return path;
}

TTarget TargetOf(const std::string& path) {
  TTarget target;
  if (path.empty()) {
    target.error = ENOENT;
    return target;
  }
  if (::stat(path.c_str(), &target.status) != 0) {
    if (errno != ENOENT) target.error = errno;
    target.path = NewFileNameOf(path);
    return target;
  }
  if (S_ISDIR(target.status.st_mode)) {
    target.error = EISDIR;
  } else if (!S_ISREG(target.status.st_mode)) {
    target.kind = TTargetKind::Direct;
    target.path = path;
  } else if (char* real = ::realpath(path.c_str(), nullptr)) {
    target.kind = TTargetKind::Regular;
    target.path = real;
    std::free(real);
  } else {
    target.error = errno;
  }
  return target;
}

// Whether this process may write the existing file at `path`, asked as an
// open for writing would be (permissions, ACLs, a read-only mount) without
// changing it: 0, or why not.
int WriteAccessError(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0) return errno;
  ::close(descriptor);
  return 0;
}

// ".NAME.XXXXXX" beside `target`, XXXXXX random: no other writer (another
// run, another thread) picks the same.
std::string TemporaryNameBeside(const fs::path& target) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 random(std::random_device{}() ^ static_cast<std::uint64_t>(::getpid()));
  std::string name(1, '.');
  name.append(target.filename().string(), 0, kMaxNameInTemporary);
  name += '.';
  for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return (target.parent_path() / name).string();
}

// The temporary file is made with the mode any new file would get (the
// umask and the folder's default ACL applied); one that replaces a file
// takes that file's mode and, where allowed, its owner.
void KeepOwnerAndMode(int descriptor, const struct stat& replaced) {
  if (replaced.st_uid != ::geteuid() || replaced.st_gid != ::getegid()) {
    [[maybe_unused]] const int ignored = ::fchown(descriptor, replaced.st_uid, replaced.st_gid);
  }
  ::fchmod(descriptor, replaced.st_mode & 07777);
}

// Makes the rename of a file in `folder` durable; folders that cannot be
// synced (some file systems refuse) are left as they are.
void SyncFolder(const std::string& folder) {
  const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

}  // namespace

TDurableFile::~TDurableFile() { Abandon(); }

bool TDurableFile::Fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
  return false;
}

std::string TDurableFile::Problem() const { return CannotWriteText(path_, error_); }

bool TDurableFile::Open() {
  const TTarget target = TargetOf(path_);
  if (target.error != 0) return Fail(target.error);
  switch (target.kind) {
    case TTargetKind::Direct:
      descriptor_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
      return descriptor_ >= 0 || Fail(errno);
    case TTargetKind::New:
      return OpenBeside(target.path) || Fail(errno);
    case TTargetKind::Regular:
      // A file the user may not write is not replaced either.
      if (const int refused = WriteAccessError(target.path)) return Fail(refused);
      if (!OpenBeside(target.path)) {
        if (errno != EACCES && errno != EPERM) return Fail(errno);
        return OpenInPlace(target.path) || Fail(errno);
      }
      KeepOwnerAndMode(descriptor_, target.status);
      return true;
  }
  return Fail(EINVAL);
}

// A new file beside `target` with a name no other writer uses; false with
// errno set when it cannot be made.
bool TDurableFile::OpenBeside(const std::string& target) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = TemporaryNameBeside(target);
    descriptor_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (descriptor_ >= 0) {
      temporaryPath_ = name;
      targetPath_ = target;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  errno = EEXIST;
  return false;
}

// The file itself, emptied, where no file can be made beside it.
bool TDurableFile::OpenInPlace(const std::string& target) {
  descriptor_ = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
  syncInPlace_ = descriptor_ >= 0;
  return syncInPlace_;
}

bool TDurableFile::Write(std::string_view bytes) {
  if (descriptor_ < 0) return Fail(EBADF);
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return Fail(written < 0 ? errno : EIO);
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The file reaches the disk before it takes the old one's name, and the name
// is made durable after: a power cut leaves the old file or the new one,
// never an empty or partial one.
bool TDurableFile::Commit() {
  if (descriptor_ < 0 || error_ != 0) {
    Abandon();
    return Fail(EBADF);
  }
  const int descriptor = std::exchange(descriptor_, -1);
  if (temporaryPath_.empty()) {
    const bool synced = !syncInPlace_ || ::fsync(descriptor) == 0;
    const int syncError = errno;
    const bool closed = ::close(descriptor) == 0;
    return (synced && closed) || Fail(synced ? errno : syncError);
  }
  const bool synced = ::fsync(descriptor) == 0;
  const int syncError = errno;
  if (::close(descriptor) != 0 || !synced) {
    const int error = synced ? errno : syncError;
    Abandon();
    return Fail(error);
  }
  if (::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) {
    const int error = errno;
    Abandon();
    return Fail(error);
  }
  temporaryPath_.clear();
  SyncFolder(fs::path(targetPath_).parent_path().string());
  return true;
}

void TDurableFile::Abandon() {
  if (descriptor_ >= 0) ::close(std::exchange(descriptor_, -1));
  if (temporaryPath_.empty()) return;
  ::unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
}

std::string WriteFileDurably(const std::string& path, std::string_view bytes) {
  TDurableFile file(path);
  if (file.Open() && file.Write(bytes) && file.Commit()) return "";
  return file.Problem();
}

std::string CannotWriteText(const std::string& path, int error) {
  return "cannot write " + path + ": " + std::strerror(error);
}

}  // namespace mottlex
