// Colours and fonts as a form description names them.
#pragma once

#include <cstdint>
#include <string>

namespace mottlex {

// A rectangle of screen (or client) pixels: its top-left corner and size.
struct TRect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int Right() const { return left + width; }    // first column past it
  int Bottom() const { return top + height; }  // first row past it
  bool operator==(const TRect&) const = default;
};

// Either a plain RGB value or one of the system colours the desktop defines.
enum class TColor : std::uint32_t {
  clBlack = 0x000000,
  clWhite = 0xFFFFFF,
  // System colours: resolved through the colour table of Graphics.cpp.
  clBtnFace = 0x8000000F,
  clWindow = 0x80000005,
  clWindowText = 0x80000008,
  cl3DLight = 0x80000016,
  clDefault = 0x20000000,  // "whatever the control's own default is"
};

// The 24-bit RGB value a colour shows as (0xRRGGBB).
std::uint32_t ColorToRGB(TColor color);

// The character set a font is meant for. Text is Unicode throughout, so the
// set only picks the fallback face when the named face is missing.
enum class TFontCharset {
  DEFAULT_CHARSET,
  SHIFTJIS_CHARSET,
};

struct TFontDescription {
  std::string name{};
  // Negative: the character height in pixels (the cell height without the
  // internal leading), as form descriptions store it.
  int height = -12;
  TFontCharset charset = TFontCharset::DEFAULT_CHARSET;
  TColor color = TColor::clWindowText;
  bool bold = false;
  bool italic = false;
};

}  // namespace mottlex
