#include "PlotApplication.h"

#include <QGuiApplication>

#include <cstdio>

namespace mottlex {
namespace {

// A program that draws plots without a window (the command line) prints its
// own messages only: Qt's notes about the session (no XDG_RUNTIME_DIR, fonts)
// are dropped, its errors still reach standard error.
void KeepOnlyQtErrors(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

bool EnsureGuiApplication() {
  QCoreApplication* running = QCoreApplication::instance();
  if (running != nullptr) return qobject_cast<QGuiApplication*>(running) != nullptr;
  // Qt keeps references to argc and argv for the life of the application.
  static int argumentCount = 3;
  static char program[] = "mottlex";
  static char platformOption[] = "-platform";
  static char offscreen[] = "offscreen";
  static char* arguments[] = {program, platformOption, offscreen, nullptr};
  // Never destroyed: at exit the C++ run-time would run it after Qt's own
  // statics are gone. Qt holds it as its application instance.
  qInstallMessageHandler(KeepOnlyQtErrors);
  new QGuiApplication(argumentCount, arguments);
  return true;
}

}  // namespace mottlex
