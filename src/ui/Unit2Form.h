// The description the profile window is built from.
#pragma once

#include "FormDescription.h"

namespace mottlex {

extern const TFormDescription TFORM2;

}  // namespace mottlex
