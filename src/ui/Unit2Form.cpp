// The profile window as data: pixels of a 96-dpi screen within the client
// area. The plot takes what the window grows by; the table and the buttons
// keep to the bottom edge.
#include "Unit2Form.h"

#include "FormParts.h"

namespace mottlex {
namespace {

constexpr int kCaptionLeft = 8;
constexpr int kValueLeft = 96;
constexpr int kRowHeight = 18;

// A caption in the left column and the label that shows its value, on row
// `row` of the description block.
TControlDescription Caption(const char* name, int row, const char* caption) {
  return Label(name, kCaptionLeft, 8 + row * kRowHeight, 84, 12, caption);
}
TControlDescription Value(const char* name, int row) {
  // Width 0: the value is shown at its full width, never condensed.
  return Label(name, kValueLeft, 8 + row * kRowHeight, 0, 12, "");
}

}  // namespace

const TFormDescription TFORM2 = {
    .name = "Form2",
    .caption = "Mottlex profile",
    .clientWidth = 660,
    .clientHeight = 640,
    .position = TPosition::poDesigned,
    .autoSize = false,
    .borderStyle = TBorderStyle::bsSizeable,
    .minClientWidth = 480,
    .minClientHeight = 520,
    .borderIcons = biSystemMenu | biMinimize | biMaximize,
    .color = TColor::clBtnFace,
    .font = WindowFont(-12),
    .components = {
        Caption("FileCaption", 0, "File"),
        Value("FileValue", 0),
        Caption("FolderCaption", 1, "Folder"),
        Value("FolderValue", 1),
        Caption("RunCaption", 2, "Run"),
        Value("RunValue", 2),
        Caption("ImageCaption", 3, "Image"),
        Value("ImageValue", 3),
        Caption("DeviationCaption", 4, "Overall SD"),
        Value("DeviationValue", 4),
        Caption("GrainCaption", 5, "Grain length"),
        Value("GrainValue", 5),
        Caption("ResultFileCaption", 6, "Result file"),
        Value("ResultFileValue", 6),
        {.kind = TControlKind::PaintBox, .name = "PlotBox", .left = 8, .top = 140, .width = 644, .height = 300,
         .anchors = akLeft | akTop | akRight | akBottom},
        {.kind = TControlKind::StringGrid, .name = "LagTable", .left = 8, .top = 448, .width = 644,
         .height = 152, .tabOrder = 0, .anchors = akLeft | akRight | akBottom},
        WithAnchors(Button("CopyButton", 8, 608, 97, 25, "Copy", 1, "CopyButtonClick"), akLeft | akBottom),
        WithAnchors(Button("SavePlotButton", 113, 608, 97, 25, "Save plot", 2, "SavePlotButtonClick"),
                    akLeft | akBottom),
        {.kind = TControlKind::SaveDialog, .name = "SavePlotDialog", .fileName = "profile.png",
         .filter = "PNG image|*.png|SVG drawing|*.svg", .initialDir = ".",
         .options = ofHideReadOnly | ofEnableSizing | ofOverwritePrompt | ofNoChangeDir, .defaultExt = "png"},
    },
};

}  // namespace mottlex
