/*
 * Runs the profile window: it shows an image with an optional region, and the numbers, table and
 * plots that belong to them. Finished runs arrive through ShowRun, and region changes go through
 * SetRegion; both end in ShowNumbersOf, which picks the run's own numbers, a background
 * measurement of the region, or a split of repeat scans. Results come back through ShowNumbers or
 * ShowSplit. The state they share is region_ (what is asked for), shownRegion_ and profile_ (what
 * is on show), furtherScans_ (a split is wanted) and split_ (a split is shown).
 */
#include "Unit2.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "Clipboard.h"
#include "Exceptions.h"
#include "output/ProfileTable.h"
#include "output/RepeatTable.h"
#include "PlotViews.h"
#include "ProfileText.h"
#include "RepeatPlot.h"
#include "RepeatText.h"
#include "RunMessages.h"
#include "Unit2Form.h"

namespace mottlex {
namespace {

// Serves both as the Run line before the first run and as the refusal of a region when there is no
// picture to check it against.
const char* const kNoRunYet = "No image measured yet.";
const char* const kNotWhole = "Error: X, Y, W and H must be whole pixels.";
// Numbers measured in the window, not by Execute.
const char* const kNotWritten = "not written: Execute writes these numbers to resultSD.csv";

// A whole, non-negative number of pixels, as --region takes it.
std::optional<std::int32_t> WholePixels(const std::string& text) {
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // The whole text must be used up: "12px" stops after the 2 and is refused, as are " 12" and
  // "+12", since from_chars skips neither blanks nor a plus sign. "-5" parses and falls to the
  // sign test; "3000000000" comes back as out of range.
  if (text.empty() || error != std::errc() || stop != end || value < 0) return std::nullopt;
  return value;
}

}  // namespace

// The two measurers merely store their callbacks here, so the controls those callbacks write to
// may still be looked up in the body.
TForm2::TForm2(TComponent* Owner)
    : TForm(Owner, TFORM2),
      regionProfiles_([this](const TNoiseProfile& profile, const std::optional<TImageRegion>& region) {
        ShowNumbers(profile, region);
      }),
      repeatScans_([this](const TRepeatMeasurement& measurement) { ShowSplit(measurement); }) {
  // Comes first, because the image pane and the extra views are handed the controls found here;
  // the extra views also need the pane.
  FindComponents();
  imagePane_ = std::make_unique<TImagePane>(*ImageBox, *ImageNote, *ImageStatus);
  imagePane_->OnRegionDrawn = [this](const TImageRegion& region) { SetRegion(region); };
  extraViews_ = std::make_unique<TExtraViews>(*imagePane_, *TileSizeEdit, *TileMapBox, *PlotBox);
  BindEvents();
  LagTable->SetColumnTitles(ProfileTableTitles());
  std::vector<std::string> titles;
  // One tab for each view, in the order of PlotViews(), so that a tab's index also picks its view
  // in the handlers below.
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
  ImageNote = Component<TLabel>("ImageNote");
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
  RepeatScansButton = Component<TButton>("RepeatScansButton");
  SingleScanButton = Component<TButton>("SingleScanButton");
  RepeatScansDialog = Component<TOpenDialog>("RepeatScansDialog");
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
  BindEvent("RepeatScansButtonClick", [this](TObject* sender) { RepeatScansButtonClick(sender); });
  BindEvent("SingleScanButtonClick", [this](TObject* sender) { SingleScanButtonClick(sender); });
  // The plot is picked at each painting from the tab and the split as they are then, so a change
  // of either needs no more than a repaint.
  PlotBox->OnPaint = [this](QPainter& painter, const QRect& area) {
    if (ShowsSplitPlot()) return PaintRepeatPlot(painter, area, *split_);
    PlotViews().at(PlotTabs->TabIndex()).paint(painter, area, PlotProfile());
  };
  // The Run line wraps anew at the window's new width.
  OnResize = [this](TObject*) { PushBelowRun(); };
}

void TForm2::ShowRun(const TNoiseProfile& profile, const std::optional<TImageRegion>& region,
                     std::shared_ptr<const TImagePicture> picture) {
  // Goes first, as it may put the split's first scan back on show; the numbers of the new run then
  // replace it.
  LeaveRepeatScans();
  runProfile_ = profile;
  runRegion_ = region;
  if (!region) {
    // A region drawn on this very image while the run lasted stays.
    const TImagePicture* before = imagePane_->Picture();
    // A region was checked against one image size, so the same path with another width or height
    // does not count as the same image and the region is dropped. A run that brought no picture
    // drops it too.
    const bool sameImage = picture && before && imagePath_ == profile.imagePath &&
                           before->Copy().imageWidth == picture->Copy().imageWidth &&
                           before->Copy().imageHeight == picture->Copy().imageHeight;
    if (!sameImage) region_.reset();
    // Without a picture the path is emptied as well, which keeps repeat scans from being asked
    // for. This has to be settled before the next line moves the picture away.
    imagePath_ = picture ? profile.imagePath : std::string();
    imagePane_->SetPicture(std::move(picture));
  }
  imagePane_->SetRegion(region_);
  imagePane_->SetNote("");
  ShowRegionFields();
  // A region that outlasted a run of the whole image differs from runRegion_, so it is measured
  // anew here instead of showing the run's numbers.
  ShowNumbersOf(region_);
  extraViews_->Follow(imagePath_, region_, true);
}

// The two lower branches need not cancel repeatScans_: furtherScans_ is emptied in
// LeaveRepeatScans, which cancels them as well.
void TForm2::ShowNumbersOf(const std::optional<TImageRegion>& region) {
  if (!furtherScans_.empty()) {
    // The split follows the region: the first scan's numbers come with it.
    regionProfiles_.Cancel();
    // The image on show has to be the first scan, since its profile is what ShowSplit displays as
    // the single run's numbers.
    std::vector<std::string> scans{imagePath_};
    scans.insert(scans.end(), furtherScans_.begin(), furtherScans_.end());
    repeatScans_.Request(scans, region);
    ShowRegionValue();
    return;
  }
  // The path matters only for a region. For the whole image the run's profile is taken as it is,
  // even when the run left no picture and imagePath_ is empty; comparing paths would then ask for
  // a measurement of no file. Before the first run both regions are unset, so the empty profile is
  // shown.
  const bool runHasThem = region == runRegion_ &&
                          (region ? imagePath_ == runProfile_.imagePath : true);
  if (runHasThem) {
    regionProfiles_.Cancel();
    ShowNumbers(runProfile_, runRegion_);
    return;
  }
  // The region line is written after the request, so that the request already counts as pending
  // and the line says "measuring".
  regionProfiles_.Request(imagePath_, region);
  ShowRegionValue();
}

void TForm2::ShowNumbers(const TNoiseProfile& profile, const std::optional<TImageRegion>& region) {
  // Numbers of a single scan end the split view; ShowSplit therefore sets split_ only after
  // calling this method.
  split_.reset();
  profile_ = profile;
  shownRegion_ = region;
  const std::filesystem::path image(profile_.imagePath);
  FileValue->SetCaption(image.filename().string());
  FolderValue->SetCaption(image.parent_path().string());
  // A failed run may have a message but no numbers, so either a path or a message tells it from
  // the empty profile of a window that has seen no run.
  const bool ran = !profile_.imagePath.empty() || !profile_.message.empty();
  ShowRunText(ran ? profile_.message : kNoRunYet);
  ImageValue->SetCaption(ImageText(profile_));
  DeviationValue->SetCaption(DeviationText(profile_));
  GrainValue->SetCaption(BothGrainLengthsText(profile_));
  const bool written = !profile_.resultFilePath.empty();
  // Three cases: no numbers leave the line blank, a run that wrote its file names it, and numbers
  // measured in the window say that they were not written.
  ResultFileValue->SetCaption(!profile_.measured ? std::string() : written ? profile_.resultFilePath : kNotWritten);
  LagTable->SetColumnTitles(ProfileTableTitles());
  LagTable->SetRows(ProfileTableRows(profile_));
  ShowRegionValue();
  PlotBox->Invalidate();
}

// The Run line wraps onto the lines it needs: the rows under it, the tabs
// and the plot's top move down by the lines it takes beyond the first.
void TForm2::ShowRunText(const std::string& text) {
  RunValue->SetCaption(text);
  PushBelowRun();
}

void TForm2::PushBelowRun() {
  // ImageValue stands for the height of one line. If it is 16 high and the Run line wraps to 48,
  // the rows move down by 32; a Run line that is lower than one line does not pull them up.
  const int extra = std::max(0, RunValue->Height() - ImageValue->Height());
  // Controls are looked up by name, so a row added under the Run line has to be listed here to
  // move with the others.
  for (const char* name : {"ImageCaption", "ImageValue", "RegionCaption", "RegionValue", "DeviationCaption",
                           "DeviationValue", "GrainCaption", "GrainValue", "ResultFileCaption", "ResultFileValue",
                           "PlotTabs", "PlotBox"}) {
    Component<TControl>(name)->SetPushDown(extra);
  }
}

// "whole image", or the region as --region takes it; "measuring" until its
// numbers are shown.
void TForm2::ShowRegionValue() {
  std::string text = region_ ? RegionText(*region_) : std::string("whole image");
  // Only a region's measurement can have a reason for reading the file again; a split under way
  // gets the plain "measuring" text.
  if (regionProfiles_.Pending() && !regionProfiles_.ReadingAgain().empty()) {
    text += " (measuring..., " + regionProfiles_.ReadingAgain() + ")";
  } else if (regionProfiles_.Pending() || repeatScans_.Pending()) {
    text += " (measuring...)";
  }
  RegionValue->SetCaption(text);
  // The buttons follow region_, imagePath_ and split_, so this method has to run again after any
  // of them changes.
  const bool set = region_.has_value();
  WholeImageButton->SetEnabled(set);
  CopyRegionButton->SetEnabled(set);
  RepeatScansButton->SetEnabled(!imagePath_.empty());
  SingleScanButton->SetEnabled(split_.has_value());
}

void TForm2::ShowRepeatScans(const std::vector<std::string>& further) {
  if (imagePath_.empty() || further.empty()) return;
  // Filling furtherScans_ is what turns ShowNumbersOf to the split, now and at each later change
  // of region, until LeaveRepeatScans empties it. The old numbers stay on show until the split
  // arrives.
  furtherScans_ = further;
  imagePane_->SetNote("");
  ShowNumbersOf(region_);
}

// The first scan's numbers as a single run's, then the split in place of
// what it divides: the deviation, the grain lengths, the table and the plot.
void TForm2::ShowSplit(const TRepeatMeasurement& measurement) {
  if (!measurement.refusal.empty()) {
    LeaveRepeatScans();
    Refuse(measurement.refusal);
    // An earlier split may have been measured on another region. If it was shown for region A and
    // the scans are refused for region B, the numbers left on show are A's, so B's are asked for
    // as a single scan.
    if (shownRegion_ != region_) ShowNumbersOf(region_);
    ShowRegionValue();
    return;
  }
  // This clears split_ and makes the first scan's profile profile_, which the texts below read;
  // the split can be set only afterwards.
  ShowNumbers(measurement.first, measurement.region);
  split_ = measurement.split;
  ShowRunText(RepeatRunText(*split_, profile_));
  ImageValue->SetCaption(RepeatImageText(*split_, profile_));
  DeviationValue->SetCaption(RepeatDeviationText(*split_));
  GrainValue->SetCaption(RepeatGrainText(*split_));
  LagTable->SetColumnTitles(RepeatTableTitles());
  LagTable->SetRows(RepeatTableCells(*split_));
  // Called again although ShowNumbers did so, because the button back to the single scan is
  // enabled only once split_ is set.
  ShowRegionValue();
}

// Back to the single scan's view: the first scan's numbers of the split
// shown stay until the caller shows others.
void TForm2::LeaveRepeatScans() {
  furtherScans_.clear();
  repeatScans_.Cancel();
  if (split_) ShowNumbers(profile_, shownRegion_);
}

// The first tab's plot is the profile's; the split takes its place.
bool TForm2::ShowsSplitPlot() const { return split_ && PlotTabs->TabIndex() == 0; }

void TForm2::ShowRegionFields() {
  // Reads whichever of the four members it is handed. Without a region it gives an empty text,
  // which RegionEditEdited in turn takes as the whole image when all four fields are empty.
  const auto text = [this](std::int32_t TImageRegion::*part) {
    return region_ ? std::to_string((*region_).*part) : std::string();
  };
  RegionXEdit->SetText(text(&TImageRegion::x));
  RegionYEdit->SetText(text(&TImageRegion::y));
  RegionWEdit->SetText(text(&TImageRegion::width));
  RegionHEdit->SetText(text(&TImageRegion::height));
}

// Both checks come before any change, so a refused region leaves the old one, its numbers and the
// typed fields as they were. Clearing the region is accepted even without a picture. Returns
// whether the region was taken.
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
  if (path == imagePath_) return;
  // Read before LeaveRepeatScans empties the list. SetRegion asks for the numbers itself, so the
  // second branch is needed only when a split was wanted and no region is set.
  const bool splitAsked = !furtherScans_.empty();
  LeaveRepeatScans();
  if (region_) {
    // Only the region and the split are dropped: the picture and imagePath_ stay those of the last
    // image until ShowRun brings the new one.
    SetRegion(std::nullopt);
  } else if (splitAsked) {
    ShowNumbersOf(region_);
  }
}

// Four empty fields are the whole image; a field left empty is waited for.
void TForm2::RegionEditEdited(TObject*) {
  const TEdit* fields[] = {RegionXEdit, RegionYEdit, RegionWEdit, RegionHEdit};
  // Entries are filled only for fields with text, so the array may be read only when no field was
  // empty.
  std::int32_t values[4];
  int empty = 0;
  for (int i = 0; i < 4; ++i) {
    const std::string text = fields[i]->Text();
    if (text.empty()) {
      ++empty;
      continue;
    }
    const std::optional<std::int32_t> value = WholePixels(text);
    // A wrong entry is refused at once, even while other fields are still empty.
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
  // The save dialog proposes the chosen view's file name, replacing the name left from the
  // previous tab.
  SavePlotDialog->FileName = view.fileName;
  extraViews_->ShowPlot(view.needs);
  PlotBox->Invalidate();
}

const TNoiseProfile& TForm2::PlotProfile() const {
  return extraViews_->ProfileFor(PlotViews().at(PlotTabs->TabIndex()).needs, profile_);
}

void TForm2::CopyButtonClick(TObject*) {
  // Copies what the table shows, the split's or the single scan's, with tabs between the cells so
  // that it pastes into a spreadsheet's columns.
  Clipboard().SetAsText(split_ ? RepeatTableText(*split_, '\t') : ProfileTableText(profile_, '\t'));
}

// A file that cannot be written ends in the standard error report, naming it.
void TForm2::SavePlotButtonClick(TObject*) {
  if (!SavePlotDialog->Execute()) return;
  const TPlotView& view = PlotViews().at(PlotTabs->TabIndex());
  const std::string& path = SavePlotDialog->FileName;
  // The picture is saved at a fixed 800 by 500, whatever the size of PlotBox, and follows the same
  // choice between split and profile as the painting does.
  const std::string error =
      ShowsSplitPlot() ? SaveRepeatPlot(*split_, path, 800, 500) : view.save(PlotProfile(), path, 800, 500);
  if (!error.empty()) throw Exception(error);
}

// Scan 1 is the image shown; the dialog opens in its folder.
void TForm2::RepeatScansButtonClick(TObject*) {
  if (imagePath_.empty()) return;
  // Cleared so that the scans picked last time are not offered again. Cancelling the dialog leaves
  // the current view as it is.
  RepeatScansDialog->FileName.clear();
  RepeatScansDialog->InitialDir = std::filesystem::path(imagePath_).parent_path().string();
  if (RepeatScansDialog->Execute()) ShowRepeatScans(RepeatScansDialog->Files);
}

void TForm2::SingleScanButtonClick(TObject*) {
  // Has to come first: while furtherScans_ is filled, ShowNumbersOf would ask for the split again.
  LeaveRepeatScans();
  ShowNumbersOf(region_);
}

}  // namespace mottlex
