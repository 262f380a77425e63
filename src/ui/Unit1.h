// The main window: the path field with Select, Execute, Clear and Profile,
// the size and result fields and the log. It shows analysis runs as their
// reporter and keeps the last run's profile and picture for the profile
// window. A run works on a thread of its own: the windows go on meanwhile,
// and Execute, Select, Clear, Profile and file drops wait for its end.
// Closed during a run, the window stays, grayed and "Finishing...", until
// the run has written its result file, and then closes.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "BackgroundWork.h"
#include "Button.h"
#include "Edit.h"
#include "Form.h"
#include "image/ImageRegion.h"
#include "image/ImageStore.h"
#include "ImagePicture.h"
#include "Label.h"
#include "Memo.h"
#include "OpenDialog.h"
#include "Outcomes.h"
#include "PostingReporter.h"
#include "RunReporter.h"
#include "stats/NoiseProfile.h"

namespace mottlex {

class TForm2;

class TForm1 : public TForm, public TRunReporter {
 public:
  // Components, created and owned by the form from its description TFORM1.
  TEdit* Edit1;
  TLabel* Label1;
  TButton* Button1;
  TButton* Button2;
  TMemo* Memo1;
  TOpenDialog* OpenDialog1;
  TEdit* Edit7;
  TEdit* Edit8;
  TLabel* Label6;
  TLabel* Label7;
  TLabel* Label8;
  TButton* Button4;
  TLabel* Label4;
  TLabel* Label5;
  TEdit* Edit2;
  TEdit* Edit6;
  TEdit* Edit10;
  TEdit* Edit12;
  TLabel* Label2;
  TLabel* Label9;
  TButton* Button5;

  // Click handlers: Select, Execute, Clear, Profile.
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button4Click(TObject* Sender);
  void Button5Click(TObject* Sender);

  // The last run's profile, the region it measured and its picture of the
  // image, and the window that shows them once Profile has opened it (owned
  // by this form; closing it only hides it).
  TNoiseProfile Profile;
  std::optional<TImageRegion> ProfileRegion;
  std::shared_ptr<const TImagePicture> Picture;
  TForm2* ProfileForm = nullptr;

  explicit TForm1(TComponent* Owner);
  // Waits for a run in progress, whose end is then not shown.
  ~TForm1() override;

  // From Execute until the run has shown its end.
  bool Running() const { return runWork_.Busy(); }
  // Closed during a run: waits for its end to close.
  bool Finishing() const { return finishing_; }

  // How a run shows itself in the window.
  void AddLogLine(const std::string& text) override;
  void SetRunCaption(const std::string& text) override;
  void ShowImageSize(std::int32_t width, std::int32_t height) override;
  void ShowResult(TResultSlot slot, const std::string& text) override;

 private:
  void FindComponents();
  void BindEvents();
  void UpdateProfileForm();
  void PlaceProfileForm(const TFrameMargins& frame);
  void EndRun(const std::optional<TImageRegion>& region, std::exception_ptr error);
  void AcceptInput(bool accept);
  void FinishBeforeClosing();
  std::optional<TImageRegion> RegionToMeasure();

  // What the run in progress fills on its own thread; the window reads it
  // only when the run has ended.
  TNoiseProfile runProfile_;
  std::shared_ptr<const TImagePicture> runPicture_;
  bool executeHadFocus_ = false;
  bool finishing_ = false;
  TPostingReporter postingReporter_{runWork_, *this};
  // Last, so that it is destroyed first: it waits for the run, which uses
  // the members above.
  TBackgroundWork runWork_;
};

extern TForm1* Form1;

}  // namespace mottlex
