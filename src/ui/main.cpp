// The program entry: start the application, create the main window, run the
// loop. Arguments are ignored and the exit status is 0, or 1 when no display
// can be reached (see TApplication::Initialize).
#include "Application.h"
#include "Exceptions.h"
#include "Unit1.h"

int main() {
  using namespace mottlex;
  try {
    Application->Initialize();
    Application->CreateForm(Form1);
    Application->Run();
  } catch (const Exception& error) {
    Application->ShowException(error);
  } catch (...) {
    Application->ShowException(Exception(""));
  }
  return 0;
}
