/*
 * Wraps a QCheckBox as a control: the tick is kept in the Qt widget alone, and a user's click
 * reaches OnClick through DispatchEvent.
 */
#include "CheckBox.h"

#include <QCheckBox>

#include "Application.h"

namespace mottlex {

TCheckBox::TCheckBox(TComponent* owner, QWidget* parent, const TControlDescription& description,
                     const TFontDescription& parentFont)
    : TControl(owner, new QCheckBox(parent), description, parentFont), box_(static_cast<QCheckBox*>(Widget())) {
  QString caption = QString::fromStdString(description.text);
  // Qt would take a single ampersand as a shortcut mark, so "A&B" is set as "A&&B".
  box_->setText(caption.replace('&', "&&"));
  // Unlike toggled, clicked is not emitted by setChecked, which keeps SetChecked silent.
  QObject::connect(box_, &QCheckBox::clicked, box_, [this] {
    if (OnClick) DispatchEvent([this] { OnClick(this); });
  });
}

bool TCheckBox::Checked() const { return box_->isChecked(); }
void TCheckBox::SetChecked(bool checked) { box_->setChecked(checked); }

}  // namespace mottlex
