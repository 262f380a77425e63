#include "Unit2.h"

#include <charconv>
#include <filesystem>

#include "Clipboard.h"
#include "Exceptions.h"
#include "output/ProfileTable.h"
#include "PlotViews.h"
#include "ProfileText.h"
#include "RunMessages.h"
#include "Unit2Form.h"

namespace mottlex {
namespace {

const char* const kNoRunYet = "No image measured yet.";
const char* const kNotWhole = "Error: X, Y, W and H must be whole pixels.";
// Numbers measured in the window, not by Execute.
const char* const kNotWritten = "not written: Execute writes these numbers to resultSD.csv";

// A whole, non-negative number of pixels, as --region takes it.
std::optional<std::int32_t> WholePixels(const std::string& text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < 0) return std::nullopt;
  return value;
}

}  // namespace

TForm2::TForm2(TComponent* Owner)
    : TForm(Owner, TFORM2),
      regionProfiles_([this](const TNoiseProfile& profile, const std::optional<TImageRegion>& region) {
        ShowNumbers(profile, region);
      }) {
  FindComponents();
  imagePane_ = std::make_unique<TImagePane>(*ImageBox, *ImageStatus);
  imagePane_->OnRegionDrawn = [this](const TImageRegion& region) { SetRegion(region); };
  extraViews_ = std::make_unique<TExtraViews>(*imagePane_, *TileSizeEdit, *TileMapBox, *PlotBox);
  BindEvents();
  LagTable->SetColumnTitles(ProfileTableTitles());
  std::vector<std::string> titles;
  for (const TPlotView& view : PlotViews()) titles.push_back(view.title);
  PlotTabs->SetTabs(titles);
  ShowProfile(profile_);
}

TForm2::~TForm2() {
  // The image pane's handlers live in the paint box: the controls go first.
  DestroyComponents();
}

void TForm2::FindComponents() {
  ImageBox = Component<TPaintBox>("ImageBox");
  ImageStatus = Component<TLabel>("ImageStatus");
  RegionXEdit = Component<TEdit>("RegionXEdit");
  RegionYEdit = Component<TEdit>("RegionYEdit");
  RegionWEdit = Component<TEdit>("RegionWEdit");
  RegionHEdit = Component<TEdit>("RegionHEdit");
  WholeImageButton = Component<TButton>("WholeImageButton");
  CopyRegionButton = Component<TButton>("CopyRegionButton");
  TileSizeEdit = Component<TEdit>("TileSizeEdit");
  TileMapBox = Component<TCheckBox>("TileMapBox");
  FileValue = Component<TLabel>("FileValue");
  FolderValue = Component<TLabel>("FolderValue");
  RunValue = Component<TLabel>("RunValue");
  ImageValue = Component<TLabel>("ImageValue");
  RegionValue = Component<TLabel>("RegionValue");
  DeviationValue = Component<TLabel>("DeviationValue");
  GrainValue = Component<TLabel>("GrainValue");
  ResultFileValue = Component<TLabel>("ResultFileValue");
  PlotTabs = Component<TTabSet>("PlotTabs");
  PlotBox = Component<TPaintBox>("PlotBox");
  LagTable = Component<TStringGrid>("LagTable");
  CopyButton = Component<TButton>("CopyButton");
  SavePlotButton = Component<TButton>("SavePlotButton");
  SavePlotDialog = Component<TSaveDialog>("SavePlotDialog");
}

void TForm2::BindEvents() {
  BindEvent("RegionEditEdited", [this](TObject* sender) { RegionEditEdited(sender); });
  BindEvent("WholeImageButtonClick", [this](TObject* sender) { WholeImageButtonClick(sender); });
  BindEvent("CopyRegionButtonClick", [this](TObject* sender) { CopyRegionButtonClick(sender); });
  BindEvent("TileSizeEditEdited", [this](TObject* sender) { TileSizeEditEdited(sender); });
  BindEvent("TileMapBoxClick", [this](TObject* sender) { TileMapBoxClick(sender); });
  BindEvent("PlotTabsChange", [this](TObject* sender) { PlotTabsChange(sender); });
  BindEvent("CopyButtonClick", [this](TObject* sender) { CopyButtonClick(sender); });
  BindEvent("SavePlotButtonClick", [this](TObject* sender) { SavePlotButtonClick(sender); });
  PlotBox->OnPaint = [this](QPainter& painter, const QRect& area) {
    PlotViews().at(PlotTabs->TabIndex()).paint(painter, area, PlotProfile());
  };
}

void TForm2::ShowRun(const TNoiseProfile& profile, const std::optional<TImageRegion>& region,
                     std::shared_ptr<const TImagePicture> picture) {
  runProfile_ = profile;
  runRegion_ = region;
  if (!region) {
    // A region drawn on this very image while the run lasted stays.
    const TImagePicture* before = imagePane_->Picture();
    const bool sameImage = picture && before && imagePath_ == profile.imagePath &&
                           before->Copy().imageWidth == picture->Copy().imageWidth &&
                           before->Copy().imageHeight == picture->Copy().imageHeight;
    if (!sameImage) region_.reset();
    imagePath_ = picture ? profile.imagePath : std::string();
    imagePane_->SetPicture(std::move(picture));
  }
  imagePane_->SetRegion(region_);
  imagePane_->SetNote("");
  ShowRegionFields();
  ShowNumbersOf(region_);
  extraViews_->Follow(imagePath_, region_, true);
}

void TForm2::ShowNumbersOf(const std::optional<TImageRegion>& region) {
  const bool runHasThem = region == runRegion_ &&
                          (region ? imagePath_ == runProfile_.imagePath : true);
  if (runHasThem) {
    regionProfiles_.Cancel();
    ShowNumbers(runProfile_, runRegion_);
    return;
  }
  regionProfiles_.Request(imagePath_, region);
  ShowRegionValue();
}

void TForm2::ShowNumbers(const TNoiseProfile& profile, const std::optional<TImageRegion>& region) {
  profile_ = profile;
  shownRegion_ = region;
  const std::filesystem::path image(profile_.imagePath);
  FileValue->SetCaption(image.filename().string());
  FolderValue->SetCaption(image.parent_path().string());
  const bool ran = !profile_.imagePath.empty() || !profile_.message.empty();
  RunValue->SetCaption(ran ? profile_.message : kNoRunYet);
  ImageValue->SetCaption(ImageText(profile_));
  DeviationValue->SetCaption(DeviationText(profile_));
  GrainValue->SetCaption(BothGrainLengthsText(profile_));
  const bool written = !profile_.resultFilePath.empty();
  ResultFileValue->SetCaption(!profile_.measured ? std::string() : written ? profile_.resultFilePath : kNotWritten);
  LagTable->SetRows(ProfileTableRows(profile_));
  ShowRegionValue();
  PlotBox->Invalidate();
}

// "whole image", or the region as --region takes it; "measuring" until its
// numbers are shown.
void TForm2::ShowRegionValue() {
  std::string text = region_ ? RegionText(*region_) : std::string("whole image");
  if (regionProfiles_.Pending()) text += " (measuring\u2026)";
  RegionValue->SetCaption(text);
  const bool set = region_.has_value();
  WholeImageButton->SetEnabled(set);
  CopyRegionButton->SetEnabled(set);
}

void TForm2::ShowRegionFields() {
  const auto text = [this](std::int32_t TImageRegion::*part) {
    return region_ ? std::to_string((*region_).*part) : std::string();
  };
  RegionXEdit->SetText(text(&TImageRegion::x));
  RegionYEdit->SetText(text(&TImageRegion::y));
  RegionWEdit->SetText(text(&TImageRegion::width));
  RegionHEdit->SetText(text(&TImageRegion::height));
}

bool TForm2::SetRegion(const std::optional<TImageRegion>& region) {
  const TImagePicture* picture = imagePane_->Picture();
  if (region && picture == nullptr) {
    Refuse(kNoRunYet);
    return false;
  }
  if (region) {
    const TDisplayCopy& image = picture->Copy();
    if (const TLoadFailure refused = CheckRegion(*region, image.imageWidth, image.imageHeight)) {
      Refuse(ReportOf(*refused).message);
      return false;
    }
  }
  region_ = region;
  imagePane_->SetRegion(region_);
  imagePane_->SetNote("");
  ShowRegionFields();
  ShowNumbersOf(region_);
  extraViews_->Follow(imagePath_, region_, false);
  return true;
}

// The status line says why; the fields keep what was typed, to be mended.
void TForm2::Refuse(const std::string& why) { imagePane_->SetNote(why); }

void TForm2::ChooseImage(const std::string& path) {
  if (region_ && path != imagePath_) SetRegion(std::nullopt);
}

// Four empty fields are the whole image; a field left empty is waited for.
void TForm2::RegionEditEdited(TObject*) {
  const TEdit* fields[] = {RegionXEdit, RegionYEdit, RegionWEdit, RegionHEdit};
  std::int32_t values[4];
  int empty = 0;
  for (int i = 0; i < 4; ++i) {
    const std::string text = fields[i]->Text();
    if (text.empty()) {
      ++empty;
      continue;
    }
    const std::optional<std::int32_t> value = WholePixels(text);
    if (!value) return Refuse(kNotWhole);
    values[i] = *value;
  }
  if (empty == 4) {
    SetRegion(std::nullopt);
  } else if (empty == 0) {
    SetRegion(TImageRegion{values[0], values[1], values[2], values[3]});
  } else {
    imagePane_->SetNote("");
  }
}

void TForm2::WholeImageButtonClick(TObject*) { SetRegion(std::nullopt); }

void TForm2::CopyRegionButtonClick(TObject*) {
  if (region_) Clipboard().SetAsText("--region " + RegionText(*region_));
}

void TForm2::TileSizeEditEdited(TObject*) { extraViews_->TileSizeEdited(); }

void TForm2::TileMapBoxClick(TObject*) { extraViews_->TileMapClicked(); }

void TForm2::PlotTabsChange(TObject*) {
  const TPlotView& view = PlotViews().at(PlotTabs->TabIndex());
  SavePlotDialog->FileName = view.fileName;
  extraViews_->ShowPlot(view.needs);
  PlotBox->Invalidate();
}

const TNoiseProfile& TForm2::PlotProfile() const {
  return extraViews_->ProfileFor(PlotViews().at(PlotTabs->TabIndex()).needs, profile_);
}

void TForm2::CopyButtonClick(TObject*) { Clipboard().SetAsText(ProfileTableText(profile_, '\t')); }

// A file that cannot be written ends in the standard error report, naming it.
void TForm2::SavePlotButtonClick(TObject*) {
  if (!SavePlotDialog->Execute()) return;
  const TPlotView& view = PlotViews().at(PlotTabs->TabIndex());
  const std::string error = view.save(PlotProfile(), SavePlotDialog->FileName, 800, 500);
  if (!error.empty()) throw Exception(error);
}

}  // namespace mottlex
