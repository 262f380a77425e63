// The desktop's clipboard, as text.
#pragma once

#include <string>

namespace mottlex {

class TClipboard {
 public:
  std::string AsText() const;
  void SetAsText(const std::string& text);
};

// The one clipboard of the program.
TClipboard& Clipboard();

}  // namespace mottlex
