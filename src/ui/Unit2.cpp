#include "Unit2.h"

#include <filesystem>

#include "Clipboard.h"
#include "Exceptions.h"
#include "output/ProfileTable.h"
#include "ProfilePlot.h"
#include "ProfileText.h"
#include "Unit2Form.h"

namespace mottlex {
namespace {

const char* const kNoRunYet = "No image measured yet.";

}  // namespace

TForm2::TForm2(TComponent* Owner) : TForm(Owner, TFORM2) {
  FindComponents();
  BindEvents();
  LagTable->SetColumnTitles(ProfileTableTitles());
  ShowProfile(profile_);
}

void TForm2::FindComponents() {
  FileValue = Component<TLabel>("FileValue");
  FolderValue = Component<TLabel>("FolderValue");
  RunValue = Component<TLabel>("RunValue");
  ImageValue = Component<TLabel>("ImageValue");
  DeviationValue = Component<TLabel>("DeviationValue");
  GrainValue = Component<TLabel>("GrainValue");
  ResultFileValue = Component<TLabel>("ResultFileValue");
  PlotBox = Component<TPaintBox>("PlotBox");
  LagTable = Component<TStringGrid>("LagTable");
  CopyButton = Component<TButton>("CopyButton");
  SavePlotButton = Component<TButton>("SavePlotButton");
  SavePlotDialog = Component<TSaveDialog>("SavePlotDialog");
}

void TForm2::BindEvents() {
  BindEvent("CopyButtonClick", [this](TObject* sender) { CopyButtonClick(sender); });
  BindEvent("SavePlotButtonClick", [this](TObject* sender) { SavePlotButtonClick(sender); });
  PlotBox->OnPaint = [this](QPainter& painter, const QRect& area) { PaintProfilePlot(painter, area, profile_); };
}

void TForm2::ShowProfile(const TNoiseProfile& profile) {
  profile_ = profile;
  const std::filesystem::path image(profile_.imagePath);
  FileValue->SetCaption(image.filename().string());
  FolderValue->SetCaption(image.parent_path().string());
  const bool ran = !profile_.imagePath.empty() || !profile_.message.empty();
  RunValue->SetCaption(ran ? profile_.message : kNoRunYet);
  ImageValue->SetCaption(ImageText(profile_));
  DeviationValue->SetCaption(DeviationText(profile_));
  GrainValue->SetCaption(BothGrainLengthsText(profile_));
  ResultFileValue->SetCaption(profile_.measured ? profile_.resultFilePath : std::string());
  LagTable->SetRows(ProfileTableRows(profile_));
  PlotBox->Invalidate();
}

void TForm2::CopyButtonClick(TObject*) { Clipboard().SetAsText(ProfileTableText(profile_, '\t')); }

// A file that cannot be written ends in the standard error report, naming it.
void TForm2::SavePlotButtonClick(TObject*) {
  if (!SavePlotDialog->Execute()) return;
  const std::string error = SaveProfilePlot(profile_, SavePlotDialog->FileName);
  if (!error.empty()) throw Exception(error);
}

}  // namespace mottlex
