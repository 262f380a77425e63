// The profile window: the last run's image, its overall deviation, the plot
// of the ratios over every lag, the table of lags and the grain lengths. Copy
// puts the table on the clipboard, Save plot writes the plot to a file.
#pragma once

#include "Button.h"
#include "Form.h"
#include "Label.h"
#include "PaintBox.h"
#include "SaveDialog.h"
#include "stats/NoiseProfile.h"
#include "StringGrid.h"

namespace mottlex {

class TForm2 : public TForm {
 public:
  TLabel* FileValue;
  TLabel* FolderValue;
  TLabel* RunValue;
  TLabel* ImageValue;
  TLabel* DeviationValue;
  TLabel* GrainValue;
  TLabel* ResultFileValue;
  TPaintBox* PlotBox;
  TStringGrid* LagTable;
  TButton* CopyButton;
  TButton* SavePlotButton;
  TSaveDialog* SavePlotDialog;

  void CopyButtonClick(TObject* Sender);
  void SavePlotButtonClick(TObject* Sender);

  explicit TForm2(TComponent* Owner);

  // Shows `profile` in place of whatever the window showed.
  void ShowProfile(const TNoiseProfile& profile);
  const TNoiseProfile& Profile() const { return profile_; }

 private:
  void FindComponents();
  void BindEvents();

  TNoiseProfile profile_;
};

}  // namespace mottlex
