// Shared pieces of the window tests: the program's application object, a
// fresh main window per test, and answers to modal dialogs.
#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "Application.h"
#include "ModalSeam.h"
#include "Unit1.h"

namespace mottlex::testing {

// A main window as start-up makes it, shown, owned by the test.
inline std::unique_ptr<TForm1> OpenMainWindow() {
  auto window = std::make_unique<TForm1>(nullptr);
  window->Show();
  return window;
}

// The lines of a memo, first to last.
inline std::vector<std::string> LinesOf(const TMemo& memo) {
  std::vector<std::string> lines;
  for (int i = 0; i < memo.Lines().Count(); ++i) lines.push_back(memo.Lines().Strings(i));
  return lines;
}

// What an error box showed.
struct TShownBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QList<QAbstractButton*>::size_type buttonCount = 0;
  bool okIsTheButton = false;
};

// Answers every error box with OK, recording what each showed; every other
// dialog is rejected. Removes itself when destroyed.
class TErrorBoxAnswer {
 public:
  TErrorBoxAnswer() {
    SetModalAnswer([this](QDialog& dialog) {
      auto* box = qobject_cast<QMessageBox*>(&dialog);
      if (box == nullptr) {
        ++otherDialogs;
        return dialog.reject();
      }
      QAbstractButton* ok = box->button(QMessageBox::Ok);
      shown.push_back({box->windowTitle(), box->text(), box->icon(), box->buttons().size(),
                       ok != nullptr && box->buttons().size() == 1});
      if (ok != nullptr) ok->click();
    });
  }
  ~TErrorBoxAnswer() { SetModalAnswer(nullptr); }

  std::vector<TShownBox> shown;
  int otherDialogs = 0;
};

}  // namespace mottlex::testing

// Test programs run with the program's own application object, so that the
// standard error report and the dispatch are the real ones.
#define MOTTLEX_UI_TEST_MAIN(TestClass)             \
  int main(int argc, char** argv) {                 \
    mottlex::Application->Initialize();             \
    TestClass test;                                 \
    return QTest::qExec(&test, argc, argv);         \
  }
