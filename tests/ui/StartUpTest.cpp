// The program's start-up and shutdown as the entry runs them: the main
// window is shown by the loop, and closing it ends the loop and takes the
// window down. A plain program: the loop's end also ends the window system.
#include <QTimer>
#include <QWidget>

#include <iostream>

#include "Application.h"
#include "Unit1.h"

int main() {
  using namespace mottlex;
  Application->Initialize();
  Application->CreateForm(Form1);
  bool failed = false;
  auto check = [&failed](bool ok, const char* what) {
    if (!ok) std::cerr << "FAIL: " << what << '\n';
    failed = failed || !ok;
  };
  check(Application->MainForm() == Form1, "the first form created is the main form");
  check(Form1->Owner() == Application, "the application owns the main form");
  bool shownByTheLoop = false;
  QTimer::singleShot(0, [&shownByTheLoop] {
    shownByTheLoop = Form1->Widget()->isVisible();
    Form1->Close();
  });
  Application->Run();
  check(shownByTheLoop, "the loop shows the main form");
  check(Application->ComponentCount() == 0, "closing the main form ends the loop and destroys it");
  if (!failed) std::cout << "PASS: start-up and shutdown\n";
  return failed ? 1 : 0;
}
