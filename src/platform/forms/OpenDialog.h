// The open-file dialog: asks the user for one file name.
#pragma once

#include <string>

#include "Component.h"
#include "FormDescription.h"

namespace mottlex {

class TOpenDialog : public TComponent {
 public:
  TOpenDialog(TComponent* owner, const TControlDescription& description);

  // Shows the dialog modally. True when the user confirmed a name: FileName
  // then holds its full path.
  bool Execute();

  // The name the dialog opens on (a wildcard limits the listing to matching
  // names); after a confirmed choice, its full path.
  std::string FileName;
  // The folder the dialog opens in when FileName names no folder; "." is the
  // working directory.
  std::string InitialDir;
  // The file types the dialog offers: description and patterns alternate,
  // separated by '|', patterns by ';' ("Bitmaps|*.bmp|All files|*"). A
  // wildcard in FileName is offered first.
  std::string Filter;
  TOpenOptions Options = 0;
};

}  // namespace mottlex
