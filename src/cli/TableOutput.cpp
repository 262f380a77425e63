#include "TableOutput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

#include "StandardOutput.h"

namespace mottlex {
namespace {

// The temporary file's path for the signal handler, which may only use what
// is already in place: a fixed buffer, set before the handler is installed.
char gPendingFile[4096];
std::atomic<bool> gPending{false};

// The signals that end the process by default and may reach it from a
// terminal or a session: each removes the temporary file first.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

extern "C" void RemovePendingFileAndDie(int signal) {
  if (gPending.load()) ::unlink(gPendingFile);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void WatchSignals(const std::string& path) {
  std::strncpy(gPendingFile, path.c_str(), sizeof gPendingFile - 1);
  gPending.store(true);
  for (const int signal : kEndingSignals) std::signal(signal, RemovePendingFileAndDie);
}

void StopWatchingSignals() {
  for (const int signal : kEndingSignals) std::signal(signal, SIG_DFL);
  gPending.store(false);
}

// A new file beside `path` with a name no other run uses: .NAME.XXXXXX
std::string MakeTemporaryBeside(const std::string& path, int& descriptor) {
  const std::filesystem::path target(path);
  std::string hidden = target.filename().string();
  hidden.insert(hidden.begin(), '.');
  hidden += ".XXXXXX";
  const std::string name = (target.parent_path() / hidden).string();
  std::vector<char> buffer(name.begin(), name.end());
  buffer.push_back('\0');
  descriptor = ::mkstemp(buffer.data());
  return descriptor < 0 ? "" : std::string(buffer.data());
}

// mkstemp makes the file private. A table that replaces another keeps that
// one's mode (and, where allowed, its owner); a new one gets the permissions
// any new file would.
void UsePermissionsOf(int descriptor, const struct stat* replaced) {
  if (replaced == nullptr) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor, 0666 & ~mask);
    return;
  }
  if (replaced->st_uid != ::geteuid() || replaced->st_gid != ::getegid()) {
    [[maybe_unused]] const int ignored = ::fchown(descriptor, replaced->st_uid, replaced->st_gid);
  }
  ::fchmod(descriptor, replaced->st_mode & 07777);
}

// Whether this process may write the existing file at `path`, asked as an
// open for writing would be (permissions, ACLs, a read-only mount) without
// changing it.
int WriteAccessError(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (descriptor < 0) return errno;
  ::close(descriptor);
  return 0;
}

// Makes the rename of a file in `folder` durable; folders that cannot be
// synchronised (some file systems refuse) are left as they are.
void SyncFolder(const std::string& folder) {
  const int descriptor = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  ::fsync(descriptor);
  ::close(descriptor);
}

}  // namespace

TTableOutput::~TTableOutput() { Abandon(); }

bool TTableOutput::Fail(const std::string& what, int error) {
  problem_ = what;
  error_ = error;
  return false;
}

void TTableOutput::ReportProblem() const {
  if (problem_.empty()) return ReportStandardOutputFailure(error_);
  std::cerr << "mottlex-cli: " << problem_ << ": " << std::strerror(error_) << '\n' << std::flush;
}

bool TTableOutput::Open() {
  if (!path_) {
    file_ = stdout;
    return true;
  }
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(*path_, error);
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return OpenDirectly();
  // Through a link, the file it names is replaced, not the link.
  const bool exists = std::filesystem::exists(status);
  const std::string target = exists ? std::filesystem::canonical(*path_, error).string() : *path_;
  if (target.size() >= sizeof gPendingFile - 16) return Fail("cannot write " + *path_, ENAMETOOLONG);
  if (!exists) return OpenBeside(target, nullptr);
  // A table the user may not write is not replaced either.
  if (const int refused = WriteAccessError(target)) return Fail("cannot write " + *path_, refused);
  struct stat replaced {};
  if (::stat(target.c_str(), &replaced) != 0) return Fail("cannot write " + *path_, errno);
  return OpenBeside(target, &replaced);
}

// The temporary file beside `target`, with the permissions of the table it
// replaces (null: none).
bool TTableOutput::OpenBeside(const std::string& target, const struct stat* replaced) {
  int descriptor = -1;
  temporaryPath_ = MakeTemporaryBeside(target, descriptor);
  targetPath_ = target;
  if (descriptor < 0) return Fail("cannot write " + *path_, errno);
  WatchSignals(temporaryPath_);
  UsePermissionsOf(descriptor, replaced);
  file_ = ::fdopen(descriptor, "w");
  if (!file_) {
    const int error = errno;
    ::close(descriptor);
    Abandon();
    return Fail("cannot write " + *path_, error);
  }
  return true;
}

// A device, a FIFO or the like (/dev/stdout) cannot be replaced: the lines
// go straight to it.
bool TTableOutput::OpenDirectly() {
  file_ = std::fopen(path_->c_str(), "w");
  return file_ ? true : Fail("cannot write " + *path_, errno);
}

bool TTableOutput::Write(const std::string& text) {
  errno = 0;
  const bool written = std::fwrite(text.data(), 1, text.size(), file_) == text.size() && std::fflush(file_) == 0;
  if (written) return true;
  return Fail(path_ ? "cannot write " + *path_ : "", errno ? errno : EIO);
}

bool TTableOutput::Finish() {
  if (!path_) return true;
  if (temporaryPath_.empty()) {  // written directly
    std::FILE* file = file_;
    file_ = nullptr;
    return std::fclose(file) == 0 ? true : Fail("cannot write " + *path_, errno);
  }
  return FinishBeside();
}

// The table reaches the disk before it takes the old one's name, and the
// name is made durable after: a power cut leaves the old table or the new
// one, never an empty file.
bool TTableOutput::FinishBeside() {
  std::FILE* file = file_;
  file_ = nullptr;
  const bool synced = ::fsync(::fileno(file)) == 0;
  const int syncError = errno;
  if (std::fclose(file) != 0 || !synced) {
    const int error = synced ? errno : syncError;
    Abandon();
    return Fail("cannot write " + *path_, error);
  }
  if (std::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) {
    const int error = errno;
    Abandon();
    return Fail("cannot write " + *path_, error);
  }
  temporaryPath_.clear();
  StopWatchingSignals();
  SyncFolder(std::filesystem::path(targetPath_).parent_path().string());
  return true;
}

void TTableOutput::Abandon() {
  if (file_ && file_ != stdout) std::fclose(file_);
  file_ = nullptr;
  if (temporaryPath_.empty()) return;
  StopWatchingSignals();
  ::unlink(temporaryPath_.c_str());
  temporaryPath_.clear();
}

}  // namespace mottlex
