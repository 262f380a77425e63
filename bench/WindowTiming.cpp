// window-timing FILE [X,Y,W,H ...]: drives the real window (offscreen) as a
// user would and prints the wall time of each step: Execute on FILE until the
// window shows its end, then, in the profile window, each region given until
// its numbers are shown (with the status note, when there is one). Run it in
// a scratch folder: Execute writes resultSD.csv there.
#include <QApplication>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "Application.h"
#include "BackgroundWork.h"
#include "image/ImageRegion.h"
#include "Unit1.h"
#include "Unit2.h"

namespace {

double WallMs(const std::function<void()>& step) {
  const auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Until every measurement has ended and its end has been shown.
void WaitUntilShown() {
  mottlex::WaitForBackgroundWork();
  QApplication::processEvents();
}

bool ParseRegion(const char* text, mottlex::TImageRegion& region) {
  return std::sscanf(text, "%d,%d,%d,%d", &region.x, &region.y, &region.width, &region.height) == 4;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace mottlex;
  if (argc < 2) {
    std::fprintf(stderr, "usage: window-timing FILE [X,Y,W,H ...]\n");
    return 2;
  }
  Application->Initialize();
  Application->CreateForm(Form1);
  Form1->Show();
  Form1->Button5->Click();  // the profile window, open as a user keeps it
  TForm2& profile = *Form1->ProfileForm;
  Form1->Edit1->SetText(argv[1]);
  const double executeMs = WallMs([] {
    Form1->Button2->Click();
    WaitUntilShown();
  });
  std::printf("Execute %-40s %9.1f ms  %s\n", argv[1], executeMs, Form1->Profile.message.c_str());
  for (int i = 2; i < argc; ++i) {
    TImageRegion region;
    if (!ParseRegion(argv[i], region)) {
      std::fprintf(stderr, "window-timing: not a region: %s\n", argv[i]);
      return 2;
    }
    std::string note;
    const double regionMs = WallMs([&] {
      profile.SetRegion(region);
      note = profile.RegionValue->Caption();
      WaitUntilShown();
    });
    std::printf("region  %-40s %9.1f ms  %s\n", argv[i], regionMs, note.c_str());
  }
  return 0;
}
