/*
 * Builds font and control descriptions as plain values: Label, Edit and Button fill in a
 * description by named fields, and the With functions take one, change a single property and hand
 * it back, so that calls can be nested around a control.
 */
#include "FormParts.h"

namespace mottlex {
namespace {

// "ＭＳ Ｐゴシック": full-width M and S, a space, full-width P, katakana
// gothic. Where it is missing, a Japanese gothic of similar metrics stands in.
const char* const kWindowFace = "\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";

}  // namespace

TFontDescription WindowFont(int height) {
  return {.name = kWindowFace,
          .height = height,
          .charset = TFontCharset::SHIFTJIS_CHARSET,
          .color = TColor::clWindowText};
}

// Sets no tab order, unlike Edit and Button, so the description's own default stands.
TControlDescription Label(const char* name, int left, int top, int width, int height, const char* caption) {
  return {.kind = TControlKind::Label, .name = name, .left = left, .top = top,
          .width = width, .height = height, .text = caption};
}

// The height is not the caller's choice: 20 is set here for each edit.
TControlDescription Edit(const char* name, int left, int top, int width, const char* text, int tabOrder) {
  return {.kind = TControlKind::Edit, .name = name, .left = left, .top = top, .width = width,
          .height = 20, .text = text, .tabOrder = tabOrder};
}

TControlDescription Button(const char* name, int left, int top, int width, int height, const char* caption,
                           int tabOrder, const char* onClick) {
  return {.kind = TControlKind::Button, .name = name, .left = left, .top = top, .width = width,
          .height = height, .text = caption, .tabOrder = tabOrder, .onClick = onClick};
}

// The control comes in by value, so a description the caller still holds keeps its old font; only
// the returned one has the new.
TControlDescription WithFont(TControlDescription control, TFontDescription font) {
  control.font = font;
  return control;
}

TControlDescription WithColor(TControlDescription control, TColor color) {
  control.color = color;
  return control;
}

TControlDescription WithAnchors(TControlDescription control, TAnchors anchors) {
  control.anchors = anchors;
  return control;
}

}  // namespace mottlex
