#include "Edit.h"

#include <QLineEdit>

#include "Application.h"

namespace mottlex {

TEdit::TEdit(TComponent* owner, QWidget* parent, const TControlDescription& description,
             const TFontDescription& parentFont)
    : TControl(owner, new QLineEdit(parent), description, parentFont),
      edit_(static_cast<QLineEdit*>(Widget())) {
  // A path may be long; the field has no length limit of its own.
  edit_->setMaxLength(32767);
  SetText(description.text);
  QObject::connect(edit_, &QLineEdit::editingFinished, edit_, [this] {
    if (OnEdited) DispatchEvent([this] { OnEdited(this); });
  });
}

std::string TEdit::Text() const { return edit_->text().toStdString(); }

void TEdit::SetText(const std::string& text) {
  edit_->setText(QString::fromStdString(text));
  edit_->setCursorPosition(0);
}

}  // namespace mottlex
