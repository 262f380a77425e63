// What the open- and save-file dialogs share: one file name asked for in a
// modal dialog that starts where the program says.
#pragma once

#include <string>
#include <vector>

#include "Component.h"
#include "FormDescription.h"

namespace mottlex {

enum class TFileDialogPurpose { Open, Save };

class TFileDialog : public TComponent {
 public:
  // Shows the dialog modally. True when the user confirmed a name: FileName
  // then holds its full path, Files every chosen file's.
  bool Execute();

  // The name the dialog opens on (a wildcard limits the listing to matching
  // names); after a confirmed choice, its full path (the first chosen).
  std::string FileName;
  // After a confirmed choice, the full path of every file chosen, in the
  // order the dialog gives them; one unless ofAllowMultiSelect.
  std::vector<std::string> Files;
  // The folder the dialog opens in when FileName names no folder; "." is the
  // working directory.
  std::string InitialDir;
  // The file types the dialog offers: description and patterns alternate,
  // separated by '|', patterns by ';' ("Bitmaps|*.bmp|All files|*"). A
  // wildcard in FileName is offered first.
  std::string Filter;
  TOpenOptions Options = 0;
  // Save dialog: the ending given to a name typed without one, unless the
  // user picked a file type, whose first pattern's ending it then gets.
  std::string DefaultExt;

 protected:
  TFileDialog(TComponent* owner, const TControlDescription& description, TFileDialogPurpose purpose);

 private:
  TFileDialogPurpose purpose_;
};

}  // namespace mottlex
