// mottlex-window-picture FOLDER WINDOW.png [PROFILE.png [PLOT.png]]: opens the
// main window in FOLDER, presses Execute once (on the path field's start-up
// text, xxx.bmp) and saves a picture of the window's client area; with
// PROFILE.png, also presses Profile and saves the profile window as it
// opens; with PLOT.png, also saves the plot as Save plot writes it. Used for
// the README's pictures.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <iostream>

#include "Application.h"
#include "BackgroundWork.h"
#include "ProfilePlot.h"
#include "Unit1.h"
#include "Unit2.h"

namespace {

QString Absolute(const char* path) { return QDir::current().absoluteFilePath(QString::fromLocal8Bit(path)); }

bool SavePicture(mottlex::TForm& form, const QString& path) {
  QApplication::processEvents();
  if (form.Widget()->grab().save(path)) return true;
  std::cerr << "mottlex-window-picture: cannot write " << path.toStdString() << '\n';
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace mottlex;
  if (argc < 3 || argc > 5) {
    std::cerr << "usage: mottlex-window-picture FOLDER WINDOW.png [PROFILE.png [PLOT.png]]\n";
    return 2;
  }
  const QString window = Absolute(argv[2]);
  const QString profile = argc > 3 ? Absolute(argv[3]) : QString();
  const QString plot = argc > 4 ? Absolute(argv[4]) : QString();
  Application->Initialize();
  if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
    std::cerr << "mottlex-window-picture: cannot enter " << argv[1] << '\n';
    return 1;
  }
  Application->CreateForm(Form1);
  Form1->Show();
  Form1->Button2->Click();
  WaitForBackgroundWork();
  if (!SavePicture(*Form1, window)) return 1;
  if (profile.isEmpty()) return 0;
  Form1->Button5->Click();
  if (!SavePicture(*Form1->ProfileForm, profile)) return 1;
  if (plot.isEmpty()) return 0;
  const std::string error = SaveProfilePlot(Form1->Profile, plot.toStdString());
  if (!error.empty()) std::cerr << "mottlex-window-picture: " << error << '\n';
  return error.empty() ? 0 : 1;
}
