// Every modal dialog of the layer runs through RunModal. A test installs an
// answer that plays the user: it is called with the dialog once the dialog's
// own loop runs, and must accept or reject it.
#pragma once

#include <functional>

class QDialog;

namespace mottlex {

using TModalAnswer = std::function<void(QDialog& dialog)>;

// Installs `answer` for every following modal dialog; an empty answer leaves
// the dialogs to the user again.
void SetModalAnswer(TModalAnswer answer);

// Shows `dialog` modally and returns its result code.
int RunModal(QDialog& dialog);

}  // namespace mottlex
