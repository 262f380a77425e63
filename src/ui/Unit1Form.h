// The description the main window is built from.
#pragma once

#include "FormDescription.h"

namespace mottlex {

extern const TFormDescription TFORM1;

}  // namespace mottlex
