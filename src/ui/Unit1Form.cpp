// The main window as data: every position and size is in pixels of a
// 96-dpi screen, within the client area.
#include "Unit1Form.h"

#include "FormParts.h"

namespace mottlex {

// The component names are what TForm1::FindComponents looks up, and the click names are what
// BindEvents connects, so a rename here has to be made there too. The right and bottom edges meet
// the client area: Button1 ends at 272 + 65 = 337, the width, and Memo1 at 160 + 145 = 305, the
// height. Tab positions run from 0 to 11 without a repeat, in an order that differs from that of
// the list. Edit2 and Edit10 take the horizontal results of lags 1 and 2, Edit6 and Edit12 the
// vertical ones, each beside its label.
const TFormDescription TFORM1 = {
    .name = "Form1",
    .caption = "Mottlex ver4.00",
    .left = 190,
    .top = 140,
    .clientWidth = 337,
    .clientHeight = 305,
    .position = TPosition::poDesigned,
    .autoSize = true,
    .borderStyle = TBorderStyle::bsSizeable,
    .borderIcons = biSystemMenu | biMinimize | biMaximize,
    .color = TColor::clBtnFace,
    .font = WindowFont(-12),
    .dropFilesInto = "Edit1",
    .components = {
        Edit("Edit1", 96, 0, 169, "xxx.bmp", 0),
        Label("Label1", 3, 2, 88, 12, "Imput File( bmp )"),
        Button("Button1", 272, 0, 65, 25, "<==Select", 1, "Button1Click"),
        Button("Button2", 240, 32, 97, 49, "Execute", 2, "Button2Click"),
        {.kind = TControlKind::Memo, .name = "Memo1", .left = 0, .top = 160, .width = 337,
         .height = 145, .text = "Memo1", .tabOrder = 3, .scrollBars = TScrollStyle::ssNone,
         .wordWrap = true},
        {.kind = TControlKind::OpenDialog, .name = "OpenDialog1", .fileName = "*.bmp",
         .filter = "Supported images|*.bmp;*.png;*.tif;*.tiff;*.pgm;*.ppm;*.pbm;*.pnm|All files|*",
         .initialDir = ".", .options = ofHideReadOnly | ofEnableSizing},
        WithColor(Edit("Edit7", 96, 24, 57, "pixels", 4), TColor::cl3DLight),
        WithColor(Edit("Edit8", 176, 24, 57, "pixels", 5), TColor::cl3DLight),
        WithFont(Label("Label6", 80, 24, 10, 16, "X"), WindowFont(-16)),
        WithFont(Label("Label7", 160, 24, 9, 16, "Y"), WindowFont(-16)),
        WithFont(Label("Label8", 3, 26, 60, 13, "Image Size"), WindowFont(-13)),
        Button("Button4", 240, 88, 97, 25, "Clear", 6, "Button4Click"),
        Label("Label4", 18, 61, 66, 12, "Stdev - Hori."),
        Label("Label5", 18, 117, 67, 12, "Stdev - Vert."),
        Edit("Edit2", 96, 57, 92, "NA", 7),
        Edit("Edit6", 96, 113, 92, "NA", 8),
        Edit("Edit10", 96, 79, 92, "NA", 9),
        Edit("Edit12", 96, 135, 92, "NA", 10),
        Label("Label2", 18, 83, 70, 12, "Stdev - Hori2"),
        Label("Label9", 18, 139, 71, 12, "Stdev - Vert2"),
        Button("Button5", 240, 122, 97, 25, "Profile", 11, "Button5Click"),
    },
};

}  // namespace mottlex
