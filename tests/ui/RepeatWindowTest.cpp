// Repeat scans in the profile window: the split of the image on show and
// further scans chosen in the dialog, measured off the window's thread, as
// the command line's repeat run measures it; Single scan; refusals; the main
// window's run left alone.
#include <QFileDialog>
#include <QHeaderView>
#include <QTableWidget>
#include <QImage>
#include <QLineEdit>
#include <QPainter>

#include <filesystem>
#include <fstream>

#include "Clipboard.h"
#include "BitmapWriter.h"
#include "output/RepeatTable.h"
#include "ProfilePlot.h"
#include "RecordingReporter.h"
#include "RepeatPlot.h"
#include "run/RepeatAnalysis.h"
#include "RunMessages.h"
#include "TestFiles.h"
#include "UiTest.h"
#include "Unit2.h"

using namespace mottlex;
using namespace mottlex::testing;

namespace {

using TStrings = std::vector<std::string>;

void Press(TButton* button) { QTest::mouseClick(button->Widget(), Qt::LeftButton); }

// One print (blotches 4 wide, 3 high) scanned with noise of its own per
// scan (`seed`); `lamp` brightens the whole scan.
TBitmapRecipe Scan(std::uint32_t seed, int lamp = 0, std::int32_t width = 60, std::int32_t height = 50) {
  return GrayBitmap(width, height, [seed, lamp](std::int32_t row, std::int32_t col) {
    const std::uint32_t blotch = static_cast<std::uint32_t>(row / 3 * 131 + col / 4 * 977) * 2654435761u;
    const std::uint32_t noise = (static_cast<std::uint32_t>(row * 1000 + col) + seed * 7919u) * 2246822519u;
    return static_cast<std::uint8_t>(60 + lamp + (blotch >> 24) % 100 + (noise >> 27));
  });
}

// Plays the user in the Repeat scans dialog: types the names, each in
// quotes as the dialog takes several, and confirms; records the folder it
// opened in and whether it took several files.
class TScansChooser {
 public:
  explicit TScansChooser(const TStrings& names) {
    SetModalAnswer([this, names](QDialog& dialog) {
      auto& files = dynamic_cast<QFileDialog&>(dialog);
      folder = files.directory().absolutePath().toStdString();
      several = files.fileMode() == QFileDialog::ExistingFiles;
      QString typed;
      for (const std::string& name : names) typed += " \"" + QString::fromStdString(name) + "\"";
      files.findChild<QLineEdit*>("fileNameEdit")->setText(typed.trimmed());
      dialog.accept();
    });
  }
  ~TScansChooser() { SetModalAnswer(nullptr); }

  std::string folder;
  bool several = false;
};

// Chooses `names` in the Repeat scans dialog and waits for their split.
std::unique_ptr<TScansChooser> ChooseScans(TForm2& profile, const TStrings& names) {
  auto chooser = std::make_unique<TScansChooser>(names);
  Press(profile.RepeatScansButton);
  WaitForBackgroundWork();
  return chooser;
}

// Runs the image through Execute with the profile window open.
TForm2& RunWithProfileOpen(TForm1& window, const std::string& path) {
  Press(window.Button5);
  window.Edit1->SetText(path);
  PressExecute(window);
  return *window.ProfileForm;
}

// The main window on the desktop screen, its profile window showing the
// split of a pair of scans written to `folder`.
std::unique_ptr<TForm1> ShowingASplit(const TScratchDirectory& folder) {
  auto window = OpenMainWindow();
  window->MoveTo(1366 + 20, 20);
  TForm2& profile = RunWithProfileOpen(*window, folder.WriteBitmap("scan-a.bmp", Scan(1)));
  ChooseScans(profile, {folder.WriteBitmap("scan-b.bmp", Scan(2, 5))});
  return window;
}

// The split as the command line's repeat run measures it, no result file.
TRepeatProfile SplitOf(const TStrings& paths, const std::optional<TImageRegion>& region = std::nullopt) {
  TRecordingReporter unheard;
  TRunOptions options;
  options.region = region;
  options.resultFile.clear();
  TRepeatProfile split;
  RunRepeatAnalysis(paths, unheard, split, options);
  return split;
}

std::string SummaryValue(const TRepeatProfile& split, const std::string& label) {
  for (const auto& [name, value] : RepeatSummary(split)) {
    if (name == label) return value;
  }
  return "<no " + label + ">";
}

// The table as the window shows it, tab-separated, header first.
std::string TableShown(const TForm2& profile) {
  const TStringGrid& grid = *profile.LagTable;
  const auto line = [&grid](const auto& cell) {
    std::string text;
    for (int col = 0; col < grid.ColCount(); ++col) {
      if (col > 0) text += '\t';
      text += cell(col);
    }
    return text + '\n';
  };
  std::string text = line([&grid](int col) { return grid.ColumnTitle(col); });
  for (int row = 0; row < grid.RowCount(); ++row) text += line([&grid, row](int col) { return grid.Cells(col, row); });
  return text;
}

// Replaces the result file's content with a mark of its own, which a run
// writing the file would replace; returns the mark.
std::string MarkResultFile() {
  const std::string mark = "kept from Execute\n";
  std::ofstream("resultSD.csv", std::ios::binary) << mark;
  return mark;
}

// The table's rows as the command line's profile file has them.
std::string RowsOf(const std::string& table) { return table.substr(table.find('\n') + 1); }

}  // namespace

class RepeatWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // A pair chosen after Execute: the split's figures, table, plot and Copy
  // are the command line's; the main window and resultSD.csv are Execute's
  // alone; Single scan brings the run's own profile back.
  void secondScanShowsTheSplitAndSingleScanReturns() {
    TScratchDirectory folder;
    auto window = OpenMainWindow();
    const std::string a = folder.WriteBitmap("scan-a.bmp", Scan(1));
    const std::string b = folder.WriteBitmap("scan-b.bmp", Scan(2, 5));
    TForm2& profile = RunWithProfileOpen(*window, a);
    // Whatever measures the split must leave the result file as it is.
    const std::string resultFile = MarkResultFile();
    const TStrings log = LinesOf(*window->Memo1);
    const std::string singleDeviation = profile.DeviationValue->Caption();
    const std::string singleTable = TableShown(profile);
    QVERIFY(profile.RepeatScansButton->Enabled());
    QVERIFY(!profile.SingleScanButton->Enabled());

    const auto chooser = ChooseScans(profile, {b});
    QVERIFY(chooser->several);
    QCOMPARE(std::filesystem::canonical(chooser->folder), std::filesystem::canonical(folder.Path()));
    QVERIFY(profile.Split().has_value());

    const TRepeatProfile expected = SplitOf({a, b});
    QVERIFY(expected.measured);
    QCOMPARE(profile.ImageValue->Caption(), std::string("2 scans, 60 x 50 pixels, 8 bits, 72 x 72 dpi"));
    QCOMPARE(profile.DeviationValue->Caption(), "\u03C3t " + SummaryValue(expected, "Temporal SD") + ", \u03C3f " +
                                                    SummaryValue(expected, "Fixed-pattern SD") + ", total " +
                                                    SummaryValue(expected, "Total SD"));
    // The window gives grain lengths in pixels; the summary adds micrometres.
    const auto pixels = [&expected](const std::string& label) {
      const std::string value = SummaryValue(expected, "Grain length - " + label);
      return value.substr(0, value.find(" ("));
    };
    QCOMPARE(profile.GrainValue->Caption(), "fixed: Tate " + pixels("Fixed Vert.") + ", Yoko " + pixels("Fixed Hori.") +
                                                "; temporal: Tate " + pixels("Temporal Vert.") + ", Yoko " +
                                                pixels("Temporal Hori."));
    const std::string cliTable = RepeatTableText(expected, '\t');
    QCOMPARE(RowsOf(TableShown(profile)), RowsOf(cliTable));
    QCOMPARE(profile.LagTable->ColumnTitle(3), std::string("Tate SDf"));
    QCOMPARE(profile.LagTable->RowCount(), 49);  // the shorter side less one
    Press(profile.CopyButton);
    QCOMPARE(Clipboard().AsText(), cliTable);
    QVERIFY(profile.ResultFileValue->Caption().find("not written") == 0);

    // The plot is the split's: the same picture Save plot writes.
    QWidget* plot = profile.PlotBox->Widget();
    const QImage shown = plot->grab().toImage();
    QImage drawn(shown.size(), QImage::Format_ARGB32);
    {
      QPainter painter(&drawn);
      painter.setFont(plot->font());
      PaintRepeatPlot(painter, drawn.rect(), expected);
    }
    QCOMPARE(shown.convertToFormat(QImage::Format_RGB32), drawn.convertToFormat(QImage::Format_RGB32));

    QCOMPARE(ReadWholeFile("resultSD.csv"), resultFile);
    QCOMPARE(LinesOf(*window->Memo1), log);

    Press(profile.SingleScanButton);
    QVERIFY(!profile.Split().has_value());
    QVERIFY(!profile.SingleScanButton->Enabled());
    QCOMPARE(profile.DeviationValue->Caption(), singleDeviation);
    QCOMPARE(TableShown(profile), singleTable);
    QCOMPARE(profile.ImageValue->Caption(), std::string("60 x 50 pixels, 8 bits, 72 x 72 dpi"));
  }

  // At every window size the plot tells the four curves apart by colour
  // (the temporal part lighter), curves and legend alike.
  void splitPlotTellsThePartsApartAtEverySize() {
    TScratchDirectory folder;
    const auto window = ShowingASplit(folder);
    TForm2& profile = *window->ProfileForm;
    QVERIFY(profile.Split().has_value());
    for (const QSize size : {QSize(1024, 610), QSize(1064, 650), QSize(1800, 1000)}) {
      ResizeClient(profile, size);
      const QImage plot = profile.PlotBox->Widget()->grab().toImage();
      for (const std::uint32_t colour : {kTateColour, kYokoColour, kTateTemporalColour, kYokoTemporalColour}) {
        int pixels = 0;
        for (int y = 0; y < plot.height(); ++y) {
          for (int x = 0; x < plot.width(); ++x) pixels += (plot.pixel(x, y) & 0xFFFFFF) == colour;
        }
        QVERIFY2(pixels > 40, qPrintable(QString("%1 at %2 x %3: %4 pixels")
                                             .arg(colour, 6, 16, QChar('0'))
                                             .arg(size.width())
                                             .arg(size.height())
                                             .arg(pixels)));
      }
    }
  }

  // The split's nine columns share the table's width evenly, or, where their
  // texts do not fit evenly, are as wide as their texts and share what is
  // left: the last never stretches alone, and no gap is left at the right.
  void splitTableColumnsShareTheWidth() {
    TScratchDirectory folder;
    const auto window = ShowingASplit(folder);
    TForm2& profile = *window->ProfileForm;
    QVERIFY(profile.Split().has_value());
    auto* table = qobject_cast<QTableWidget*>(profile.LagTable->Widget());
    QCOMPARE(table->columnCount(), 9);
    for (const QSize size : {QSize(1024, 610), QSize(1064, 650), QSize(1800, 1000)}) {
      ResizeClient(profile, size);
      const QHeaderView& header = *table->horizontalHeader();
      const QAbstractItemView& view = *table;  // where the width of a column's texts is public
      int total = 0, widestBeforeLast = 0;
      for (int col = 0; col < 9; ++col) {
        const int text = std::max(view.sizeHintForColumn(col), header.sectionSizeHint(col));
        QVERIFY2(header.sectionSize(col) >= text, qPrintable(QString::number(col)));  // every text fits
        if (col < 8) widestBeforeLast = std::max(widestBeforeLast, header.sectionSize(col));
        total += header.sectionSize(col);
      }
      QVERIFY2(header.sectionSize(8) <= widestBeforeLast + 1,
               qPrintable(QString("%1 > %2").arg(header.sectionSize(8)).arg(widestBeforeLast)));
      QVERIFY(total >= table->viewport()->width());
    }
  }

  // Three scans and a region: the split is the region's, a new region is
  // measured anew in the split, and a new Execute returns to the single scan.
  void splitFollowsTheRegionUntilTheNextRun() {
    TScratchDirectory folder;
    auto window = OpenMainWindow();
    const std::string a = folder.WriteBitmap("a.bmp", Scan(1));
    const std::string b = folder.WriteBitmap("b.bmp", Scan(2));
    const std::string c = folder.WriteBitmap("c.bmp", Scan(3, -4));
    TForm2& profile = RunWithProfileOpen(*window, a);
    const TImageRegion first{5, 4, 30, 25}, second{20, 10, 40, 40};
    QVERIFY(profile.SetRegion(first));
    WaitForBackgroundWork();

    ChooseScans(profile, {b, c});
    QCOMPARE(profile.ImageValue->Caption(), std::string("3 scans, 30 x 25 pixels, 8 bits, 72 x 72 dpi"));
    QCOMPARE(RowsOf(TableShown(profile)), RowsOf(RepeatTableText(SplitOf({a, b, c}, first), '\t')));

    QVERIFY(profile.SetRegion(second));
    QVERIFY(profile.MeasuringScans());
    QVERIFY(profile.RegionValue->Caption().find("measuring") != std::string::npos);
    WaitForBackgroundWork();
    QVERIFY(profile.Split().has_value());
    QCOMPARE(profile.Split()->width, 40);
    QCOMPARE(RowsOf(TableShown(profile)), RowsOf(RepeatTableText(SplitOf({a, b, c}, second), '\t')));

    PressExecute(*window);
    QVERIFY(!profile.Split().has_value());
    QCOMPARE(profile.LagTable->ColCount(), 7);
    QCOMPARE(profile.ImageValue->Caption(), std::string("40 x 40 pixels, 8 bits, 72 x 72 dpi"));
  }

  // Scans chosen while others are measured supersede them; the window goes
  // on meanwhile and shows only the newest choice's split.
  void newestChoiceIsShown() {
    TScratchDirectory folder;
    auto window = OpenMainWindow();
    const std::string a = folder.WriteBitmap("a.bmp", Scan(1));
    const std::string b = folder.WriteBitmap("b.bmp", Scan(2));
    const std::string c = folder.WriteBitmap("c.bmp", Scan(3, 9));
    TForm2& profile = RunWithProfileOpen(*window, a);
    const std::string absolute = std::filesystem::absolute(".").string() + "/";
    {
      TWorkHold hold;
      profile.ShowRepeatScans({absolute + b});
      hold.WaitUntilHeld(1);
      profile.ShowRepeatScans({absolute + c});
      QVERIFY(profile.MeasuringScans());
      QVERIFY(!profile.Split().has_value());
      QVERIFY(profile.RegionValue->Caption().find("measuring") != std::string::npos);
    }
    WaitForBackgroundWork();
    QVERIFY(profile.Split().has_value());
    QCOMPARE(profile.Split()->scanPaths.back(), std::filesystem::absolute(c).lexically_normal().string());
    QCOMPARE(RowsOf(TableShown(profile)), RowsOf(RepeatTableText(SplitOf({a, c}), '\t')));
  }

  // Scans that cannot go together: the status line says why with the run's
  // own messages, naming the scan, and the single scan's view stays.
  void refusedScansKeepTheSingleScan_data() {
    QTest::addColumn<QString>("scan");
    QTest::addColumn<QString>("message");
    QTest::newRow("another size") << "small.bmp"
                                  << QString::fromStdString(
                                         ReportOf(TRepeatOutcome::DifferentSize,
                                                  {"2", "small.bmp", "50 x 50", "60 x 50"})
                                             .message);
    QTest::newRow("not an image") << "broken.bmp"
                                  << QString::fromStdString(
                                         ReportOf(TLoadOutcome::NotBitmap).message + " " +
                                         ReportOf(TRepeatOutcome::ScanNotMeasured, {"2", "broken.bmp"}).message);
  }
  void refusedScansKeepTheSingleScan() {
    QFETCH(QString, scan);
    QFETCH(QString, message);
    TScratchDirectory folder;
    auto window = OpenMainWindow();
    folder.WriteBitmap("small.bmp", Scan(2, 0, 50, 50));
    folder.WriteFile("broken.bmp", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    TForm2& profile = RunWithProfileOpen(*window, folder.WriteBitmap("a.bmp", Scan(1)));
    const std::string table = TableShown(profile);
    // Whatever measures the split must leave the result file as it is.
    const std::string resultFile = MarkResultFile();

    ChooseScans(profile, {scan.toStdString()});
    QVERIFY(!profile.Split().has_value());
    QVERIFY(!profile.SingleScanButton->Enabled());
    QCOMPARE(TableShown(profile), table);
    QCOMPARE(QString::fromStdString(profile.ImageNote->Caption()), message);
    QCOMPARE(ReadWholeFile("resultSD.csv"), resultFile);
  }
};

MOTTLEX_UI_TEST_MAIN(RepeatWindowTest)
#include "RepeatWindowTest.moc"
