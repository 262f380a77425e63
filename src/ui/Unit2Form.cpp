// The profile window as data: pixels of a 96-dpi screen within the client
// area. Two columns share what the window grows by: at the left the image
// with its status line, region and tile fields; at the right the run's
// description, the plots, the table and the buttons. The image and the plot
// take the extra room; the fields, the table and the buttons keep to the
// bottom edge.
#include "Unit2Form.h"

#include "FormParts.h"

namespace mottlex {
namespace {

constexpr int kClientWidth = 1064;
constexpr int kRightColumn = 456;
constexpr int kCaptionLeft = kRightColumn;
constexpr int kValueLeft = kRightColumn + 88;
constexpr int kRowHeight = 18;
constexpr int kFieldRow = 514;   // the region fields under the image
constexpr int kButtonRow = 540;  // the region's buttons under them

// A caption in the description block and the label that shows its value, on
// row `row` of the block.
TControlDescription Caption(const char* name, int row, const char* caption) {
  return Label(name, kCaptionLeft, 8 + row * kRowHeight, 84, 12, caption);
}
TControlDescription Value(const char* name, int row) {
  // Width 0: the value is shown at its full width, never condensed.
  return Label(name, kValueLeft, 8 + row * kRowHeight, 0, 12, "");
}
// A value that may be long: wrapped at the window's right edge onto up to
// `lines` lines, pushing the rows below it down.
TControlDescription WrappedValue(const char* name, int row, int lines) {
  TControlDescription value = WithAnchors(Label(name, kValueLeft, 8 + row * kRowHeight, kClientWidth - 8 - kValueLeft,
                                                12, ""),
                                          akLeft | akTop | akRight);
  value.lines = lines;
  return value;
}

// Under the image: kept at the bottom edge and the left.
TControlDescription Below(TControlDescription control) { return WithAnchors(control, akLeft | akBottom); }

TControlDescription Field(const char* name, int left, int top, int width, int tabOrder, const char* onEdited) {
  TControlDescription field = Below(Edit(name, left, top, width, "", tabOrder));
  field.onEdited = onEdited;
  return field;
}

}  // namespace

const TFormDescription TFORM2 = {
    .name = "Form2",
    .caption = "Mottlex profile",
    .clientWidth = kClientWidth,
    .clientHeight = 650,
    .position = TPosition::poDesigned,
    .autoSize = false,
    .borderStyle = TBorderStyle::bsSizeable,
    // The image view keeps at least 420 x 424 pixels.
    .minClientWidth = 1024,
    .minClientHeight = 610,
    .borderIcons = biSystemMenu | biMinimize | biMaximize,
    .color = TColor::clBtnFace,
    .font = WindowFont(-12),
    .columnSplit = kRightColumn,
    .leftColumnShare = 50,
    .components = {
        {.kind = TControlKind::PaintBox, .name = "ImageBox", .left = 8, .top = 8, .width = 440, .height = 464,
         .anchors = akLeft | akTop | akRight | akBottom},
        // Two status lines: a note (why something was refused), cut at the
        // view's width, then what lies under the pointer.
        {.kind = TControlKind::Label, .name = "ImageNote", .left = 8, .top = 476, .width = 440, .height = 12,
         .anchors = akLeft | akRight | akBottom, .lines = 1},
        Below(Label("ImageStatus", 8, 494, 0, 12, "")),
        Below(Label("RegionXCaption", 8, kFieldRow + 4, 10, 12, "X")),
        Field("RegionXEdit", 20, kFieldRow, 56, 3, "RegionEditEdited"),
        Below(Label("RegionYCaption", 84, kFieldRow + 4, 10, 12, "Y")),
        Field("RegionYEdit", 96, kFieldRow, 56, 4, "RegionEditEdited"),
        Below(Label("RegionWCaption", 160, kFieldRow + 4, 12, 12, "W")),
        Field("RegionWEdit", 174, kFieldRow, 56, 5, "RegionEditEdited"),
        Below(Label("RegionHCaption", 238, kFieldRow + 4, 10, 12, "H")),
        Field("RegionHEdit", 250, kFieldRow, 56, 6, "RegionEditEdited"),
        Below(Button("WholeImageButton", 8, kButtonRow, 97, 25, "Whole image", 7, "WholeImageButtonClick")),
        Below(Button("CopyRegionButton", 113, kButtonRow, 97, 25, "Copy region", 8, "CopyRegionButtonClick")),
        Below(Label("TileSizeCaption", 222, kButtonRow + 6, 46, 12, "Tile size")),
        Field("TileSizeEdit", 272, kButtonRow + 2, 64, 11, "TileSizeEditEdited"),
        Below({.kind = TControlKind::CheckBox, .name = "TileMapBox", .left = 346, .top = kButtonRow + 2, .width = 96,
               .height = 21, .text = "Tile map", .tabOrder = 12, .onClick = "TileMapBoxClick"}),
        Caption("FileCaption", 0, "File"),
        Value("FileValue", 0),
        Caption("FolderCaption", 1, "Folder"),
        Value("FolderValue", 1),
        Caption("RunCaption", 2, "Run"),
        WrappedValue("RunValue", 2, 4),
        Caption("ImageCaption", 3, "Image"),
        Value("ImageValue", 3),
        Caption("RegionCaption", 4, "Region"),
        Value("RegionValue", 4),
        Caption("DeviationCaption", 5, "Overall SD"),
        Value("DeviationValue", 5),
        Caption("GrainCaption", 6, "Grain length"),
        Value("GrainValue", 6),
        Caption("ResultFileCaption", 7, "Result file"),
        Value("ResultFileValue", 7),
        {.kind = TControlKind::TabSet, .name = "PlotTabs", .left = kRightColumn, .top = 150, .width = 600,
         .height = 24, .anchors = akLeft | akTop | akRight, .onChange = "PlotTabsChange"},
        {.kind = TControlKind::PaintBox, .name = "PlotBox", .left = kRightColumn, .top = 176, .width = 600,
         .height = 264, .anchors = akLeft | akTop | akRight | akBottom},
        {.kind = TControlKind::StringGrid, .name = "LagTable", .left = kRightColumn, .top = 448, .width = 600,
         .height = 160, .tabOrder = 0, .anchors = akLeft | akRight | akBottom},
        WithAnchors(Button("CopyButton", kRightColumn, 616, 97, 25, "Copy", 1, "CopyButtonClick"), akLeft | akBottom),
        WithAnchors(Button("SavePlotButton", kRightColumn + 105, 616, 97, 25, "Save plot", 2, "SavePlotButtonClick"),
                    akLeft | akBottom),
        WithAnchors(Button("RepeatScansButton", kRightColumn + 210, 616, 97, 25, "Repeat scans...", 9,
                           "RepeatScansButtonClick"),
                    akLeft | akBottom),
        WithAnchors(Button("SingleScanButton", kRightColumn + 315, 616, 97, 25, "Single scan", 10,
                           "SingleScanButtonClick"),
                    akLeft | akBottom),
        // Further scans of the target on show; the working folder stays.
        {.kind = TControlKind::OpenDialog, .name = "RepeatScansDialog",
         .filter = "Supported images|*.bmp;*.png;*.tif;*.tiff;*.pgm;*.ppm;*.pbm;*.pnm|All files|*",
         .options = ofHideReadOnly | ofEnableSizing | ofAllowMultiSelect | ofNoChangeDir},
        {.kind = TControlKind::SaveDialog, .name = "SavePlotDialog", .fileName = "profile.png",
         .filter = "PNG image|*.png|SVG drawing|*.svg", .initialDir = ".",
         .options = ofHideReadOnly | ofEnableSizing | ofOverwritePrompt | ofNoChangeDir, .defaultExt = "png"},
    },
};

}  // namespace mottlex
