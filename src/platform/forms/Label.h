// A caption drawn on the form; sizes itself to its text and takes no focus.
#pragma once

#include <string>

#include "Control.h"

class QLabel;

namespace mottlex {

class TLabel : public TControl {
 public:
  TLabel(TComponent* owner, QWidget* parent, const TControlDescription& description,
         const TFontDescription& parentFont);

  std::string Caption() const;
  void SetCaption(const std::string& caption);

 private:
  void AdjustSize();

  QLabel* label_;
  // The caption's width in the face the form was laid out with.
  int designedWidth_;
};

}  // namespace mottlex
