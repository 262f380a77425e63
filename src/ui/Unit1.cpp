#include "Unit1.h"

#include <filesystem>

#include "KeptImage.h"
#include "run/AnalysisRun.h"
#include "Unit1Form.h"
#include "Unit2.h"
#include "Unit2Form.h"
#include "WindowPlacement.h"

namespace mottlex {
namespace {

// Pixels between the main window and the profile window beside it.
constexpr int kWindowGap = 8;

// Execute's caption while a run the user closed the window on ends.
const char* const kFinishing = "Finishing...";

// As the run names its image: absolute and without "." or "..".
std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

}  // namespace

TForm1* Form1 = nullptr;

// The base builds every component from TFORM1; the form then looks up its
// components by name and connects the handlers TFORM1 names.
TForm1::TForm1(TComponent* Owner) : TForm(Owner, TFORM1) {
  FindComponents();
  BindEvents();
  OnFileDropped = [this](TObject*) {
    KeptImage().Choose(Edit1->Text());
    if (ProfileForm != nullptr) ProfileForm->ChooseImage(AbsolutePath(Edit1->Text()));
  };
  // A run cannot be cut short without losing its result file.
  OnCloseQuery = [this](TObject*, bool& canClose) {
    canClose = !Running();
    if (!canClose) FinishBeforeClosing();
  };
}

TForm1::~TForm1() = default;

void TForm1::FindComponents() {
  Edit1 = Component<TEdit>("Edit1");
  Label1 = Component<TLabel>("Label1");
  Button1 = Component<TButton>("Button1");
  Button2 = Component<TButton>("Button2");
  Memo1 = Component<TMemo>("Memo1");
  OpenDialog1 = Component<TOpenDialog>("OpenDialog1");
  Edit7 = Component<TEdit>("Edit7");
  Edit8 = Component<TEdit>("Edit8");
  Label6 = Component<TLabel>("Label6");
  Label7 = Component<TLabel>("Label7");
  Label8 = Component<TLabel>("Label8");
  Button4 = Component<TButton>("Button4");
  Label4 = Component<TLabel>("Label4");
  Label5 = Component<TLabel>("Label5");
  Edit2 = Component<TEdit>("Edit2");
  Edit6 = Component<TEdit>("Edit6");
  Edit10 = Component<TEdit>("Edit10");
  Edit12 = Component<TEdit>("Edit12");
  Label2 = Component<TLabel>("Label2");
  Label9 = Component<TLabel>("Label9");
  Button5 = Component<TButton>("Button5");
}

void TForm1::BindEvents() {
  BindEvent("Button1Click", [this](TObject* sender) { Button1Click(sender); });
  BindEvent("Button2Click", [this](TObject* sender) { Button2Click(sender); });
  BindEvent("Button4Click", [this](TObject* sender) { Button4Click(sender); });
  BindEvent("Button5Click", [this](TObject* sender) { Button5Click(sender); });
}

void TForm1::Button1Click(TObject*) {
  if (!OpenDialog1->Execute()) return;
  Edit1->SetText(OpenDialog1->FileName);
  KeptImage().Choose(OpenDialog1->FileName);
  if (ProfileForm != nullptr) ProfileForm->ChooseImage(AbsolutePath(OpenDialog1->FileName));
}

// The run works on a thread of its own and talks to the window through the
// posting reporter; its end comes back to the window's thread after every
// call it made. A whole image's run also makes the picture of the image
// there, so the window never waits for it, and keeps its samples for the
// regions; a region's run reads them when they are kept.
void TForm1::Button2Click(TObject*) {
  if (Running()) return;
  const std::string path = Edit1->Text();
  TRunOptions options;
  options.region = RegionToMeasure();
  options.profile = &runProfile_;
  options.displayCopy = !options.region;
  TImageSource source = TImageSource::File(path);
  if (options.region) {
    source = KeptImage().SourceFor(path).source;
  } else {
    options.keep = KeptImage().StartRun(path);
  }
  AcceptInput(false);
  runWork_.Start(
      [this, source = std::move(source), options] {
        runPicture_.reset();
        RunAnalysis(source, postingReporter_, options);
        if (runProfile_.display) runPicture_ = std::make_shared<const TImagePicture>(runProfile_.display);
      },
      [this, region = options.region](std::exception_ptr error) { EndRun(region, error); });
}

// The region set in the profile window, when it was drawn on the image that
// is to be measured (one on another image is cleared).
std::optional<TImageRegion> TForm1::RegionToMeasure() {
  if (ProfileForm == nullptr) return std::nullopt;
  ProfileForm->ChooseImage(AbsolutePath(Edit1->Text()));
  return ProfileForm->Region();
}

// The profile window follows every run, also one whose error goes on to the
// standard error report (after the fields the run wrote before it). A run
// the window was closed on ends by closing it, without a report.
void TForm1::EndRun(const std::optional<TImageRegion>& region, std::exception_ptr error) {
  if (finishing_) return Close();
  if (!region) KeptImage().RunEnded();
  Profile = std::move(runProfile_);
  runProfile_ = {};
  ProfileRegion = region;
  if (!region) Picture = std::move(runPicture_);
  runPicture_.reset();
  AcceptInput(true);
  UpdateProfileForm();
  if (error) std::rethrow_exception(error);
}

// Clicks on a disabled button are dropped, not kept for later. Execute
// gets the focus back when it had it, as it keeps it after a click.
void TForm1::AcceptInput(bool accept) {
  if (!accept) executeHadFocus_ = Button2->Focused();
  for (TButton* button : {Button1, Button2, Button4, Button5}) button->SetEnabled(accept);
  SetFileDropsAccepted(accept);
  if (accept && executeHadFocus_) Button2->SetFocus();
}

// Everything grayed, the profile window too, and Execute saying so.
void TForm1::FinishBeforeClosing() {
  finishing_ = true;
  Button2->SetCaption(kFinishing);
  SetEnabled(false);
  if (ProfileForm != nullptr) ProfileForm->SetEnabled(false);
}

void TForm1::Button4Click(TObject*) { Memo1->Lines().Clear(); }

// Opens the profile window beside this one the first time (see
// PlaceBeside); later clicks bring it back where the user left it. It is
// placed by its frame before it is shown, the main window's frame standing in
// for its own, and placed again by its own once the system has drawn it (it
// may differ: a grip at the bottom).
void TForm1::Button5Click(TObject*) {
  if (ProfileForm == nullptr) {
    ProfileForm = new TForm2(this);
    UpdateProfileForm();
    PlaceProfileForm(FrameMargins());
    ProfileForm->OnFrameShown = [this](TObject*) { PlaceProfileForm(ProfileForm->FrameMargins()); };
  }
  ProfileForm->Show();
  ProfileForm->BringToFront();
}

// At its designed size where the screen has room, see PlaceBeside.
void TForm1::PlaceProfileForm(const TFrameMargins& frame) {
  const int frameWidth = frame.left + frame.right, frameHeight = frame.top + frame.bottom;
  const TRect main = BoundsRect();
  const TPlacement placed = PlaceBeside({.main = main,
                                         .width = TFORM2.clientWidth + frameWidth,
                                         .height = TFORM2.clientHeight + frameHeight,
                                         .leastWidth = ProfileForm->MinClientWidth() + frameWidth,
                                         .workArea = WorkArea(),
                                         .gap = kWindowGap});
  if (!(placed.main == main)) MoveTo(placed.main.left, placed.main.top);
  ProfileForm->SetBoundsRect(placed.profile, frame);
}

void TForm1::UpdateProfileForm() {
  if (ProfileForm != nullptr) ProfileForm->ShowRun(Profile, ProfileRegion, Picture);
}

void TForm1::AddLogLine(const std::string& text) { Memo1->Lines().Add(text); }

void TForm1::SetRunCaption(const std::string& text) {
  if (!finishing_) Button2->SetCaption(text);
}

void TForm1::ShowImageSize(std::int32_t width, std::int32_t height) {
  Edit7->SetText(std::to_string(width));
  Edit8->SetText(std::to_string(height));
}

void TForm1::ShowResult(TResultSlot slot, const std::string& text) {
  switch (slot) {
    case TResultSlot::HorizontalLag1: Edit2->SetText(text); break;
    case TResultSlot::HorizontalLag2: Edit10->SetText(text); break;
    case TResultSlot::VerticalLag1: Edit6->SetText(text); break;
    case TResultSlot::VerticalLag2: Edit12->SetText(text); break;
  }
}

}  // namespace mottlex
