// The profile window: the last run's image beside its overall deviation, the
// plots of the ratios over every lag, the table of lags and the grain
// lengths. A region drawn on the image (or typed into its fields) is
// measured at once, off the window's thread, and Execute then measures it.
// The tile map, noise against level and the spectra are measured likewise
// when asked for. Copy puts the table on the clipboard, Save plot writes the
// plot shown. Repeat scans asks for further scans of the target on show and
// shows the split of its noise into temporal and fixed-pattern noise, lag by
// lag, until Single scan (or a new run) returns to the image's own profile.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Button.h"
#include "CheckBox.h"
#include "Edit.h"
#include "ExtraViews.h"
#include "Form.h"
#include "ImagePane.h"
#include "ImagePicture.h"
#include "Label.h"
#include "OpenDialog.h"
#include "PaintBox.h"
#include "RegionProfiles.h"
#include "RepeatScans.h"
#include "SaveDialog.h"
#include "stats/NoiseProfile.h"
#include "StringGrid.h"
#include "TabSet.h"

namespace mottlex {

class TForm2 : public TForm {
 public:
  TPaintBox* ImageBox;
  TLabel* ImageNote;
  TLabel* ImageStatus;
  TEdit* RegionXEdit;
  TEdit* RegionYEdit;
  TEdit* RegionWEdit;
  TEdit* RegionHEdit;
  TButton* WholeImageButton;
  TButton* CopyRegionButton;
  TEdit* TileSizeEdit;
  TCheckBox* TileMapBox;
  TLabel* FileValue;
  TLabel* FolderValue;
  TLabel* RunValue;
  TLabel* ImageValue;
  TLabel* RegionValue;
  TLabel* DeviationValue;
  TLabel* GrainValue;
  TLabel* ResultFileValue;
  TTabSet* PlotTabs;
  TPaintBox* PlotBox;
  TStringGrid* LagTable;
  TButton* CopyButton;
  TButton* SavePlotButton;
  TSaveDialog* SavePlotDialog;
  TButton* RepeatScansButton;
  TButton* SingleScanButton;
  TOpenDialog* RepeatScansDialog;

  void RegionEditEdited(TObject* Sender);
  void WholeImageButtonClick(TObject* Sender);
  void CopyRegionButtonClick(TObject* Sender);
  void TileSizeEditEdited(TObject* Sender);
  void TileMapBoxClick(TObject* Sender);
  void PlotTabsChange(TObject* Sender);
  void CopyButtonClick(TObject* Sender);
  void SavePlotButtonClick(TObject* Sender);
  void RepeatScansButtonClick(TObject* Sender);
  void SingleScanButtonClick(TObject* Sender);

  explicit TForm2(TComponent* Owner);
  ~TForm2() override;

  // Shows a run of Execute: its profile, of `region` of the image (none: the
  // whole image), and its picture of the image. A region run brings no
  // picture and keeps the one shown; a whole run's picture (none after a
  // failure) replaces it. A region drawn meanwhile on the same image stays
  // and is measured.
  void ShowRun(const TNoiseProfile& profile, const std::optional<TImageRegion>& region,
               std::shared_ptr<const TImagePicture> picture);
  // Shows a profile of the whole image without a picture (the window's own
  // tests and tools).
  void ShowProfile(const TNoiseProfile& profile) { ShowRun(profile, std::nullopt, nullptr); }

  // The numbers shown, and the region they belong to.
  const TNoiseProfile& Profile() const { return profile_; }
  const std::optional<TImageRegion>& ShownRegion() const { return shownRegion_; }

  // The region set on the image, if any; Execute measures it.
  const std::optional<TImageRegion>& Region() const { return region_; }
  // Sets the region (checked as the command line checks it: a refusal is
  // said in the status line and changes nothing) or clears it, and shows
  // its numbers. True when it was taken.
  bool SetRegion(const std::optional<TImageRegion>& region);
  // The image at `path` (absolute) is chosen for the next run: a region of
  // another image is cleared.
  void ChooseImage(const std::string& path);
  // The absolute path of the image shown; empty when none.
  const std::string& ImagePath() const { return imagePath_; }

  const TImagePane& ImagePane() const { return *imagePane_; }
  // Whether a region's numbers are being measured.
  bool MeasuringRegion() const { return regionProfiles_.Pending(); }
  // What the plot shown draws: the numbers, or the tiles' or spectra's
  // profile measured for it.
  const TNoiseProfile& PlotProfile() const;

  // Shows the split of the image on show (scan 1) and the scans at
  // `further` (absolute), of the region set, once measured off the window's
  // thread; the single scan's view stays until then, and stays when the
  // scans are refused (the status line says why). What Repeat scans does
  // with the files chosen.
  void ShowRepeatScans(const std::vector<std::string>& further);
  // The split shown; none while the image's own profile is shown.
  const std::optional<TRepeatProfile>& Split() const { return split_; }
  // Whether the split of repeat scans is being measured.
  bool MeasuringScans() const { return repeatScans_.Pending(); }

 private:
  void FindComponents();
  void BindEvents();
  void ShowNumbers(const TNoiseProfile& profile, const std::optional<TImageRegion>& region);
  void ShowNumbersOf(const std::optional<TImageRegion>& region);
  void ShowRegionFields();
  void ShowRegionValue();
  void ShowRunText(const std::string& text);
  void PushBelowRun();
  void Refuse(const std::string& why);
  void ShowSplit(const TRepeatMeasurement& measurement);
  void LeaveRepeatScans();
  bool ShowsSplitPlot() const;

  std::unique_ptr<TImagePane> imagePane_;
  std::string imagePath_;  // of the picture shown
  TNoiseProfile runProfile_;  // Execute's last
  std::optional<TImageRegion> runRegion_;
  TNoiseProfile profile_;  // shown
  std::optional<TImageRegion> shownRegion_;
  std::optional<TImageRegion> region_;
  TRegionProfiles regionProfiles_;
  // The scans after the first while the split is asked for or shown; empty
  // for the single-scan view.
  std::vector<std::string> furtherScans_;
  std::optional<TRepeatProfile> split_;
  TRepeatScans repeatScans_;
  // Last: destroyed first, its measurements ending before the pane and the
  // profiles they report to go.
  std::unique_ptr<TExtraViews> extraViews_;
};

}  // namespace mottlex
