// A single-line text field the user may edit.
#pragma once

#include <string>

#include "Control.h"

class QLineEdit;

namespace mottlex {

class TEdit : public TControl {
 public:
  TEdit(TComponent* owner, QWidget* parent, const TControlDescription& description,
        const TFontDescription& parentFont);

  std::string Text() const;
  void SetText(const std::string& text);

  // The user has finished editing: pressed Enter, or left the field after
  // changing it. Not fired by SetText.
  TNotifyEvent OnEdited;

 private:
  QLineEdit* edit_;
};

}  // namespace mottlex
