#include "TableOutput.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "StandardOutput.h"

namespace mottlex {
namespace {

// The temporary file's path for the signal handler, which may only use what
// is already in place: a fixed buffer (of the longest path the system
// opens), set before the handler is installed.
char gPendingFile[PATH_MAX];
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

}  // namespace

TTableOutput::TTableOutput(std::optional<std::string> path) : path_(std::move(path)) {
  if (path_) file_.emplace(*path_);
}

TTableOutput::~TTableOutput() { Abandon(); }

void TTableOutput::ReportProblem() const {
  if (!file_) return ReportStandardOutputFailure(standardOutputError_);
  std::cerr << "mottlex-cli: " << file_->Problem() << '\n' << std::flush;
}

bool TTableOutput::Open() {
  if (!file_ || !file_->Open()) return !file_;
  // A device or a FIFO is written directly; a temporary file's path fits
  // the buffer, as the system opens no longer one.
  if (!file_->TemporaryPath().empty()) WatchSignals(file_->TemporaryPath());
  return true;
}

bool TTableOutput::Write(const std::string& text) {
  if (file_) return file_->Write(text);
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) return true;
  standardOutputError_ = errno;
  return false;
}

bool TTableOutput::Finish() {
  if (!file_) return true;
  const bool committed = file_->Commit();
  StopWatchingSignals();
  return committed;
}

void TTableOutput::Abandon() {
  if (!file_) return;
  file_->Abandon();
  StopWatchingSignals();
}

}  // namespace mottlex
