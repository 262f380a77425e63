#include "BackgroundWork.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>

#include "Application.h"

namespace mottlex {
namespace {

// Works started and not yet reported, on the window's thread.
int busyWorks = 0;

std::function<void()>& StartHook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

TBackgroundWork::TBackgroundWork() : receiver_(std::make_unique<QObject>()) {}

TBackgroundWork::~TBackgroundWork() {
  if (thread_.joinable()) thread_.join();
  if (busy_) --busyWorks;
  // The receiver goes now, and with it every step still queued for it.
  receiver_.reset();
}

bool TBackgroundWork::Start(std::function<void()> work, std::function<void(std::exception_ptr)> done) {
  if (busy_) return false;
  if (thread_.joinable()) thread_.join();
  busy_ = true;
  ++busyWorks;
  done_ = std::move(done);
  const std::function<void()> hook = StartHook();
  thread_ = std::thread([this, work = std::move(work), hook] {
    std::exception_ptr error;
    try {
      if (hook) hook();
      work();
    } catch (...) {
      error = std::current_exception();
    }
    QMetaObject::invokeMethod(receiver_.get(), [this, error] { Finish(error); }, Qt::QueuedConnection);
  });
  return true;
}

void TBackgroundWork::Post(std::function<void()> step) {
  QMetaObject::invokeMethod(
      receiver_.get(), [step = std::move(step)] { DispatchEvent(step); }, Qt::QueuedConnection);
}

// The thread has nothing left to do but return: joining it is immediate.
void TBackgroundWork::Finish(std::exception_ptr error) {
  thread_.join();
  busy_ = false;
  --busyWorks;
  const std::function<void(std::exception_ptr)> done = std::move(done_);
  done_ = nullptr;
  DispatchEvent([&done, &error] { done(error); });
}

void WaitForBackgroundWork() {
  while (busyWorks > 0) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void SetBackgroundWorkHook(std::function<void()> hook) { StartHook() = std::move(hook); }

}  // namespace mottlex
