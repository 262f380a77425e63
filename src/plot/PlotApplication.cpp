#include "PlotApplication.h"

#include <QGuiApplication>

namespace mottlex {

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
  new QGuiApplication(argumentCount, arguments);
  return true;
}

}  // namespace mottlex
