// A multi-line text field; the program works on it line by line.
#pragma once

#include <string>

#include "Control.h"

class QPlainTextEdit;

namespace mottlex {

class TMemo;

// The lines of a memo. Appending puts the caret after the new line and
// scrolls it into view.
class TMemoLines {
 public:
  explicit TMemoLines(TMemo& memo) : memo_(memo) {}

  int Count() const;
  std::string Strings(int index) const;
  // Appends `line` as a new last line; an empty text appends an empty line.
  void Add(const std::string& line);
  void Clear();

 private:
  TMemo& memo_;
};

class TMemo : public TControl {
 public:
  TMemo(TComponent* owner, QWidget* parent, const TControlDescription& description,
        const TFontDescription& parentFont);

  TMemoLines& Lines() { return lines_; }
  const TMemoLines& Lines() const { return lines_; }
  std::string Text() const;

 private:
  friend class TMemoLines;

  QPlainTextEdit* edit_;
  TMemoLines lines_{*this};
  // An empty document holds no line, unless the program added an empty one:
  // the text alone cannot tell the two apart.
  bool holdsOneEmptyLine_ = false;
  bool changingText_ = false;
};

}  // namespace mottlex
