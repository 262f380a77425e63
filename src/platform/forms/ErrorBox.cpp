/*
 * Builds a critical message box over the active window, with OK as its only button for both Enter
 * and Esc, and runs it through RunModal.
 */
#include "ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

#include "ModalSeam.h"

namespace mottlex {

void ShowErrorBox(const std::string& caption, const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption),
                  QString::fromStdString(text), QMessageBox::Ok, QApplication::activeWindow());
  // Without this, Qt could read tags in a message as rich text.
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  RunModal(box);
}

}  // namespace mottlex
