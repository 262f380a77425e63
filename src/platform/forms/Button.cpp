#include "Button.h"

#include <QPushButton>

#include "Application.h"

namespace mottlex {

TButton::TButton(TComponent* owner, QWidget* parent, const TControlDescription& description,
                 const TFontDescription& parentFont)
    : TControl(owner, new QPushButton(parent), description, parentFont),
      button_(static_cast<QPushButton*>(Widget())) {
  // Neither the default button nor the cancel button: Enter and Esc press
  // nothing.
  button_->setAutoDefault(false);
  button_->setDefault(false);
  SetCaption(description.text);
  QObject::connect(button_, &QPushButton::clicked, button_, [this] { Click(); });
}

std::string TButton::Caption() const { return caption_; }

void TButton::SetCaption(const std::string& caption) {
  caption_ = caption;
  // A caption is shown as written: "&" marks no accelerator key.
  QString text = QString::fromStdString(caption);
  text.replace('&', "&&");
  button_->setText(text);
  // Painted at once, so that the caption is current however busy the
  // window's thread is.
  button_->repaint();
}

void TButton::Click() {
  if (!OnClick) return;
  DispatchEvent([this] { OnClick(this); });
}

}  // namespace mottlex
