// A push button. A click runs its OnClick handler; errors escaping the
// handler go to the application's standard error report.
#pragma once

#include <string>

#include "Control.h"

class QPushButton;

namespace mottlex {

class TButton : public TControl {
 public:
  TButton(TComponent* owner, QWidget* parent, const TControlDescription& description,
          const TFontDescription& parentFont);

  std::string Caption() const;
  void SetCaption(const std::string& caption);

  TNotifyEvent OnClick;

  // Runs OnClick as a click by the user would, errors included.
  void Click();

 private:
  QPushButton* button_;
  std::string caption_;
};

}  // namespace mottlex
