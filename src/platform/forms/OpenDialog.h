// The open-file dialog: asks the user for one file name to read.
#pragma once

#include "FileDialog.h"

namespace mottlex {

class TOpenDialog : public TFileDialog {
 public:
  TOpenDialog(TComponent* owner, const TControlDescription& description)
      : TFileDialog(owner, description, TFileDialogPurpose::Open) {}
};

}  // namespace mottlex
