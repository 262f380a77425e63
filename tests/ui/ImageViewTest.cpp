// The image beside the profile: the picture of the last run, what the status
// line says under the pointer, zoom, pan and fit, and regions drawn with the
// mouse or typed, measured as the command line measures them.
#include <QFontMetrics>
#include <QWheelEvent>

#include <filesystem>

#include "Clipboard.h"
#include "Fixtures.h"
#include "output/ProfileTable.h"
#include "PngWriter.h"
#include "ProfileText.h"
#include "RecordingReporter.h"
#include "RunMessages.h"
#include "run/AnalysisRun.h"
#include "TestFiles.h"
#include "UiTest.h"
#include "Unit2.h"

using namespace mottlex;
using namespace mottlex::testing;

namespace {

using TStrings = std::vector<std::string>;

void Press(TButton* button) { QTest::mouseClick(button->Widget(), Qt::LeftButton); }

// Structured noise, 100 x 90, different in every region.
TBitmapRecipe Blotches() {
  return GrayBitmap(100, 90, [](std::int32_t row, std::int32_t col) {
    const std::uint32_t blotch = static_cast<std::uint32_t>(row / 6 * 131 + col / 2 * 977) * 2654435761u;
    const std::uint32_t grain = static_cast<std::uint32_t>(row * 100 + col) * 2246822519u;
    return static_cast<std::uint8_t>(40 + (blotch >> 24) % 160 + (grain >> 28));
  });
}

// A main window on the desktop screen with the profile window open, after
// Execute on `path`.
std::unique_ptr<TForm1> MeasuredWithProfileOpen(const std::string& path) {
  auto window = OpenMainWindow();
  window->MoveTo(1366 + 20, 20);
  Press(window->Button5);
  window->Edit1->SetText(path);
  PressExecute(*window);
  return window;
}

QWidget* ViewOf(const TForm2& profile) { return profile.ImageBox->Widget(); }

// A view point over image pixel (x, y), near its middle when the pixel
// takes more than a view pixel.
QPoint PointOver(const TForm2& profile, double x, double y) {
  const TImageViewport& view = profile.ImagePane().Viewport();
  const double inset = std::max(0.0, view.Scale() / 2 - 1);
  return QPoint(static_cast<int>(std::ceil(view.Left() + x * view.Scale() + inset)),
                static_cast<int>(std::ceil(view.Top() + y * view.Scale() + inset)));
}

void Drag(QWidget* view, Qt::MouseButton button, QPoint from, QPoint to) {
  QTest::mousePress(view, button, Qt::NoModifier, from);
  QTest::mouseMove(view, (from + to) / 2);
  QTest::mouseMove(view, to);
  QTest::mouseRelease(view, button, Qt::NoModifier, to);
}

// Draws from pixel (x0, y0) to pixel (x1, y1) and waits for the numbers.
void DrawRegion(TForm2& profile, int x0, int y0, int x1, int y1) {
  Drag(ViewOf(profile), Qt::LeftButton, PointOver(profile, x0, y0), PointOver(profile, x1, y1));
  WaitForBackgroundWork();
}

void TurnWheel(QWidget* view, QPoint at, int notches) {
  QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(view, &wheel);
}

std::string StatusOf(const TForm2& profile) { return profile.ImageStatus->Caption(); }
std::string NoteOf(const TForm2& profile) { return profile.ImageNote->Caption(); }

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The zoom as the status line ends with it: "zoom 688 %".
std::string ZoomOf(const TImageViewport& view) {
  const double percent = view.Scale() * 100;
  return "zoom " + QString::number(percent, 'f', percent < 10 ? 1 : 0).toStdString() + " %";
}

// The profile of `region` (none: the whole image) measured directly, as
// mottlex-cli --region measures it; its result file goes to `resultFile`
// (with a store of its own, so that a bitmap is streamed and the file named
// is the one written), its log lines to `log`.
TNoiseProfile Measured(const std::string& path, std::optional<TImageRegion> region,
                       const std::string& resultFile = "", TStrings* log = nullptr) {
  TNoiseProfile profile;
  TRunOptions options;
  options.region = region;
  options.profile = &profile;
  options.resultFile = resultFile;
  const auto store = std::make_unique<TGrayImage>();
  options.store = store.get();
  TRecordingReporter recorded;
  RunAnalysis(path, recorded, options);
  for (const std::string& call : recorded.calls) {
    if (log != nullptr && call.rfind("log ", 0) == 0) log->push_back(call.substr(4));
  }
  return profile;
}

TStrings TableRow(const TStringGrid& grid, int row) {
  TStrings cells;
  for (int col = 0; col < grid.ColCount(); ++col) cells.push_back(grid.Cells(col, row));
  return cells;
}

// The window shows the numbers of `expected`: overall deviation, grain
// lengths and every lag.
bool ShowsNumbersOf(const TForm2& profile, const TNoiseProfile& expected) {
  const auto rows = ProfileTableRows(expected);
  if (profile.LagTable->RowCount() != static_cast<int>(rows.size())) return false;
  for (int row = 0; row < profile.LagTable->RowCount(); ++row) {
    if (TableRow(*profile.LagTable, row) != rows[row]) return false;
  }
  return profile.DeviationValue->Caption() == DeviationText(expected) &&
         profile.GrainValue->Caption() == BothGrainLengthsText(expected) &&
         profile.ImageValue->Caption() == ImageText(expected);
}

TStrings RegionFields(const TForm2& profile) {
  return {profile.RegionXEdit->Text(), profile.RegionYEdit->Text(), profile.RegionWEdit->Text(),
          profile.RegionHEdit->Text()};
}

void Type(TEdit* field, const std::string& text) {
  field->SetText(text);
  field->OnEdited(field);
}

}  // namespace

class ImageViewTest : public QObject {
  Q_OBJECT

 private slots:
  // The image fitted with its aspect kept, every pixel in its own gray;
  // nothing after a failed run.
  void showsTheImageOfTheLastRun() {
    TScratchDirectory folder;
    const TBitmapRecipe bitmap = Blotches();
    auto window = MeasuredWithProfileOpen(folder.WriteBitmap("blotches.bmp", bitmap));
    TForm2& profile = *window->ProfileForm;
    const TImageViewport& view = profile.ImagePane().Viewport();
    QVERIFY(profile.ImagePane().Picture() != nullptr);
    QCOMPARE(view.Scale(), 4.4);  // 440 / 100, the height then 396 of 464
    QCOMPARE(view.Top(), 34.0);
    const QImage shown = ViewOf(profile)->grab().toImage();
    for (auto [x, y] : {std::pair{0, 0}, {99, 0}, {37, 45}, {99, 89}}) {
      const QPoint at = PointOver(profile, x, y);
      const int stored = bitmap.pixels[std::size_t(89 - y) * 100 + x];  // bottom line first
      QCOMPARE(qGray(shown.pixel(at)), stored);
    }
    QCOMPARE(StatusOf(profile), std::string("zoom 440 %"));

    window->Edit1->SetText("none.bmp");
    PressExecute(*window);
    QVERIFY(profile.ImagePane().Picture() == nullptr);
  }

  // A 16-bit image is shown stretched from its lowest to its highest sample.
  void stretchesSixteenBitSamplesForDisplayOnly() {
    TScratchDirectory folder;
    const TPngRecipe png = GrayPng(40, 30, TPngColour::Gray, 16, [](std::int32_t r, std::int32_t c) {
      return static_cast<std::uint16_t>(40000 + r * 10 + c % 3);  // 40000 .. 40292
    });
    auto window = MeasuredWithProfileOpen(folder.WriteFile("deep.png", EncodePng(png)));
    TForm2& profile = *window->ProfileForm;
    const QImage shown = ViewOf(profile)->grab().toImage();
    QCOMPARE(qGray(shown.pixel(PointOver(profile, 0, 0))), 0);
    QCOMPARE(qGray(shown.pixel(PointOver(profile, 2, 29))), 255);
    QCOMPARE(qGray(shown.pixel(PointOver(profile, 1, 15))), 132);  // 151 of 292 steps
  }

  // Position and sample under the pointer, and the zoom; a mean, marked as
  // one, where the copy is reduced.
  void statusLineSaysWhatLiesUnderThePointer() {
    TScratchDirectory folder;
    const TBitmapRecipe bitmap = Blotches();
    auto window = MeasuredWithProfileOpen(folder.WriteBitmap("blotches.bmp", bitmap));
    TForm2& profile = *window->ProfileForm;
    QTest::mouseMove(ViewOf(profile), PointOver(profile, 37, 45));
    const int stored = bitmap.pixels[std::size_t(89 - 45) * 100 + 37];
    QCOMPARE(StatusOf(profile), "x 37  y 45  value " + std::to_string(stored) + "   zoom 440 %");

    // 4501 columns: each pixel of the picture is the mean of 2 x 2, the last
    // column's of 1 x 2.
    const auto sample = [](std::int32_t r, std::int32_t c) { return static_cast<std::uint16_t>(1000 * r + c); };
    window->Edit1->SetText(folder.WriteFile("wide.png", EncodePng(GrayPng(4501, 12, TPngColour::Gray, 16, sample))));
    PressExecute(*window);
    const TImageViewport& view = profile.ImagePane().Viewport();
    for (const auto& [x, y] : {std::pair{2001, 3}, {4500, 10}}) {
      QTest::mouseDClick(ViewOf(profile), Qt::LeftButton);  // fitted again
      // Zoomed to a view pixel or more per pixel about the pixel, or about
      // the right edge for the last column.
      const QPoint about(x == 4500 ? ViewOf(profile)->width() : PointOver(profile, x, y).x(), 240);
      TurnWheel(ViewOf(profile), about, 12);
      const QPoint at = PointOver(profile, x, y);
      QTest::mouseMove(ViewOf(profile), at);
      const std::optional<TImagePixel> pixel = view.PixelAt(at.x(), at.y());
      QVERIFY(pixel && pixel->x == x && pixel->y == y);
      const int x0 = x / 2 * 2, y0 = y / 2 * 2, columns = x0 == 4500 ? 1 : 2;
      int sum = 0;
      for (int r = y0; r < y0 + 2; ++r) {
        for (int c = x0; c < x0 + columns; ++c) sum += sample(r, c);
      }
      const int mean = (2 * sum + 2 * columns) / (4 * columns);
      const std::string expected = "x " + std::to_string(x) + "  y " + std::to_string(y) + "  value \u2248 " +
                                   std::to_string(mean) + " (mean of " + std::to_string(columns) + " x 2)   zoom ";
      QCOMPARE(StatusOf(profile).substr(0, expected.size()), expected);
    }
  }

  // The wheel zooms about the pointer, the right button pans, a double click
  // fits the image again; measuring the same scan again keeps the view.
  void wheelZoomsRightButtonPansDoubleClickFits() {
    TScratchDirectory folder;
    auto window = MeasuredWithProfileOpen(folder.WriteBitmap("blotches.bmp", Blotches()));
    TForm2& profile = *window->ProfileForm;
    const TImageViewport& view = profile.ImagePane().Viewport();
    const QPoint at = PointOver(profile, 30, 20);
    TurnWheel(ViewOf(profile), at, 2);
    QCOMPARE(view.Scale(), 4.4 * 1.25 * 1.25);
    QCOMPARE(PointOver(profile, 30, 20), at);
    QCOMPARE(StatusOf(profile), std::string("zoom 688 %"));

    const double left = view.Left(), top = view.Top();
    Drag(ViewOf(profile), Qt::RightButton, QPoint(200, 200), QPoint(230, 190));
    QCOMPARE(view.Left(), left + 30);
    QCOMPARE(view.Top(), top - 10);
    QVERIFY(!profile.Region());

    PressExecute(*window);  // the same scan again: the view stays
    QCOMPARE(view.Left(), left + 30);
    QCOMPARE(view.Scale(), 4.4 * 1.25 * 1.25);

    QTest::mouseDClick(ViewOf(profile), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    QVERIFY(view.Fitted());
    QCOMPARE(view.Scale(), 4.4);
    QVERIFY(!profile.Region());
  }

  // The pixel read out is the one under the pointer whatever changes the
  // view without moving the pointer: a double click that fits the image, a
  // window made larger, the wheel.
  void readoutFollowsEveryChangeOfTheView_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("double click") << "double click";
    QTest::newRow("window resized") << "window resized";
    QTest::newRow("wheel") << "wheel";
  }
  void readoutFollowsEveryChangeOfTheView() {
    QFETCH(QString, change);
    TScratchDirectory folder;
    auto window = MeasuredWithProfileOpen(folder.WriteBitmap("blotches.bmp", Blotches()));
    TForm2& profile = *window->ProfileForm;
    const TImageViewport& view = profile.ImagePane().Viewport();
    TurnWheel(ViewOf(profile), PointOver(profile, 70, 30), 4);
    const QPoint at = PointOver(profile, 75, 35);
    QTest::mouseMove(ViewOf(profile), at + QPoint(20, 20));  // a move to where the last test left the pointer is none
    QTest::mouseMove(ViewOf(profile), at);
    const std::string before = StatusOf(profile);
    QVERIFY2(StartsWith(before, "x 75  y 35  value "), before.c_str());

    if (change == "double click") QTest::mouseDClick(ViewOf(profile), Qt::LeftButton, Qt::NoModifier, at);
    if (change == "wheel") TurnWheel(ViewOf(profile), PointOver(profile, 20, 20), 3);
    if (change == "window resized") {
      ResizeClient(profile, QSize(profile.ClientWidth() + 200, profile.ClientHeight() + 100));
    }
    const std::optional<TImagePixel> under = view.PixelAt(at.x(), at.y());
    QVERIFY(under && !(under->x == 75 && under->y == 35));  // the view did change under the pointer
    const std::string start = "x " + std::to_string(under->x) + "  y " + std::to_string(under->y) + "  value ";
    QVERIFY2(StartsWith(StatusOf(profile), start), (StatusOf(profile) + " after " + change.toStdString()).c_str());
    QVERIFY(EndsWith(StatusOf(profile), ZoomOf(view)));
  }

  // A refusal and the pointer's readout each have a line under the image: a
  // note too long for the image's width ends in "..." with its whole text as
  // the tooltip, and shows whole once the window is wide enough.
  void noteAndReadoutEachHaveALine() {
    TScratchDirectory folder;
    auto window = MeasuredWithProfileOpen(folder.WriteBitmap("blotches.bmp", Blotches()));
    TForm2& profile = *window->ProfileForm;
    ResizeClient(profile, QSize(100, 100));  // the smallest it takes
    profile.ShowRepeatScans({std::filesystem::absolute(folder.WriteBitmap("other.bmp", NoisyBitmap(30, 30, 5)))});
    WaitForBackgroundWork();
    const std::string note = NoteOf(profile);
    QVERIFY2(StartsWith(note, "Error"), note.c_str());
    QTest::mouseMove(ViewOf(profile), PointOver(profile, 37, 45));
    QVERIFY2(StartsWith(StatusOf(profile), "x 37  y 45  value "), StatusOf(profile).c_str());

    const QRect view = ViewOf(profile)->geometry();
    const QRect noteLine = profile.ImageNote->Widget()->geometry();
    const QRect readout = profile.ImageStatus->Widget()->geometry();
    const std::string shown = profile.ImageNote->ShownCaption();
    QVERIFY2(EndsWith(shown, "...") && StartsWith(note, shown.substr(0, shown.size() - 3)), shown.c_str());
    QCOMPARE(profile.ImageNote->Hint(), note);
    QCOMPARE(profile.ImageStatus->ShownCaption(), StatusOf(profile));
    for (const QRect& line : {noteLine, readout}) {
      QVERIFY(line.left() >= view.left() && line.right() <= view.right());
      QVERIFY(line.top() > view.bottom() && line.bottom() < profile.RegionXEdit->Widget()->geometry().top());
    }
    QVERIFY(!noteLine.intersects(readout));
    QVERIFY(QFontMetrics(profile.ImageNote->Widget()->font()).horizontalAdvance(QString::fromStdString(shown)) <=
            noteLine.width());

    ResizeClient(profile, QSize(1900, 700));
    QCOMPARE(profile.ImageNote->ShownCaption(), note);
    QCOMPARE(profile.ImageNote->Hint(), std::string());
  }

  // A rectangle drawn with the left button is a region in image pixels: its
  // fields, its outline, its numbers measured at once, Copy region, and
  // Execute measuring it, all as mottlex-cli --region does; Whole image
  // clears it.
  void drawnRegionIsMeasuredAsTheCommandLineMeasuresIt() {
    TScratchDirectory folder;
    const std::string path = folder.WriteBitmap("blotches.bmp", Blotches());
    auto window = MeasuredWithProfileOpen(path);
    TForm2& profile = *window->ProfileForm;
    const TImageRegion region{10, 5, 60, 70};
    DrawRegion(profile, 69, 74, 10, 5);  // drawn from the bottom right

    QVERIFY(profile.Region() == region);
    QCOMPARE(RegionFields(profile), (TStrings{"10", "5", "60", "70"}));
    QCOMPARE(profile.RegionValue->Caption(), std::string("10,5,60,70"));
    QVERIFY(profile.ShownRegion() == region);
    QVERIFY(ShowsNumbersOf(profile, Measured(path, region)));
    QVERIFY(!ShowsNumbersOf(profile, Measured(path, std::nullopt)));

    Press(profile.CopyRegionButton);
    QCOMPARE(Clipboard().AsText(), std::string("--region 10,5,60,70"));

    TStrings directLog;
    Measured(path, region, "direct.csv", &directLog);
    window->Memo1->Lines().Clear();
    PressExecute(*window);
    QCOMPARE(LinesOf(*window->Memo1), directLog);
    QCOMPARE(ReadWholeFile("resultSD.csv"), ReadWholeFile("direct.csv"));
    QCOMPARE(window->Edit7->Text(), std::string("60"));
    QCOMPARE(window->Edit8->Text(), std::string("70"));
    QVERIFY(profile.Region() == region);
    QVERIFY(ShowsNumbersOf(profile, Measured(path, region)));
    QVERIFY(profile.ImagePane().Picture() != nullptr);

    Press(profile.WholeImageButton);
    WaitForBackgroundWork();
    QVERIFY(!profile.Region());
    QCOMPARE(RegionFields(profile), (TStrings{"", "", "", ""}));
    QCOMPARE(profile.RegionValue->Caption(), std::string("whole image"));
    QVERIFY(ShowsNumbersOf(profile, Measured(path, std::nullopt)));
    QVERIFY(!profile.CopyRegionButton->Enabled());
    Measured(path, std::nullopt, "direct.csv");
    PressExecute(*window);
    QCOMPARE(ReadWholeFile("resultSD.csv"), ReadWholeFile("direct.csv"));
  }

  // Typed into the four fields, as --region takes it; what the command line
  // refuses is refused in the status line and changes nothing.
  void typedRegionsAndRefusals() {
    TScratchDirectory folder;
    const std::string path = folder.WriteBitmap("blotches.bmp", Blotches());
    auto window = MeasuredWithProfileOpen(path);
    TForm2& profile = *window->ProfileForm;
    Type(profile.RegionXEdit, "20");
    Type(profile.RegionYEdit, "30");
    Type(profile.RegionWEdit, "40");
    QVERIFY(!profile.Region());
    QCOMPARE(RegionFields(profile), (TStrings{"20", "30", "40", ""}));
    Type(profile.RegionHEdit, "50");
    WaitForBackgroundWork();
    QVERIFY(profile.Region() == (TImageRegion{20, 30, 40, 50}));
    QVERIFY(ShowsNumbersOf(profile, Measured(path, TImageRegion{20, 30, 40, 50})));

    const std::string tooSmall = ReportOf(TLoadOutcome::RegionTooSmall).message;
    const std::string outside = ReportOf(TLoadOutcome::RegionOutside).message;
    DrawRegion(profile, 50, 50, 59, 70);  // 10 x 21
    QCOMPARE(NoteOf(profile), tooSmall);
    QCOMPARE(RegionFields(profile), (TStrings{"20", "30", "40", "50"}));
    Type(profile.RegionWEdit, "90");  // 20 + 90 > 100
    QCOMPARE(NoteOf(profile), outside);
    Type(profile.RegionWEdit, "2e1");
    QCOMPARE(NoteOf(profile), std::string("Error: X, Y, W and H must be whole pixels."));
    Type(profile.RegionWEdit, "");  // waits for the field to be filled
    QCOMPARE(NoteOf(profile), std::string());
    QVERIFY(profile.Region() == (TImageRegion{20, 30, 40, 50}));
    QVERIFY(ShowsNumbersOf(profile, Measured(path, TImageRegion{20, 30, 40, 50})));

    for (TEdit* field : {profile.RegionXEdit, profile.RegionYEdit, profile.RegionHEdit}) Type(field, "");
    WaitForBackgroundWork();
    QVERIFY(!profile.Region());
    QVERIFY(ShowsNumbersOf(profile, Measured(path, std::nullopt)));
  }

  // Only the newest region's numbers are shown, however the computations
  // end.
  void newerRegionSupersedesAnOlderOne() {
    TScratchDirectory folder;
    const std::string path = folder.WriteBitmap("blotches.bmp", Blotches());
    auto window = MeasuredWithProfileOpen(path);
    TForm2& profile = *window->ProfileForm;
    {
      TWorkHold hold;
      QVERIFY(profile.SetRegion(TImageRegion{0, 0, 50, 50}));
      hold.WaitUntilHeld(1);
      QVERIFY(profile.SetRegion(TImageRegion{40, 30, 60, 60}));
      QVERIFY(profile.MeasuringRegion());
      QCOMPARE(profile.RegionValue->Caption(), std::string("40,30,60,60 (measuring...)"));
    }
    WaitForBackgroundWork();
    QVERIFY(profile.ShownRegion() == (TImageRegion{40, 30, 60, 60}));
    QVERIFY(ShowsNumbersOf(profile, Measured(path, TImageRegion{40, 30, 60, 60})));
  }

  // A region belongs to its image: choosing another file clears it, and so
  // does Execute on a path typed for another file.
  void anotherFileClearsTheRegion() {
    TScratchDirectory folder;
    const std::string path = folder.WriteBitmap("blotches.bmp", Blotches());
    const std::string other = folder.WriteBitmap("other.bmp", NoisyBitmap(30, 30, 5));
    auto window = MeasuredWithProfileOpen(path);
    TForm2& profile = *window->ProfileForm;
    DrawRegion(profile, 0, 0, 40, 40);
    QVERIFY(profile.Region());

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(std::filesystem::absolute(path).string()))});
    DropOnto(*window->Memo1->Widget(), data);
    QVERIFY(profile.Region());  // the same file again
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(std::filesystem::absolute(other).string()))});
    DropOnto(*window->Memo1->Widget(), data);
    QVERIFY(!profile.Region());
    WaitForBackgroundWork();

    window->Edit1->SetText(path);
    DrawRegion(profile, 0, 0, 40, 40);
    QVERIFY(profile.Region());
    window->Edit1->SetText(other);
    PressExecute(*window);
    QVERIFY(!profile.Region());
    QCOMPARE(window->Edit7->Text(), std::string("30"));
    QVERIFY(ShowsNumbersOf(profile, Measured(other, std::nullopt)));
  }
};

MOTTLEX_UI_TEST_MAIN(ImageViewTest)
#include "ImageViewTest.moc"
