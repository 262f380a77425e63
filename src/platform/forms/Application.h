// The application object: start-up, the main form, the message loop and the
// standard error report.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Component.h"
#include "Exceptions.h"

class QApplication;

namespace mottlex {

class TForm;

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  // Starts the window system and the user's number format. The program's
  // command line is not looked at. Where no display can be reached, says so
  // on standard error and ends the program with status 1.
  void Initialize();

  // Creates a form owned by the application and stores it in `reference`;
  // the first form created becomes the main form.
  template <class TFormClass>
  void CreateForm(TFormClass*& reference) {
    reference = new TFormClass(this);
    if (mainForm_ == nullptr) mainForm_ = reference;
  }
  TForm* MainForm() const { return mainForm_; }

  // Shows the main form and dispatches events until the main form is closed,
  // then destroys the forms: the program ends after this.
  void Run();

  // The program file's name as a title: see TitleFromProgramFile.
  std::string Title() const;

  // The standard error report: one modal error box with the message (and a
  // full stop by the rule of ErrorReportText) under the title.
  void ShowException(const Exception& error);
  // Reports the exception being handled: an Exception with its message, any
  // other error as an Exception with an empty message. Call in a catch block.
  void HandleException();

 private:
  std::unique_ptr<QApplication> qt_;
  TForm* mainForm_ = nullptr;
};

// The one application object of the program.
extern TApplication* Application;

// Runs an event handler as the message dispatch does: an error escaping it
// goes to the standard error report, and the program goes on.
void DispatchEvent(const std::function<void()>& handler);

}  // namespace mottlex
