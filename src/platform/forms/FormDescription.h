// A form and its components as plain data: what a form is built from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Graphics.h"

namespace mottlex {

enum class TControlKind { Label, Edit, Button, Memo, OpenDialog, SaveDialog, PaintBox, StringGrid, TabSet, CheckBox };

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

enum class TBorderStyle { bsSizeable, bsSingle, bsDialog };

enum class TPosition { poDesigned, poScreenCenter };

// Options of the file dialogs, combined with |.
enum TOpenOption : std::uint32_t {
  ofHideReadOnly = 1u << 0,   // no read-only check box
  ofEnableSizing = 1u << 1,   // the dialog can be resized
  ofFileMustExist = 1u << 2,  // only names of existing files are accepted
  ofPathMustExist = 1u << 3,  // only names in existing folders are accepted
  ofNoChangeDir = 1u << 4,    // keep the working directory when confirmed
  ofOverwritePrompt = 1u << 5,  // a save dialog asks before replacing a file
  ofAllowMultiSelect = 1u << 6,  // an open dialog takes several existing files at once
};
using TOpenOptions = std::uint32_t;

// Buttons of the title bar, combined with |.
enum TBorderIcon : std::uint32_t {
  biSystemMenu = 1u << 0,
  biMinimize = 1u << 1,
  biMaximize = 1u << 2,
};
using TBorderIcons = std::uint32_t;

// The edges of its form a control keeps its distance to when the form is
// resized, combined with |. Anchored to both opposite edges, it stretches.
enum TAnchor : std::uint32_t {
  akLeft = 1u << 0,
  akTop = 1u << 1,
  akRight = 1u << 2,
  akBottom = 1u << 3,
};
using TAnchors = std::uint32_t;

struct TControlDescription {
  TControlKind kind = TControlKind::Label;
  std::string name{};
  // Pixels within the client area of the form.
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  // The caption of a label, button or check box, the text of an edit, the
  // lines of a memo or the tabs of a tab set separated by "\n".
  std::string text{};
  std::optional<TFontDescription> font{};  // none: the form's font
  TColor color = TColor::clDefault;      // background
  int tabOrder = -1;                     // -1: not a tab stop
  TAnchors anchors = akLeft | akTop;
  std::string onClick{};   // button, check box: name of the form's click handler
  std::string onEdited{};  // edit: handler when the user has finished editing (Enter, or leaving a changed field)
  std::string onChange{};  // tab set: handler when the user picks another tab
  // Label only: 0 sizes the label to its caption (condensed to `width` when
  // wider); n > 0 keeps the label's width, as its anchors set it, and wraps
  // the caption onto at most n lines, the last one ending in "..." when the
  // text needs more (the whole text is then the label's tooltip).
  int lines = 0;
  // Memo only.
  TScrollStyle scrollBars = TScrollStyle::ssNone;
  bool wordWrap = true;
  // File dialogs only.
  std::string fileName{};
  std::string filter{};  // "Description|*.a;*.b|Description|*.c"
  std::string initialDir{};
  TOpenOptions options = 0;
  std::string defaultExt{};  // save dialog: the ending a bare name gets ("png")
};

struct TFormDescription {
  std::string name{};
  std::string caption{};
  int left = 0;
  int top = 0;
  int clientWidth = 0;
  int clientHeight = 0;
  TPosition position = TPosition::poDesigned;
  // The client area keeps the size of its controls' extent.
  bool autoSize = false;
  // Only a sizeable form that is not auto-sized can be resized, down to the
  // minimum client size; its controls then follow their anchors.
  TBorderStyle borderStyle = TBorderStyle::bsSizeable;
  int minClientWidth = 0;
  int minClientHeight = 0;
  TBorderIcons borderIcons = biSystemMenu | biMinimize | biMaximize;
  TColor color = TColor::clBtnFace;
  TFontDescription font{};
  // Two columns sharing what the form grows by in width: controls whose
  // designed left edge lies left of `columnSplit` get `leftColumnShare`
  // percent of it (their anchors act on that share); the others move right
  // by that share and their anchors act on the rest. 0: one column.
  int columnSplit = 0;
  int leftColumnShare = 50;
  // Name of the edit that receives the full path of a file dropped onto the
  // form; empty: the form takes no drops.
  std::string dropFilesInto{};
  // In the order the form creates them.
  std::vector<TControlDescription> components{};
};

}  // namespace mottlex
