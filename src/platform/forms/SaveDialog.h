// The save-file dialog: asks the user for one file name to write.
#pragma once

#include "FileDialog.h"

namespace mottlex {

class TSaveDialog : public TFileDialog {
 public:
  TSaveDialog(TComponent* owner, const TControlDescription& description)
      : TFileDialog(owner, description, TFileDialogPurpose::Save) {}
};

}  // namespace mottlex
