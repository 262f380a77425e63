#include "Unit1.h"

#include "run/AnalysisRun.h"
#include "Unit1Form.h"
#include "Unit2.h"

namespace mottlex {

TForm1* Form1 = nullptr;

// The base builds every component from TFORM1; the form then looks up its
// components by name and connects the handlers TFORM1 names.
TForm1::TForm1(TComponent* Owner) : TForm(Owner, TFORM1) {
  FindComponents();
  BindEvents();
}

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
  if (OpenDialog1->Execute()) Edit1->SetText(OpenDialog1->FileName);
}

// The profile window follows every run, also one whose error goes on to the
// standard error report.
void TForm1::Button2Click(TObject*) {
  try {
    TRunOptions options;
    options.profile = &Profile;
    RunAnalysis(Edit1->Text(), *this, options);
  } catch (...) {
    UpdateProfileForm();
    throw;
  }
  UpdateProfileForm();
}

void TForm1::Button4Click(TObject*) { Memo1->Lines().Clear(); }

// Opens the profile window at the right of this one the first time; later
// clicks bring it back where the user left it.
void TForm1::Button5Click(TObject*) {
  if (ProfileForm == nullptr) {
    ProfileForm = new TForm2(this);
    ProfileForm->MoveTo(Left() + Width() + 8, Top());
  }
  ProfileForm->ShowProfile(Profile);
  ProfileForm->Show();
  ProfileForm->BringToFront();
}

void TForm1::UpdateProfileForm() {
  if (ProfileForm != nullptr) ProfileForm->ShowProfile(Profile);
}

void TForm1::AddLogLine(const std::string& text) { Memo1->Lines().Add(text); }

void TForm1::SetRunCaption(const std::string& text) { Button2->SetCaption(text); }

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
