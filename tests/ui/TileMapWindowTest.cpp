// The profile window's tile map, Noise against level and Spectrum views:
// measured off the window's thread only when asked for, with the numbers of
// a run given the same tiles or spectra, and never in Execute's run.
#include <QDir>
#include <QFileDialog>
#include <QImage>

#include <cmath>
#include <filesystem>
#include <variant>

#include "Fixtures.h"
#include "LevelPlot.h"
#include "output/TileTable.h"
#include "PeakList.h"
#include "RunMessages.h"
#include "SpectrumPlot.h"
#include "run/AnalysisRun.h"
#include "TestFiles.h"
#include "TileMapPlot.h"
#include "TileText.h"
#include "UiTest.h"
#include "Unit2.h"

using namespace mottlex;
using namespace mottlex::testing;

namespace {

using TStrings = std::vector<std::string>;

void Press(TControl* control) { QTest::mouseClick(control->Widget(), Qt::LeftButton); }

void Type(TEdit* field, const std::string& text) {
  field->SetText(text);
  field->OnEdited(field);
}

// Structured noise, 100 x 90 at 72 dpi (or no resolution), different in
// every tile.
TBitmapRecipe Blotches(bool resolution = true) {
  TBitmapRecipe recipe = GrayBitmap(100, 90, [](std::int32_t row, std::int32_t col) {
    const std::uint32_t blotch = static_cast<std::uint32_t>(row / 6 * 131 + col / 2 * 977) * 2654435761u;
    const std::uint32_t grain = static_cast<std::uint32_t>(row * 100 + col) * 2246822519u;
    return static_cast<std::uint8_t>(40 + (blotch >> 24) % 160 + (grain >> 28));
  });
  if (!resolution) recipe.pixelsPerMetreX = recipe.pixelsPerMetreY = 0;
  return recipe;
}

// Noise with bands 8 pixels apart down the columns: one periodic component
// in the Tate spectrum.
TBitmapRecipe Banded() {
  return GrayBitmap(128, 96, [](std::int32_t row, std::int32_t col) {
    std::uint32_t grain = static_cast<std::uint32_t>(row * 128 + col);
    for (int round = 0; round < 2; ++round) grain = ((grain >> 16) ^ grain) * 0x45d9f3bu;
    const double band = 30 * std::sin(2 * 3.14159265358979 * row / 8);
    return static_cast<std::uint8_t>(std::lround(120 + band + ((grain >> 16) ^ grain) % 16));
  });
}

// Execute on `path` with the profile window open on the desktop screen.
std::unique_ptr<TForm1> MeasuredWithProfileOpen(const std::string& path) {
  auto window = OpenMainWindow();
  window->MoveTo(1366 + 20, 20);
  Press(window->Button5);
  window->Edit1->SetText(path);
  PressExecute(*window);
  return window;
}

// Ticks the tile map with `size` typed and waits for its tiles.
void ShowTileMap(TForm2& profile, const std::string& size) {
  Type(profile.TileSizeEdit, size);
  if (!profile.TileMapBox->Checked()) Press(profile.TileMapBox);
  WaitForBackgroundWork();
}

void ShowTab(TForm2& profile, const std::string& title) {
  for (int i = 0; i < profile.PlotTabs->TabCount(); ++i) {
    if (profile.PlotTabs->Tab(i) == title) profile.PlotTabs->SetTabIndex(i);
  }
  QCOMPARE(profile.PlotTabs->Tab(profile.PlotTabs->TabIndex()), title);
  WaitForBackgroundWork();
}

// The profile of `path` measured directly, as mottlex-cli measures it with
// --tiles SIZE and --spectrum.
TNoiseProfile Measured(const std::string& path, const std::optional<TImageRegion>& region,
                       const std::optional<std::string>& tileSize, bool spectrum = false) {
  TNoiseProfile profile;
  TRunOptions options;
  options.region = region;
  options.profile = &profile;
  options.resultFile.clear();
  if (tileSize) options.tiles = std::get<TTileSize>(ParseTileSize(*tileSize));
  if (spectrum) options.spectrum = TSpectrumSettings{};
  const auto store = std::make_unique<TGrayImage>();
  options.store = store.get();
  TRecordingReporter unheard;
  RunAnalysis(path, unheard, options);
  return profile;
}

TStrings TableLines(const TTileMap& map) {
  TStrings lines;
  for (std::int64_t i = 0; i < map.grid.Tiles(); ++i) lines.push_back(TileTableLine(map, i));
  return lines;
}

QPoint PointOver(const TForm2& profile, double x, double y) {
  const TImageViewport& view = profile.ImagePane().Viewport();
  return QPoint(static_cast<int>(std::floor(view.Left() + (x + 0.5) * view.Scale())),
                static_cast<int>(std::floor(view.Top() + (y + 0.5) * view.Scale())));
}

std::string StatusOf(const TForm2& profile) { return profile.ImageStatus->Caption(); }
std::string NoteOf(const TForm2& profile) { return profile.ImageNote->Caption(); }

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

std::string Joined(const TStrings& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Saves the plot shown through Save plot's dialog as `path`.
void SavePlotAs(TForm2& profile, const QString& path) {
  SetModalAnswer([path](QDialog& dialog) {
    auto& files = dynamic_cast<QFileDialog&>(dialog);
    files.selectFile(path);
    dialog.accept();
  });
  Press(profile.SavePlotButton);
  SetModalAnswer(nullptr);
}

}  // namespace

class TileMapWindowTest : public QObject {
  Q_OBJECT

 private slots:
  // The tiles of the image, or of the region set, are those of a run given
  // the same tile size, line for line of the tile table; unticking takes
  // the map away, ticking again shows it without measuring anew.
  void tileMapHasTheTilesOfTheCommandLine() {
    TScratchDirectory folder;
    const std::string path = folder.WriteBitmap("blotches.bmp", Blotches());
    auto window = MeasuredWithProfileOpen(path);
    TForm2& profile = *window->ProfileForm;
    const struct {
      std::string size;
      std::optional<TImageRegion> region;
      std::int32_t columns, rows, originX, originY;
    } cases[] = {
        {"16", std::nullopt, 6, 5, 0, 0},           // 4 and 10 pixels left out
        {"16px", TImageRegion{10, 20, 50, 40}, 3, 2, 10, 20},
        {"", std::nullopt, 25, 22, 0, 0},           // 1.27 mm at 72 dpi: 4 px
        {"1.27mm", TImageRegion{3, 5, 30, 30}, 7, 7, 3, 5},
    };
    for (const auto& c : cases) {
      QVERIFY(profile.SetRegion(c.region));
      ShowTileMap(profile, c.size);
      const TTileMap* shown = profile.ImagePane().Tiles();
      QVERIFY2(shown != nullptr, c.size.c_str());
      QCOMPARE(shown->grid.columns, c.columns);
      QCOMPARE(shown->grid.rows, c.rows);
      QCOMPARE(shown->originX, c.originX);
      QCOMPARE(shown->originY, c.originY);
      const TNoiseProfile direct = Measured(path, c.region, c.size.empty() ? "1.27mm" : c.size);
      QVERIFY(TableLines(*shown) == TableLines(*direct.tiles));
      QCOMPARE(NoteOf(profile), std::string());
    }

    Press(profile.TileMapBox);
    QVERIFY(profile.ImagePane().Tiles() == nullptr);
    TWorkHold hold;
    Press(profile.TileMapBox);
    hold.Release();
    WaitForBackgroundWork();
    QVERIFY(profile.ImagePane().Tiles() != nullptr);
    QCOMPARE(hold.Threads().size(), std::size_t{0});
  }

  // The legend over the view labels at least three SDs of the map's range,
  // at every window size and for every spread of the tiles' SDs.
  void legendLabelsThreeSdsOrMore() {
    TScratchDirectory folder;
    auto window = MeasuredWithProfileOpen(folder.WriteBitmap("blotches.bmp", Blotches()));
    TForm2& profile = *window->ProfileForm;
    for (const std::string size : {"8", "16", "30"}) {
      ShowTileMap(profile, size);
      const TTileColourScale scale = TileColourScaleOf(*profile.ImagePane().Tiles());
      QVERIFY(scale.highest > scale.lowest);
      for (const QSize window : {QSize(1024, 610), QSize(1064, 650), QSize(1800, 1000)}) {
        ResizeClient(profile, window);
        std::vector<double> labelled;
        for (const TPaintedElement& element : PaintedElements(*profile.ImageBox)) {
          bool number = false;
          const double value = element.text.toDouble(&number);
          if (element.name == "text" && number) labelled.push_back(value);
        }
        const std::string where = size + " px tiles, " + std::to_string(window.width()) + " x " +
                                  std::to_string(window.height());
        QVERIFY2(labelled.size() >= 3, where.c_str());
        for (const double value : labelled) {
          QVERIFY2(value >= scale.lowest - 1e-9 && value <= scale.highest + 1e-9, where.c_str());
        }
      }
    }
  }

  // Over a tile the status line shows its numbers as the tile table has
  // them; beside the tiles (the strips left out, outside the region) the
  // pixel and the zoom as before.
  void hoveringATileShowsItsNumbers() {
    TScratchDirectory folder;
    const std::string path = folder.WriteBitmap("blotches.bmp", Blotches());
    auto window = MeasuredWithProfileOpen(path);
    TForm2& profile = *window->ProfileForm;
    const TImageRegion region{10, 20, 70, 60};
    QVERIFY(profile.SetRegion(region));
    ShowTileMap(profile, "16");
    const TNoiseProfile direct = Measured(path, region, "16");
    QWidget* view = profile.ImageBox->Widget();

    // Pixel (60, 45) lies in row 1 (36..51), column 3 (58..73) of the region's tiles.
    QTest::mouseMove(view, PointOver(profile, 60, 45));
    const std::int64_t index = direct.tiles->Index(1, 3);
    const TTileFigures figures = TileFiguresOf(*direct.tiles, index);
    QCOMPARE(StatusOf(profile), "tile 1,3 mean " + figures.mean + " SD " + figures.deviation + " R1 v " +
                                    figures.ratioVertical + " h " + figures.ratioHorizontal + " n 256");

    for (const auto& [x, y] : {std::pair{9, 45}, {75, 45}, {60, 78}}) {  // left of, right of, below the tiles
      QTest::mouseMove(view, PointOver(profile, x, y));
      const std::string start = "x " + std::to_string(x) + "  y " + std::to_string(y) + "  value ";
      QVERIFY2(StartsWith(StatusOf(profile), start), StatusOf(profile).c_str());
      QVERIFY(StatusOf(profile).find("zoom") != std::string::npos);
    }
  }

  // A size that cannot make tiles is said in the status line, with the
  // run's own message where the run refuses it; the map shown before goes,
  // and a good size again takes the note away.
  void refusedTileSizeIsSaidInTheStatusLine() {
    TScratchDirectory folder;
    const std::string stated = folder.WriteBitmap("stated.bmp", Blotches());
    const std::string unstated = folder.WriteBitmap("unstated.bmp", Blotches(false));
    const struct {
      const std::string* path;
      std::string size;
      std::string note;
    } cases[] = {
        {&stated, "0", "Error: " + TileSizeProblemText(TTileSizeProblem::Zero)},
        {&stated, "16 px", "Error: " + TileSizeProblemText(TTileSizeProblem::Malformed)},
        {&stated, "-8", "Error: " + TileSizeProblemText(TTileSizeProblem::Negative)},
        {&stated, "91", ReportOf(TLoadOutcome::TileLargerThanImage).message},
        {&stated, "0.5mm", ReportOf(TLoadOutcome::TileTooSmall).message},  // 1 px at 72 dpi
        {&unstated, "1mm", ReportOf(TLoadOutcome::TileWithoutResolution).message},
    };
    for (const auto& c : cases) {
      auto window = MeasuredWithProfileOpen(*c.path);
      TForm2& profile = *window->ProfileForm;
      ShowTileMap(profile, "30");
      QVERIFY(profile.ImagePane().Tiles() != nullptr);
      ShowTileMap(profile, c.size);
      QCOMPARE(NoteOf(profile), c.note);
      QVERIFY(profile.ImagePane().Tiles() == nullptr);
      ShowTab(profile, "Noise against level");
      QCOMPARE(profile.PlotProfile().message, c.note);

      Type(profile.TileSizeEdit, "30");
      WaitForBackgroundWork();
      QVERIFY(profile.ImagePane().Tiles() != nullptr);
      QCOMPARE(NoteOf(profile), std::string());
    }
  }

  // Noise against level measures the tiles of its own, without the map;
  // Spectrum the spectra, with the peaks listed under the plot. Each saves
  // the picture a run with those tiles or spectra draws.
  void levelAndSpectrumTabsShowAndSaveTheirPlots() {
    TScratchDirectory folder;
    const std::string path = folder.WriteBitmap("banded.bmp", Banded());
    auto window = MeasuredWithProfileOpen(path);
    TForm2& profile = *window->ProfileForm;
    const TImageRegion region{4, 8, 100, 80};
    QVERIFY(profile.SetRegion(region));

    ShowTab(profile, "Noise against level");
    QVERIFY(profile.ImagePane().Tiles() == nullptr);
    Type(profile.TileSizeEdit, "20");
    WaitForBackgroundWork();
    QVERIFY(profile.PlotProfile().tiles != nullptr);
    SavePlotAs(profile, QDir::current().absoluteFilePath("level.png"));
    const TNoiseProfile tiled = Measured(path, region, "20");
    QCOMPARE(SaveLevelPlot(tiled, "direct-level.png"), std::string());
    QCOMPARE(QImage("level.png"), QImage("direct-level.png"));

    ShowTab(profile, "Spectrum");
    const TNoiseProfile spectral = Measured(path, region, std::nullopt, true);
    const TStrings peaks = PeakListLines(profile.PlotProfile());
    QVERIFY(peaks == PeakListLines(spectral));
    QVERIFY2(peaks.size() == 2 && StartsWith(peaks[0], "Tate: 0.12500 c/px") &&
                 peaks[0].find("period 8.00 px") != std::string::npos &&
                 peaks[0].find(" dB over the background") != std::string::npos && peaks[1] == "Yoko: none",
             Joined(peaks).c_str());
    SavePlotAs(profile, QDir::current().absoluteFilePath("spectrum.svg"));
    QCOMPARE(SaveSpectrumPlot(spectral, "direct-spectrum.svg"), std::string());
    QCOMPARE(ReadWholeFile("spectrum.svg"), ReadWholeFile("direct-spectrum.svg"));

    // Back on Profile, the lag numbers again and nothing measured for it.
    ShowTab(profile, "Profile");
    QCOMPARE(&profile.PlotProfile(), &profile.Profile());
  }

  // Execute's run tells the window what it always did, call for call, and
  // writes the same result file with the map ticked and the spectrum shown;
  // those are measured in works of their own, and only when asked for.
  void executeIsUnchangedWithTheMapTicked() {
    TScratchDirectory folder;
    const std::string path = folder.WriteBitmap("blotches.bmp", Blotches());
    TRecordingReporter direct;
    RunAnalysis(path, direct);
    const std::string directFile = ReadWholeFile("resultSD.csv");
    std::filesystem::remove("resultSD.csv");

    TRecordingWindow window;
    window.Show();
    Press(window.Button5);
    window.Edit1->SetText(path);
    const auto worksOfOneExecute = [&window] {
      window.recorded.calls.clear();
      TWorkHold hold;
      Press(window.Button2);
      hold.Release();
      WaitForBackgroundWork();
      return hold.Threads().size();
    };
    QCOMPARE(worksOfOneExecute(), std::size_t{1});

    TForm2& profile = *window.ProfileForm;
    ShowTileMap(profile, "16");
    ShowTab(profile, "Spectrum");
    QCOMPARE(worksOfOneExecute(), std::size_t{3});  // the run, the tiles, the spectra
    QVERIFY(window.recorded.calls == direct.calls);
    QCOMPARE(ReadWholeFile("resultSD.csv"), directFile);
    QVERIFY(profile.ImagePane().Tiles() != nullptr);
    QVERIFY(profile.PlotProfile().spectrum.has_value());
  }
};

MOTTLEX_UI_TEST_MAIN(TileMapWindowTest)
#include "TileMapWindowTest.moc"
