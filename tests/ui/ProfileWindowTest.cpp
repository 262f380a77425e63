// The profile window: where Profile opens it on each screen, what it shows
// after each kind of run, Copy, Save plot, the plot's drawing and resizing.
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QSvgRenderer>

#include <filesystem>
#include <sstream>

#include "Clipboard.h"
#include "ErrorReport.h"
#include "Fixtures.h"
#include "ProfilePlot.h"
#include "TestFiles.h"
#include "UiTest.h"
#include "Unit2.h"

using namespace mottlex;
using namespace mottlex::testing;

namespace {

using TStrings = std::vector<std::string>;

void Press(TButton* button) { QTest::mouseClick(button->Widget(), Qt::LeftButton); }

// Blotches 2 pixels wide and 6 high under fine noise: the vertical grain is
// clearly longer than the horizontal one.
TBitmapRecipe TallBlotches() {
  return GrayBitmap(100, 90, [](std::int32_t row, std::int32_t col) {
    const std::uint32_t blotch = static_cast<std::uint32_t>(row / 6 * 131 + col / 2 * 977) * 2654435761u;
    const std::uint32_t grain = static_cast<std::uint32_t>(row * 100 + col) * 2246822519u;
    return static_cast<std::uint8_t>(40 + (blotch >> 24) % 160 + (grain >> 28));
  });
}

// Runs the image through Execute with the profile window open.
TForm2& RunWithProfileOpen(TForm1& window, const std::string& path) {
  Press(window.Button5);
  window.Edit1->SetText(path);
  PressExecute(window);
  return *window.ProfileForm;
}

TStrings Split(const std::string& text, char separator) {
  TStrings parts;
  std::stringstream stream(text);
  for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
  return parts;
}

std::string Join(const TStrings& parts, const std::string& separator) {
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) text += (i > 0 ? separator : "") + parts[i];
  return text;
}

// The cells of table row `row` in columns `columns`.
TStrings CellsOf(const TStringGrid& grid, int row, std::initializer_list<int> columns) {
  TStrings cells;
  for (int col : columns) cells.push_back(grid.Cells(col, row));
  return cells;
}

int PixelsOfColour(const QImage& image, std::uint32_t rgb) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xFFFFFF) == rgb;
  }
  return count;
}

int DarkPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += qGray(image.pixel(x, y)) < 100;
  }
  return count;
}

QImage PlotOf(TForm2& profile) { return profile.PlotBox->Widget()->grab().toImage(); }

// The two screens of the tests (screens.json).
const TRect kLaptop{0, 0, 1366, 768};
const TRect kDesktop{1366, 0, 1920, 1080};

// Where a control lies on the screen.
TRect GlobalRect(const TControl& control) {
  const QPoint corner = control.Widget()->mapToGlobal(QPoint(0, 0));
  return {corner.x(), corner.y(), control.Width(), control.Height()};
}

bool Overlap(const TRect& a, const TRect& b) {
  return a.left < b.Right() && b.left < a.Right() && a.top < b.Bottom() && b.top < a.Bottom();
}

bool Inside(const TRect& inner, const TRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.Right() <= outer.Right() &&
         inner.Bottom() <= outer.Bottom();
}

// Plays the user in the save dialog: types `name` and confirms (or cancels);
// error boxes are answered with OK and their texts kept.
class TSaveDialogUser {
 public:
  TSaveDialogUser(QString name, bool confirm) {
    SetModalAnswer([this, name, confirm](QDialog& dialog) {
      if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
        errors.push_back(box->text());
        return box->button(QMessageBox::Ok)->click();
      }
      auto& files = dynamic_cast<QFileDialog&>(dialog);
      saving = files.acceptMode() == QFileDialog::AcceptSave;
      files.selectFile(name);
      confirm ? dialog.accept() : dialog.reject();
    });
  }
  ~TSaveDialogUser() { SetModalAnswer(nullptr); }

  bool saving = false;
  QStringList errors;
};

}  // namespace

class ProfileWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void profileOpensBesideTheMainWindowAndComesBackAfterClosing() {
    auto window = OpenMainWindow();
    window->MoveTo(kDesktop.left + 100, 100);
    QVERIFY(window->ProfileForm == nullptr);
    Press(window->Button5);
    TForm2* profile = window->ProfileForm;
    QVERIFY(profile != nullptr);
    QVERIFY(profile->Visible());
    QCOMPARE(profile->Caption(), std::string("Mottlex profile"));
    QCOMPARE(profile->Left(), window->BoundsRect().Right() + 8);
    QCOMPARE(profile->Top(), window->Top());
    QCOMPARE(QSize(profile->ClientWidth(), profile->ClientHeight()), QSize(1064, 650));
    QCOMPARE(profile->RunValue->Caption(), std::string("No image measured yet."));
    QCOMPARE(profile->LagTable->RowCount(), 0);

    profile->MoveTo(kDesktop.left + 700, 300);
    profile->Close();
    QVERIFY(!profile->Visible());
    QVERIFY(window->Widget()->isVisible());
    Press(window->Button5);
    QCOMPARE(window->ProfileForm, profile);
    QVERIFY(profile->Visible());
    QCOMPARE(QPoint(profile->Left(), profile->Top()), QPoint(kDesktop.left + 700, 300));
  }

  // Beside the main window where the screen has room (at its left when the
  // main window sits at the right edge), its frame level with the main
  // window's; else wholly on the screen, Copy and Save plot included, and the
  // main window's buttons (Execute above all) uncovered: on the 1366 x 768
  // laptop screen, the main window where it starts and at the right edge.
  void profileOpensWhereItFits_data() {
    QTest::addColumn<QPoint>("mainAt");
    QTest::addColumn<QString>("beside");
    QTest::newRow("desktop: at the right") << QPoint(kDesktop.left + 100, 100) << "right";
    QTest::newRow("desktop, right edge: at the left") << QPoint(kDesktop.Right() - 360, 200) << "left";
    QTest::newRow("laptop, start position") << QPoint(190, 140) << "";
    QTest::newRow("laptop, right edge") << QPoint(kLaptop.Right() - 360, 400) << "";
  }
  void profileOpensWhereItFits() {
    QFETCH(QPoint, mainAt);
    QFETCH(QString, beside);
    auto window = OpenMainWindow();
    window->MoveTo(mainAt.x(), mainAt.y());
    const TRect screen = window->WorkArea();
    Press(window->Button5);
    const TForm2& profile = *window->ProfileForm;
    const TRect main = window->BoundsRect(), placed = profile.BoundsRect();
    QVERIFY(Inside(placed, screen));
    QVERIFY(Inside(main, screen));
    if (!beside.isEmpty()) {
      QCOMPARE(placed.top, main.top);
      QCOMPARE(QSize(profile.ClientWidth(), profile.ClientHeight()), QSize(1064, 650));
    }
    if (beside == "right") QCOMPARE(placed.left, main.Right() + 8);
    if (beside == "left") QCOMPARE(placed.Right(), main.left - 8);
    for (TButton* button : {profile.CopyButton, profile.SavePlotButton}) {
      QVERIFY(Inside(GlobalRect(*button), screen));
    }
    for (TButton* button : {window->Button1, window->Button2, window->Button4, window->Button5}) {
      QVERIFY2(!Overlap(GlobalRect(*button), placed), button->Caption().c_str());
    }
    QVERIFY(profile.ClientWidth() >= profile.MinClientWidth());
  }

  // Every lag of the run, its numbers as the result file has them, the grain
  // of each direction, and where the run wrote its file.
  void showsTheLastRunInFull() {
    TScratchDirectory folder;
    auto window = OpenMainWindow();
    window->MoveTo(kDesktop.left + 100, 100);  // room for the profile window at its designed size
    TForm2& profile = RunWithProfileOpen(*window, folder.WriteBitmap("tall.bmp", TallBlotches()));

    QCOMPARE(LinesOf(*window->Memo1), (TStrings{"Memo1", "I am working...", "", "Success!!"}));
    QCOMPARE(profile.RunValue->Caption(), std::string("Success!!"));
    QCOMPARE(profile.FileValue->Caption(), std::string("tall.bmp"));
    const std::filesystem::path here = std::filesystem::current_path();
    QCOMPARE(profile.FolderValue->Caption(), here.string());
    QCOMPARE(profile.ResultFileValue->Caption(), (here / "resultSD.csv").string());
    // The bitmap writer states 2835 pixels per metre, 72 dpi.
    QCOMPARE(profile.ImageValue->Caption(), std::string("100 x 90 pixels, 8 bits, 72 x 72 dpi"));

    const TStrings result = ResultLines();
    QCOMPARE(profile.DeviationValue->Caption(), Split(result[0], ',')[1] + " (9000 pixels)");
    QCOMPARE(profile.LagTable->ColCount(), 7);
    QCOMPARE(profile.LagTable->ColumnTitle(2), std::string("Tate Rj"));
    QCOMPARE(profile.LagTable->RowCount(), kDefaultProfileLags);
    for (int lag : {1, 2, 10}) {
      QCOMPARE(Join(CellsOf(*profile.LagTable, lag - 1, {0, 1, 2, 3}), ","), result[1 + lag]);
      QCOMPARE(Join(CellsOf(*profile.LagTable, lag - 1, {0, 4, 5, 6}), ","), result[12 + lag]);
    }
    QCOMPARE(profile.LagTable->Cells(0, 63), std::string("64"));
    QCOMPARE(profile.LagTable->Cells(3, 63), std::to_string((90 - 64) * 100));

    // Tall blotches: the vertical grain is the longer one, and both show.
    const TNoiseProfile& shown = profile.Profile();
    QVERIFY(shown.grainVertical && shown.grainVertical->reached);
    QVERIFY(shown.grainHorizontal && shown.grainHorizontal->reached);
    QVERIFY(shown.grainVertical->pixels > shown.grainHorizontal->pixels + 2);
    const QString grain = QString::fromStdString(profile.GrainValue->Caption());
    // The bitmap states 2835 pixels per metre (shown as 72 dpi).
    const auto micrometres = [](double pixels) { return QString::number(pixels * 1e6 / 2835, 'f', 1); };
    QCOMPARE(grain, "Tate " + QString::number(shown.grainVertical->pixels, 'f', 2) + " px (" +
                        micrometres(shown.grainVertical->pixels) + " µm), Yoko " +
                        QString::number(shown.grainHorizontal->pixels, 'f', 2) + " px (" +
                        micrometres(shown.grainHorizontal->pixels) + " µm)");

    const QImage plot = PlotOf(profile);
    QCOMPARE(plot.size(), QSize(600, 264));
    QVERIFY(PixelsOfColour(plot, kTateColour) > 100);
    QVERIFY(PixelsOfColour(plot, kYokoColour) > 100);
  }

  // A failed run leaves no number of the image before it, anywhere.
  void failedRunShowsItsMessageAndNoNumbers() {
    TScratchDirectory folder;
    auto window = OpenMainWindow();
    TForm2& profile = RunWithProfileOpen(*window, folder.WriteBitmap("tall.bmp", TallBlotches()));
    QVERIFY(profile.LagTable->RowCount() > 0);
    window->Edit1->SetText("none.bmp");
    PressExecute(*window);

    QCOMPARE(profile.RunValue->Caption(), std::string("I can not open an input file."));
    QCOMPARE(profile.FileValue->Caption(), std::string("none.bmp"));
    for (TLabel* number : {profile.ImageValue, profile.DeviationValue, profile.GrainValue, profile.ResultFileValue}) {
      QVERIFY2(number->Caption().empty(), number->Name().c_str());
    }
    QCOMPARE(profile.LagTable->RowCount(), 0);
    const QImage plot = PlotOf(profile);
    QCOMPARE(PixelsOfColour(plot, kTateColour), 0);
    QCOMPARE(PixelsOfColour(plot, kYokoColour), 0);
    QVERIFY(DarkPixels(plot) > 200);  // the frame and the message
  }

  // Too small to measure: the error box still comes, and the profile window
  // shows the same error instead of the earlier image's numbers.
  void tooSmallImageShowsTheErrorInTheProfileToo() {
    TScratchDirectory folder;
    TErrorBoxAnswer answer;
    auto window = OpenMainWindow();
    TForm2& profile = RunWithProfileOpen(*window, folder.WriteBitmap("tall.bmp", TallBlotches()));
    window->Edit1->SetText(folder.WriteBitmap("narrow.bmp", NoisyBitmap(5, 100)));
    PressExecute(*window);

    QCOMPARE(answer.shown.size(), std::size_t{1});
    const std::string message = profile.RunValue->Caption();
    QVERIFY2(message.find("11") != std::string::npos, message.c_str());
    QCOMPARE(answer.shown.front().text.toStdString(), ErrorReportText(message));
    QCOMPARE(profile.FileValue->Caption(), std::string("narrow.bmp"));
    QCOMPARE(profile.LagTable->RowCount(), 0);
    QVERIFY(profile.DeviationValue->Caption().empty());
    QCOMPARE(window->Button2->Caption(), std::string("Execute"));
  }

  // A Run line too long for the window wraps at its right edge, nothing cut
  // off, and the rows under it, the tabs and the plot make room; a wider
  // window takes it on fewer lines.
  void longRunLineWrapsAndTheRowsBelowMakeRoom() {
    TScratchDirectory folder;
    TErrorBoxAnswer answer;
    auto window = OpenMainWindow();
    window->MoveTo(kDesktop.left + 100, 100);
    TForm2& profile = RunWithProfileOpen(*window, folder.WriteBitmap("narrow.bmp", NoisyBitmap(5, 100)));
    const std::string message = profile.RunValue->Caption();
    QVERIFY(message.size() > 100);
    const auto lines = [&profile] { return Split(profile.RunValue->ShownCaption(), '\n'); };
    const auto rowsMakeRoom = [&profile] {
      const QRect run = profile.RunValue->Widget()->geometry();
      const QRect image = profile.ImageValue->Widget()->geometry();
      return run.right() < profile.ClientWidth() && image.top() > run.bottom() &&
             profile.RegionValue->Top() > image.bottom() &&
             profile.PlotTabs->Top() > profile.ResultFileValue->Widget()->geometry().bottom() &&
             profile.PlotBox->Top() == profile.PlotTabs->Top() + 26 &&
             profile.PlotBox->Top() + profile.PlotBox->Height() == profile.LagTable->Top() - 8;
    };
    for (const QSize size : {QSize(1024, 610), QSize(1064, 650), QSize(1600, 700)}) {
      ResizeClient(profile, size);
      QCOMPARE(QString::fromStdString(Join(lines(), " ")).simplified(),
               QString::fromStdString(message).simplified());
      QVERIFY2(rowsMakeRoom(), qPrintable(QString("%1 x %2").arg(size.width()).arg(size.height())));
      QCOMPARE(profile.RunValue->Hint(), std::string());
    }
    const std::size_t wide = lines().size();
    ResizeClient(profile, QSize(1024, 610));
    QVERIFY(lines().size() > wide);
    QVERIFY(rowsMakeRoom());
    // A short line again: the rows go back where they were designed.
    window->Edit1->SetText(folder.WriteBitmap("tall.bmp", TallBlotches()));
    PressExecute(*window);
    QCOMPARE(lines().size(), std::size_t{1});
    QCOMPARE(profile.ImageValue->Top(), 8 + 3 * 18);
    QCOMPARE(profile.PlotTabs->Top(), 150);
  }

  // The grain lengths' labels are drawn over the curves (which cross them
  // where the plot is small), at every window size.
  void grainLabelsLieOverTheCurves() {
    TScratchDirectory folder;
    auto window = OpenMainWindow();
    window->MoveTo(kDesktop.left + 100, 100);
    TForm2& profile = RunWithProfileOpen(*window, folder.WriteBitmap("tall.bmp", TallBlotches()));
    for (const QSize size : {QSize(1024, 610), QSize(1600, 900)}) {
      ResizeClient(profile, size);
      const std::vector<TPaintedElement> drawn = PaintedElements(*profile.PlotBox);
      std::size_t lastCurve = 0, labels = 0;
      for (std::size_t i = 0; i < drawn.size(); ++i) {
        if (drawn[i].name == "polyline" && drawn[i].points > 2) lastCurve = i;  // a curve, not a line
      }
      for (std::size_t i = 0; i < drawn.size(); ++i) {
        if (drawn[i].name != "text" || !drawn[i].text.endsWith(" px")) continue;
        ++labels;
        QVERIFY2(i > lastCurve, qPrintable(drawn[i].text));
      }
      QCOMPARE(labels, std::size_t{2});
      QVERIFY(lastCurve > 0);
    }
  }

  // The window's face sets the ellipsis character as centred dots: no text
  // of either window uses it, whatever it shows.
  void noTextUsesTheEllipsisCharacter() {
    TScratchDirectory folder;
    auto window = OpenMainWindow();
    window->MoveTo(kDesktop.left + 100, 100);
    TForm2& profile = RunWithProfileOpen(*window, folder.WriteBitmap("tall.bmp", TallBlotches()));
    const auto textsShown = [&] {
      QStringList texts;
      for (const QWidget* form : {window->Widget(), profile.Widget()}) {
        for (const QAbstractButton* button : form->findChildren<QAbstractButton*>()) texts << button->text();
        for (const QLabel* label : form->findChildren<QLabel*>()) texts << label->text();
      }
      for (const TPaintedElement& element : PaintedElements(*profile.PlotBox)) texts << element.text;
      return texts.join('\n');
    };
    TWorkHold hold;
    QVERIFY(profile.SetRegion(TImageRegion{0, 0, 50, 50}));
    hold.WaitUntilHeld(1);
    profile.TileSizeEdit->SetText("16");
    profile.PlotTabs->SetTabIndex(1);  // Noise against level: measuring its tiles
    const QString measuring = textsShown();
    QVERIFY2(measuring.contains("measuring"), qPrintable(measuring));
    QVERIFY2(!measuring.contains(QChar(0x2026)), qPrintable(measuring));
    hold.Release();
    WaitForBackgroundWork();
    QVERIFY(!textsShown().contains(QChar(0x2026)));
  }

  void noNoiseSaysSoWithoutLags() {
    TScratchDirectory folder;
    auto window = OpenMainWindow();
    TForm2& profile = RunWithProfileOpen(*window, folder.WriteBitmap("flat.bmp", Uniform(30, 20, 77)));
    QCOMPARE(profile.RunValue->Caption(), std::string("This image has no noise."));
    QCOMPARE(profile.DeviationValue->Caption(), std::string("0.00000 (600 pixels)"));
    QCOMPARE(profile.GrainValue->Caption(), std::string("none: the image has no noise"));
    QCOMPARE(profile.LagTable->RowCount(), 0);
    QCOMPARE(PixelsOfColour(PlotOf(profile), kTateColour), 0);
  }

  // The clipboard gets the table as a spreadsheet pastes it: tab-separated,
  // a header line, one line per lag.
  void copyPutsTheTableOnTheClipboard() {
    TScratchDirectory folder;
    auto window = OpenMainWindow();
    TForm2& profile = RunWithProfileOpen(*window, folder.WriteBitmap("tall.bmp", TallBlotches()));
    Clipboard().SetAsText("before");
    Press(profile.CopyButton);

    const TStrings lines = Split(Clipboard().AsText(), '\n');
    QCOMPARE(lines.size(), std::size_t{1 + kDefaultProfileLags});
    QCOMPARE(lines[0], std::string("lag\tsd_v\tratio_v\tn_v\tsd_h\tratio_h\tn_h"));
    const TStrings result = ResultLines();
    const TStrings tate = Split(result[2], ','), yoko = Split(result[13], ',');
    QCOMPARE(lines[1], Join({tate[0], tate[1], tate[2], tate[3], yoko[1], yoko[2], yoko[3]}, "\t"));
  }

  // PNG or SVG by the name's ending, a bare name as PNG; the working folder
  // (where runs write their result) stays; Cancel writes nothing; a name
  // that cannot be written ends in an error box naming it.
  void savePlotWritesThePictureTheNameAsksFor() {
    TScratchDirectory folder;
    auto window = OpenMainWindow();
    TForm2& profile = RunWithProfileOpen(*window, folder.WriteBitmap("tall.bmp", TallBlotches()));
    std::filesystem::create_directory("pictures");
    const QString workingFolder = QDir::currentPath();
    const QString pictures = QDir::current().absoluteFilePath("pictures");
    auto save = [&profile](const QString& name, bool confirm) {
      auto user = std::make_unique<TSaveDialogUser>(name, confirm);
      Press(profile.SavePlotButton);
      return user;
    };

    QVERIFY(save(pictures + "/plot.png", true)->saving);
    const QImage png(pictures + "/plot.png");
    QCOMPARE(png.size(), QSize(800, 500));
    QVERIFY(PixelsOfColour(png, kTateColour) > 100 && PixelsOfColour(png, kYokoColour) > 100);
    QCOMPARE(QDir::currentPath(), workingFolder);

    save(pictures + "/plot.svg", true);
    QSvgRenderer svg(pictures + "/plot.svg");
    QVERIFY(svg.isValid());
    QCOMPARE(svg.viewBox(), QRect(0, 0, 800, 500));

    save(pictures + "/bare", true);
    QVERIFY(!QImage(pictures + "/bare.png").isNull());

    save(pictures + "/cancelled.png", false);
    QVERIFY(!QFile::exists(pictures + "/cancelled.png"));

    const auto refused = save(pictures + "/plot.gif", true);
    QCOMPARE(refused->errors.size(), 1);
    QVERIFY2(refused->errors.front().contains(pictures + "/plot.gif"), qPrintable(refused->errors.front()));
    QVERIFY(!QFile::exists(pictures + "/plot.gif"));
  }

  // The image and the plot share what the window grows by in width and take
  // all it grows by in height; the fields, table and buttons keep to the
  // bottom; the window does not shrink below its minimum.
  void imageAndPlotGrowWithTheWindow() {
    auto window = OpenMainWindow();
    window->MoveTo(kDesktop.left + 100, 100);
    Press(window->Button5);
    TForm2& profile = *window->ProfileForm;
    profile.Widget()->resize(1264, 800);
    QCOMPARE(profile.ImageBox->Widget()->geometry(), QRect(8, 8, 540, 614));
    QCOMPARE(profile.ImageNote->Widget()->geometry().topLeft(), QPoint(8, 626));
    QCOMPARE(profile.ImageNote->Width(), 540);
    QCOMPARE(profile.ImageStatus->Top(), 644);
    QCOMPARE(profile.RegionXEdit->Widget()->geometry(), QRect(20, 664, 56, 20));
    QCOMPARE(profile.WholeImageButton->Widget()->geometry(), QRect(8, 690, 97, 25));
    QCOMPARE(profile.FileValue->Left(), 644);
    QCOMPARE(profile.PlotTabs->Widget()->geometry(), QRect(556, 150, 700, 24));
    QCOMPARE(profile.PlotBox->Widget()->geometry(), QRect(556, 176, 700, 414));
    QCOMPARE(profile.LagTable->Widget()->geometry(), QRect(556, 598, 700, 160));
    QCOMPARE(profile.CopyButton->Widget()->geometry(), QRect(556, 766, 97, 25));
    QCOMPARE(profile.SavePlotButton->Widget()->geometry(), QRect(661, 766, 97, 25));
    QCOMPARE(PlotOf(profile).size(), QSize(700, 414));
    profile.Widget()->resize(100, 100);
    QCOMPARE(profile.Widget()->size(), QSize(1024, 610));
    QCOMPARE(profile.ImageBox->Widget()->geometry(), QRect(8, 8, 420, 424));
    QCOMPARE(profile.PlotBox->Widget()->geometry(), QRect(436, 176, 580, 224));
  }
};

MOTTLEX_UI_TEST_MAIN(ProfileWindowTest)
#include "ProfileWindowTest.moc"
