#include "ModalSeam.h"

#include <QDialog>
#include <QTimer>

namespace mottlex {
namespace {

TModalAnswer& InstalledAnswer() {
  static TModalAnswer answer;
  return answer;
}

}  // namespace

void SetModalAnswer(TModalAnswer answer) { InstalledAnswer() = std::move(answer); }

int RunModal(QDialog& dialog) {
  if (const TModalAnswer& answer = InstalledAnswer()) {
    // Queued, so that it runs inside exec() with the dialog shown. An answer
    // that leaves the dialog open would block the caller for ever: reject it.
    QTimer::singleShot(0, &dialog, [&dialog, answer] {
      answer(dialog);
      if (dialog.isVisible()) dialog.reject();
    });
  }
  return dialog.exec();
}

}  // namespace mottlex
