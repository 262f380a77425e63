// mottlex-window-picture FOLDER WINDOW.png [PROFILE.png [PLOT.png
// [REGION.png [REPEAT.png [TILEMAP.png]]]]]: opens the main window in FOLDER,
// presses Execute once (on the path field's start-up text, xxx.bmp) and
// saves a picture of the window's client area; with PROFILE.png, also
// presses Profile and saves the profile window as it opens; with PLOT.png,
// also saves the plot as Save plot writes it; with REGION.png, also sets a
// region on the image, points at a pixel in it and saves the profile window
// with the region's numbers; with TILEMAP.png, then ticks Tile map with
// 16-pixel tiles, shows Noise against level and saves the window pointing at
// a tile (and takes the map away again); with REPEAT.png, last runs Execute
// on scan-a.png, takes scan-b.png as its repeat scan and saves the profile
// window with the split. "-" skips a picture. Used for the manual's
// pictures.
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

#include <iostream>

#include "Application.h"
#include "BackgroundWork.h"
#include "ProfilePlot.h"
#include "Unit1.h"
#include "Unit2.h"

namespace {

QString Absolute(const char* path) {
  if (QString(path) == "-") return QString();
  return QDir::current().absoluteFilePath(QString::fromLocal8Bit(path));
}

bool SavePicture(mottlex::TForm& form, const QString& path) {
  QApplication::processEvents();
  if (path.isEmpty() || form.Widget()->grab().save(path)) return true;
  std::cerr << "mottlex-window-picture: cannot write " << path.toStdString() << '\n';
  return false;
}

// The pointer over image pixel (x, y), as the mouse would put it there.
void PointAt(mottlex::TForm2& profile, double x, double y) {
  const mottlex::TImageViewport& view = profile.ImagePane().Viewport();
  const QPointF at(view.Left() + (x + 0.5) * view.Scale(), view.Top() + (y + 0.5) * view.Scale());
  QWidget* widget = profile.ImageBox->Widget();
  QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

void Type(mottlex::TEdit* field, const std::string& text) {
  field->SetText(text);
  field->OnEdited(field);
}

void Tick(mottlex::TCheckBox* box, bool checked) {
  box->SetChecked(checked);
  box->OnClick(box);
}

// The tile map of 16-pixel tiles over the region and Noise against level,
// pointing at a tile; then back to the plain view.
bool SaveTileMapPicture(mottlex::TForm2& form, const QString& path) {
  Type(form.TileSizeEdit, "16");
  Tick(form.TileMapBox, true);
  form.PlotTabs->SetTabIndex(1);
  mottlex::WaitForBackgroundWork();
  PointAt(form, 150, 100);
  const bool saved = SavePicture(form, path);
  Tick(form.TileMapBox, false);
  Type(form.TileSizeEdit, "");
  form.PlotTabs->SetTabIndex(0);
  return saved;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace mottlex;
  if (argc < 3 || argc > 8) {
    std::cerr << "usage: mottlex-window-picture FOLDER WINDOW.png [PROFILE.png [PLOT.png [REGION.png "
                 "[REPEAT.png [TILEMAP.png]]]]]\n";
    return 2;
  }
  const QString window = Absolute(argv[2]);
  const QString profile = argc > 3 ? Absolute(argv[3]) : QString();
  const QString plot = argc > 4 ? Absolute(argv[4]) : QString();
  const QString region = argc > 5 ? Absolute(argv[5]) : QString();
  const QString repeat = argc > 6 ? Absolute(argv[6]) : QString();
  const QString tileMap = argc > 7 ? Absolute(argv[7]) : QString();
  Application->Initialize();
  if (!QDir::setCurrent(QString::fromLocal8Bit(argv[1]))) {
    std::cerr << "mottlex-window-picture: cannot enter " << argv[1] << '\n';
    return 1;
  }
  Application->CreateForm(Form1);
  Form1->Show();
  Form1->Button2->Click();
  WaitForBackgroundWork();
  if (!SavePicture(*Form1, window)) return 1;
  if (argc <= 3) return 0;
  Form1->Button5->Click();
  if (!SavePicture(*Form1->ProfileForm, profile)) return 1;
  if (!plot.isEmpty()) {
    const std::string error = SaveProfilePlot(Form1->Profile, plot.toStdString());
    if (!error.empty()) {
      std::cerr << "mottlex-window-picture: " << error << '\n';
      return 1;
    }
  }
  TForm2& form = *Form1->ProfileForm;
  if (!region.isEmpty()) {
    form.SetRegion(TImageRegion{96, 60, 128, 96});
    WaitForBackgroundWork();
    PointAt(form, 150, 100);
    if (!SavePicture(form, region)) return 1;
  }
  if (!tileMap.isEmpty() && !SaveTileMapPicture(form, tileMap)) return 1;
  if (repeat.isEmpty()) return 0;
  Form1->Edit1->SetText("scan-a.png");
  Form1->Button2->Click();
  WaitForBackgroundWork();
  form.ShowRepeatScans({QDir::current().absoluteFilePath("scan-b.png").toStdString()});
  WaitForBackgroundWork();
  return SavePicture(form, repeat) ? 0 : 1;
}
