// mottlex-window-picture FOLDER OUTPUT.png: opens the main window in FOLDER,
// presses Execute once (on the path field's start-up text, xxx.bmp) and saves
// a picture of the window's client area. Used for the README's picture.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <iostream>

#include "Application.h"
#include "Unit1.h"

int main(int argc, char** argv) {
  using namespace mottlex;
  if (argc != 3) {
    std::cerr << "usage: mottlex-window-picture FOLDER OUTPUT.png\n";
    return 2;
  }
  const QString output = QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[2]));
  Application->Initialize();
  if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
    std::cerr << "mottlex-window-picture: cannot enter " << argv[1] << '\n';
    return 1;
  }
  Application->CreateForm(Form1);
  Form1->Show();
  Form1->Button2->Click();
  QApplication::processEvents();
  if (!Form1->Widget()->grab().save(output)) {
    std::cerr << "mottlex-window-picture: cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
