/*
 * Gives each result slot the name that recorded result lines carry, or "?" for a value outside the
 * listed cases.
 */
#include "RecordingReporter.h"

namespace mottlex::testing {

std::string SlotName(TResultSlot slot) {
  switch (slot) {
    case TResultSlot::HorizontalLag1: return "HorizontalLag1";
    case TResultSlot::HorizontalLag2: return "HorizontalLag2";
    case TResultSlot::VerticalLag1: return "VerticalLag1";
    case TResultSlot::VerticalLag2: return "VerticalLag2";
  }
  return "?";
}

}  // namespace mottlex::testing
