// A caption drawn on the form; takes no focus. It sizes itself to its text,
// or keeps its width and wraps the text onto as many lines as its
// description allows.
#pragma once

#include <string>

#include "Control.h"

class QLabel;

namespace mottlex {

class TLabel : public TControl {
 public:
  TLabel(TComponent* owner, QWidget* parent, const TControlDescription& description,
         const TFontDescription& parentFont);

  // The whole caption, as set.
  std::string Caption() const;
  void SetCaption(const std::string& caption);
  // What the label shows: the caption wrapped at its width, cut with "..."
  // where it needs more lines than the label has.
  std::string ShownCaption() const;
  // The whole caption when the label shows only part of it; else empty.
  std::string Hint() const;

 private:
  void AdjustSize();
  void Wrap();

  QLabel* label_;
  std::string caption_;
  // The caption's width in the face the form was laid out with.
  int designedWidth_;
  int lines_;
};

}  // namespace mottlex
