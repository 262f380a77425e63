#include "Application.h"

#include <QApplication>
#include <QSettings>
#include <QtGlobal>
#include <QStyleFactory>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "ErrorBox.h"
#include "ErrorReport.h"
#include "FloatText.h"
#include "Form.h"

namespace mottlex {
namespace {

// Catches what escapes any event handler that Qt itself calls, so that the
// loop goes on after the report.
class TReportingQtApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (...) {
      Application->HandleException();
      return false;
    }
  }
};

// Qt keeps references to argc and argv for the life of the application.
int qtArgumentCount = 1;
char qtProgramName[] = "mottlex";
char* qtArguments[] = {qtProgramName, nullptr};

// The tool writes no file but its results, yet Qt's own dialogs keep their
// state (last folder, history, view) in the user's configuration folder. A
// user-scope path that can never be a folder makes every such write fail
// quietly, and no state from an earlier start is read back. Set before Qt
// starts, so that nothing reads the usual place first.
void KeepQtSettingsOutOfTheHomeFolder() {
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, "/dev/null");
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, "/dev/null");
}

QtMessageHandler qtMessagesBeforeStart = nullptr;

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "not set" : value;
}

// Qt cannot tell beforehand whether a display answers: its platform plugin
// connects while QApplication is built and, when none can start, ends with a
// fatal message and an abort. The fatal message is where we know for sure;
// the user gets a plain word and status 1 instead of a core dump.
void ExitWhenNoDisplayCanBeReached(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    if (qtMessagesBeforeStart != nullptr) qtMessagesBeforeStart(type, context, message);
    return;
  }
  std::cerr << Application->Title() << ": the window cannot open: no display can be reached (DISPLAY "
            << EnvironmentValue("DISPLAY") << ", WAYLAND_DISPLAY " << EnvironmentValue("WAYLAND_DISPLAY")
            << "). mottlex-cli measures without a display." << std::endl;
  std::_Exit(1);
}

}  // namespace

// Never destroyed by the C++ run-time: Qt's own statics may be gone by then.
// Run() takes the forms and the window system down when the loop ends.
TApplication* Application = new TApplication;

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
  // The forms' widgets go before the window system they live in.
  DestroyComponents();
  qt_.reset();
}

void TApplication::Initialize() {
  if (QApplication::instance() == nullptr) {
    KeepQtSettingsOutOfTheHomeFolder();
    qtMessagesBeforeStart = qInstallMessageHandler(ExitWhenNoDisplayCanBeReached);
    qt_ = std::make_unique<TReportingQtApplication>(qtArgumentCount, qtArguments);
    qInstallMessageHandler(qtMessagesBeforeStart);
  }
  // One look on every desktop: the layout's pixel sizes were made for it.
  QApplication::setStyle(QStyleFactory::create("Fusion"));
  UseLocaleDecimalSeparator();
}

void TApplication::Run() {
  if (mainForm_ == nullptr) return;
  mainForm_->Show();
  QApplication::exec();
  // The program ends with the loop: the forms go, then the window system.
  DestroyComponents();
  mainForm_ = nullptr;
  qt_.reset();
}

std::string TApplication::Title() const {
  std::error_code ignored;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ignored);
  return TitleFromProgramFile(program.string());
}

void TApplication::ShowException(const Exception& error) {
  const std::string text = ErrorReportText(error.Message());
  if (QApplication::instance() == nullptr) {
    // No window system to show a box on: the terminal is all there is.
    std::cerr << Title() << ": " << text << '\n';
    return;
  }
  ShowErrorBox(Title(), text);
}

void TApplication::HandleException() {
  try {
    throw;
  } catch (const Exception& error) {
    ShowException(error);
  } catch (...) {
    ShowException(Exception(""));
  }
}

void DispatchEvent(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    Application->HandleException();
  }
}

}  // namespace mottlex
