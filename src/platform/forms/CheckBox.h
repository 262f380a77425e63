// A box the user ticks on or off, with its caption beside it.
#pragma once

#include <string>

#include "Control.h"

class QCheckBox;

namespace mottlex {

class TCheckBox : public TControl {
 public:
  TCheckBox(TComponent* owner, QWidget* parent, const TControlDescription& description,
            const TFontDescription& parentFont);

  bool Checked() const;
  // Sets the tick without firing OnClick.
  void SetChecked(bool checked);

  // The user ticked or unticked the box.
  TNotifyEvent OnClick;

 private:
  QCheckBox* box_;
};

}  // namespace mottlex
