// The main window: the path field with Select, Execute, Clear and Profile,
// the size and result fields and the log. It shows analysis runs as their
// reporter and keeps the last run's profile for the profile window.
#pragma once

#include <cstdint>
#include <string>

#include "Button.h"
#include "Edit.h"
#include "Form.h"
#include "image/ImageStore.h"
#include "Label.h"
#include "Memo.h"
#include "OpenDialog.h"
#include "Outcomes.h"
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

  // The last run's profile, and the window that shows it once Profile has
  // opened it (owned by this form; closing it only hides it).
  TNoiseProfile Profile;
  TForm2* ProfileForm = nullptr;

  explicit TForm1(TComponent* Owner);

  // How a run shows itself in the window.
  void AddLogLine(const std::string& text) override;
  void SetRunCaption(const std::string& text) override;
  void ShowImageSize(std::int32_t width, std::int32_t height) override;
  void ShowResult(TResultSlot slot, const std::string& text) override;

 private:
  void FindComponents();
  void BindEvents();
  void UpdateProfileForm();
};

extern TForm1* Form1;

}  // namespace mottlex
