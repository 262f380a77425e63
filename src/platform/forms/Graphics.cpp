#include "Graphics.h"

namespace mottlex {

// The system colours of the classic desktop scheme the window was laid out
// with, so that the window looks the same on every desktop theme.
std::uint32_t ColorToRGB(TColor color) {
  switch (color) {
    case TColor::clBtnFace: return 0xF0F0F0;
    case TColor::clWindow: return 0xFFFFFF;
    case TColor::clWindowText: return 0x000000;
    case TColor::cl3DLight: return 0xE3E3E3;
    case TColor::clDefault: return 0xFFFFFF;
    default:
      // Plain colours are stored as 0x00BBGGRR.
      const auto value = static_cast<std::uint32_t>(color);
      return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
  }
}

}  // namespace mottlex
