// Execute and Clear: what a run leaves in the window on each way out, the
// error of a too small image, and the log.
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "Exceptions.h"
#include "Fixtures.h"
#include "PngWriter.h"
#include "RecordingReporter.h"
#include "run/AnalysisRun.h"
#include "TestFiles.h"
#include "UiTest.h"
#include "Unit2.h"

using namespace mottlex;
using namespace mottlex::testing;

namespace {

using TStrings = std::vector<std::string>;

// What the user typed into the size and result fields before the run; a
// field the run does not write must keep it.
const std::string kTyped = "typed";

// Fills the same six fields that FieldsOf reads, so a later comparison with kTyped tells a field
// the run left alone from one it wrote.
void TypeIntoFields(TForm1& window) {
  for (TEdit* field : {window.Edit7, window.Edit8, window.Edit2, window.Edit10, window.Edit6,
                       window.Edit12}) {
    field->SetText(kTyped);
  }
}

// Size fields X, Y; result fields in slot order Hori., Hori2, Vert., Vert2.
TStrings FieldsOf(const TForm1& window) {
  // The order matters to callers: expected lists are written in it, and showsWhatTheRunReports
  // addresses the fields by index, 0 and 1 for the size and 2 to 5 for the results.
  return {window.Edit7->Text(), window.Edit8->Text(),  window.Edit2->Text(),
          window.Edit10->Text(), window.Edit6->Text(), window.Edit12->Text()};
}

// Takes the recipe by value, so the change touches only a copy and a modified recipe can be built
// inside a single expression.
TBitmapRecipe With(TBitmapRecipe recipe, const std::function<void(TBitmapRecipe&)>& change) {
  change(recipe);
  return recipe;
}

struct TWayOut {
  const char* name;
  std::function<std::string(TScratchDirectory&)> prepare;  // gives the path
  TStrings logAfterStart;
  TStrings fields;
  std::size_t resultLines;  // 0: no result file written
};

// Records the caption of Execute at every log line, to see the run's state.
class TObservedWindow : public TForm1 {
 public:
  TObservedWindow() : TForm1(nullptr) {}
  void AddLogLine(const std::string& text) override {
    // The caption is taken before the base class adds the line, so it is the one showing at the
    // moment the line arrives.
    captionsAtLog.push_back(Button2->Caption());
    TForm1::AddLogLine(text);
  }
  TStrings captionsAtLog;
};

}  // namespace

// Qt Test runs each private slot as a test of its own, so a new test has to be added as a slot
// here.
class WindowRunTest : public QObject {
  Q_OBJECT

 private slots:
  void eachWayOutOfARunShowsInTheWindow() {
    const std::string t = kTyped;
    // The size fields tell how far a run came: a width of 65536 is refused before either is
    // written, while a height of 65536 is refused after both are, leaving "640" and "65536".
    const TWayOut cases[] = {
        {"empty path", [](auto&) { return std::string(); },
         {"", "I can not open an input file."}, {t, t, t, t, t, t}, 0},
        {"missing file", [](auto&) { return std::string("none.bmp"); },
         {"", "I can not open an input file."}, {t, t, t, t, t, t}, 0},
        {"width 65536", [](auto& f) { return f.WriteFile("in.bmp", BitmapClaimingSize(65536, 10)); },
         {"横のサイズが大きすぎます。65535 ピクセル以下のみサポートしています。"}, {t, t, t, t, t, t}, 0},
        {"height 65536", [](auto& f) { return f.WriteFile("in.bmp", BitmapClaimingSize(640, 65536)); },
         {"縦のサイズが大きすぎます。65535 ピクセル以下のみサポートしています。"},
         {"640", "65536", t, t, t, t}, 0},
        {"24 bits in colour",
         [](auto& f) {
           // The one coloured pixel has index 640 * 300 + 9 = 192009, which is 300 full rows of
           // 640 and 9 more.
           return f.WriteBitmap("in.bmp", With(NoisyBitmap(640, 480), [](auto& s) {
                                  s.bitsPerPixel = 24;
                                  s.colourPixels = {640 * 300 + 9};
                                }));
         },
         {"Error：256mode bmp file ではありません。"}, {"640", "480", t, t, t, t}, 0},
        {"result file cannot be opened",
         [](auto& f) {
           ::mkdir("resultSD.csv", 0700);
           // The directory made under the result file's name is what makes opening that file for
           // output fail, whatever rights the user running the test has.
           return f.WriteBitmap("in.bmp", VerticalStripes());
         },
         {"", "I can not open an output file."}, {"12", "11", t, t, t, t}, 0},
        {"no noise", [](auto& f) { return f.WriteBitmap("in.bmp", Uniform(30, 20, 77)); },
         {"This image has no noise."}, {"30", "20", "NA", "NA", "NA", "NA"}, 1},
        {"success", [](auto& f) { return f.WriteBitmap("in.bmp", VerticalStripes()); },
         {"", "Success!!"}, {"12", "11", "1.4088", "0", "0", "0"}, 23},
    };
    for (const TWayOut& c : cases) {
      // A new folder and window for each row keep files, log and fields of one way out from
      // reaching the next. The folder is declared first, so it outlives the window.
      TScratchDirectory folder;
      auto window = OpenMainWindow();
      TypeIntoFields(*window);
      window->Edit1->SetText(c.prepare(folder));
      PressExecute(*window);
      TStrings log = {"Memo1", "I am working..."};
      log.insert(log.end(), c.logAfterStart.begin(), c.logAfterStart.end());
      QVERIFY2(LinesOf(*window->Memo1) == log, c.name);
      QVERIFY2(FieldsOf(*window) == c.fields, c.name);
      QVERIFY2(window->Button2->Caption() == "Execute", c.name);
      // Asks for a regular file, not mere existence, because the row that blocks the output leaves
      // a directory of that name.
      const bool resultWritten = std::filesystem::is_regular_file("resultSD.csv");
      QVERIFY2(resultWritten == (c.resultLines > 0), c.name);
      if (resultWritten) QVERIFY2(ResultLines().size() == c.resultLines, c.name);
    }
  }

  // The window shows exactly what the run reports, on a noisy image whose
  // ratios are all different.
  void showsWhatTheRunReports() {
    TScratchDirectory folder;
    const std::string path = folder.WriteBitmap("noisy.bmp", NoisyBitmap(64, 48, 7));
    TRecordingReporter recorded;
    // This run on the test's own thread gives the list of calls from which the expected log and
    // fields are built.
    RunAnalysis(path, recorded);
    auto window = OpenMainWindow();
    window->Edit1->SetText(path);
    PressExecute(*window);
    TStrings expectedLog = {"Memo1"};
    // Starts from what the window shows and overwrites the fields named in a recorded call, so the
    // comparison bears on the reported ones.
    TStrings expectedFields = FieldsOf(*window);
    // Maps slot names to FieldsOf indices. The lookup uses at(), which throws on an unknown name,
    // so a new slot has to be entered here.
    std::map<std::string, std::size_t> fieldOfSlot = {{"HorizontalLag1", 2}, {"HorizontalLag2", 3},
                                                      {"VerticalLag1", 4}, {"VerticalLag2", 5}};
    for (const std::string& call : recorded.calls) {
      // rfind with position 0 tests for a prefix. An empty log line is recorded as "log " and
      // gives an empty string, which must stay in the expected log.
      if (call.rfind("log ", 0) == 0) expectedLog.push_back(call.substr(4));
      if (call.rfind("size ", 0) == 0) {
        // For "size 64 48" the space after the width is at 7, so 7 - 5 = 2 characters give "64";
        // what follows the last space gives "48".
        expectedFields[0] = call.substr(5, call.find(' ', 5) - 5);
        expectedFields[1] = call.substr(call.rfind(' ') + 1);
      }
      if (call.rfind("result ", 0) == 0) {
        // The slot name starts at 7, after "result ". With HorizontalLag1, 14 characters long,
        // nameEnd is 21 and the value starts at 22.
        const std::size_t nameEnd = call.find(' ', 7);
        expectedFields[fieldOfSlot.at(call.substr(7, nameEnd - 7))] = call.substr(nameEnd + 1);
      }
    }
    QCOMPARE(LinesOf(*window->Memo1), expectedLog);
    QCOMPARE(FieldsOf(*window), expectedFields);
    QCOMPARE(expectedFields[0], std::string("64"));
    // With equal ratios, values put into the wrong fields would pass unnoticed, so the image has
    // to give different ones.
    QVERIFY(expectedFields[2] != expectedFields[3] && expectedFields[2] != expectedFields[4]);
  }

  // Off the window's thread, a run still tells the window exactly what it
  // tells a reporter on its own thread, call for call, and writes the same
  // result file: on a stored bitmap, a streamed 16-bit PNG, a missing file
  // and an image too small to measure (whose error box comes last).
  void windowGetsExactlyTheCallsOfTheRun() {
    TScratchDirectory folder;
    // Samples run from 20000 to 28999 and so fit 16 bits. At 70 by 50 the sum before the modulo
    // stays below 8 million, well inside a 32-bit int.
    const TPngRecipe png = GrayPng(70, 50, TPngColour::Gray, 16, [](std::int32_t r, std::int32_t c) {
      return static_cast<std::uint16_t>(20000 + (r * 7919 + c * 104729) % 9000);
    });
    const std::string paths[] = {folder.WriteBitmap("noisy.bmp", NoisyBitmap(64, 48, 7)),
                                 folder.WriteFile("deep.png", EncodePng(png)), "none.bmp",
                                 folder.WriteBitmap("narrow.bmp", NoisyBitmap(5, 100))};
    for (const std::string& path : paths) {
      // A run that writes no result file, such as the one on none.bmp, would otherwise be compared
      // by the file of the path before it.
      std::filesystem::remove("resultSD.csv");
      TRecordingReporter direct;
      bool threw = false;
      try {
        // Called directly, the run lets its error out as an exception; started from the window,
        // the same error ends in a box. The flag links the two in the last check.
        RunAnalysis(path, direct);
      } catch (const EInvalidOp&) {
        threw = true;
      }
      const std::string directFile = ReadWholeFile("resultSD.csv");
      // Once the direct run's file is gone, the comparison below can only read what the window's
      // run wrote.
      std::filesystem::remove("resultSD.csv");

      // Made anew for each path, so the number of boxes counted below belongs to this run alone.
      TErrorBoxAnswer answer;
      TRecordingWindow window;
      window.Show();
      window.Edit1->SetText(path);
      PressExecute(window);
      QVERIFY2(window.recorded.calls == direct.calls, path.c_str());
      QCOMPARE(ReadWholeFile("resultSD.csv"), directFile);
      QCOMPARE(answer.shown.size(), std::size_t{threw ? 1u : 0u});
    }
  }

  // While a run lasts the window handles its events; Execute, Select, Clear,
  // Profile and file drops are refused, and nothing is replayed afterwards.
  void windowStaysAliveDuringARunAndDropsWhatWaits() {
    TScratchDirectory folder;
    TErrorBoxAnswer dialogs;
    auto window = OpenMainWindow();
    const std::string path = folder.WriteBitmap("in.bmp", VerticalStripes());
    const std::string other = folder.WriteBitmap("other.bmp", Uniform(20, 20, 5));
    window->Edit1->SetText(path);
    {
      // The run is held for as long as this object lives, so the checks of the running state must
      // stay inside the block; its end lets the run go on.
      TWorkHold hold;
      // A plain click instead of PressExecute, whose callers go straight on to check a finished
      // run, while here the run must still be under way.
      QTest::mouseClick(window->Button2->Widget(), Qt::LeftButton);
      hold.WaitUntilHeld(1);
      QVERIFY(hold.Threads().front() != std::this_thread::get_id());
      QVERIFY(window->Running());

      bool handled = false;
      // A zero timer fires only when the event loop gets a turn, so it shows that the window's
      // thread is free while the work is held.
      QTimer::singleShot(0, window->Widget(), [&handled] { handled = true; });
      QCoreApplication::processEvents();
      QVERIFY(handled);

      // Had these clicks been queued, they would start further runs after the release; the log
      // check after the block allows for just one.
      for (int i = 0; i < 3; ++i) QTest::mouseClick(window->Button2->Widget(), Qt::LeftButton);
      for (TButton* button : {window->Button1, window->Button4, window->Button5}) {
        QVERIFY(!button->Enabled());
        QTest::mouseClick(button->Widget(), Qt::LeftButton);
      }
      QMimeData data;
      // The dropped file exists and differs from the one being analysed, so an accepted drop would
      // show as a changed path in Edit1.
      data.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.Path() + "/other.bmp"))});
      DropOnto(*window->Memo1->Widget(), data);
      // Gives whatever the clicks and the drop may have posted a chance to act before the checks
      // that nothing happened.
      QCoreApplication::processEvents();
      QCOMPARE(window->Edit1->Text(), path);
      QCOMPARE(dialogs.otherDialogs, 0);
      QVERIFY(window->ProfileForm == nullptr);
    }
    WaitForBackgroundWork();
    QVERIFY(!window->Running());
    QCOMPARE(LinesOf(*window->Memo1), (TStrings{"Memo1", "I am working...", "", "Success!!"}));
    for (TButton* button : {window->Button1, window->Button2, window->Button4, window->Button5}) {
      QVERIFY(button->Enabled());
    }
    QVERIFY(window->Button2->Focused());  // as after a click on a button that stays enabled
    window->Edit1->SetText(other);
    PressExecute(*window);
    QCOMPARE(LinesOf(*window->Memo1).size(), std::size_t{6});
    QCOMPARE(LinesOf(*window->Memo1).back(), std::string("This image has no noise."));
  }

  // Closing the window while a run lasts cannot cut the run short: the
  // windows stay, grayed, Execute saying "Finishing...", until the run has
  // written its result file whole; then the window closes.
  void closingDuringARunFinishesItFirst() {
    TScratchDirectory folder;
    const std::string path = folder.WriteBitmap("in.bmp", VerticalStripes());
    TRecordingReporter unheard;
    // Only the result file of this run is wanted, as the measure of a complete one; the recorded
    // calls are not looked at.
    RunAnalysis(path, unheard);
    const std::string direct = ReadWholeFile("resultSD.csv");
    std::filesystem::remove("resultSD.csv");

    TErrorBoxAnswer dialogs;
    auto window = OpenMainWindow();
    // The profile window has to be opened before the run, since its button is refused during one,
    // and it must be seen grayed as well.
    QTest::mouseClick(window->Button5->Widget(), Qt::LeftButton);
    window->Edit1->SetText(path);
    {
      TWorkHold hold;
      QTest::mouseClick(window->Button2->Widget(), Qt::LeftButton);
      hold.WaitUntilHeld(1);
      window->Close();
      QCoreApplication::processEvents();
      QVERIFY(window->Widget()->isVisible());
      QVERIFY(window->Finishing());
      QVERIFY(!window->Widget()->isEnabled());
      QVERIFY(!window->ProfileForm->Widget()->isEnabled());
      QCOMPARE(window->Button2->Caption(), std::string("Finishing..."));
      window->Close();  // again: still finishing
      QVERIFY(window->Widget()->isVisible());
      // The run is held before it has written its file, so the complete file found later proves
      // that the work went on after Close.
      QVERIFY(!std::filesystem::exists("resultSD.csv"));
    }
    // Keeps handling events until the window hides itself and gives false on a timeout, so a
    // window that never closes fails here instead of hanging the test.
    QVERIFY(QTest::qWaitFor([&window] { return !window->Widget()->isVisible(); }));
    QVERIFY(!window->Running());
    QCOMPARE(ReadWholeFile("resultSD.csv"), direct);
    QCOMPARE(window->Button2->Caption(), std::string("Finishing..."));
    QCOMPARE(dialogs.shown.size(), std::size_t{0});
  }

  void executeShowsWorkingWhileItRuns() {
    TScratchDirectory folder;
    TObservedWindow window;
    window.Show();
    window.Edit1->SetText(folder.WriteBitmap("in.bmp", VerticalStripes()));
    PressExecute(window);
    QCOMPARE(window.captionsAtLog, (TStrings{"Execute", "Working", "Working"}));
    QCOMPARE(window.Button2->Caption(), std::string("Execute"));
  }

  // Too small to measure: the error box reports the run's error once; the
  // fields keep what the run wrote before it, and the window works on.
  void tooSmallImageEndsInOneErrorBoxAndTheWindowWorksOn() {
    TScratchDirectory folder;
    TErrorBoxAnswer answer;
    auto window = OpenMainWindow();
    TypeIntoFields(*window);
    window->Edit1->SetText(folder.WriteBitmap("narrow.bmp", NoisyBitmap(5, 100)));
    PressExecute(*window);

    QCOMPARE(answer.shown.size(), std::size_t{1});
    const TShownBox& box = answer.shown.front();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY(box.okIsTheButton);
    QCOMPARE(box.title.toStdString(), Application->Title());
    QVERIFY(box.text.contains("11"));
    QVERIFY(box.text.endsWith('.'));
    QCOMPARE(LinesOf(*window->Memo1), (TStrings{"Memo1", "I am working..."}));
    QCOMPARE(window->Button2->Caption(), std::string("Execute"));
    const TStrings fields = FieldsOf(*window);
    QCOMPARE(fields[0], std::string("5"));
    QCOMPARE(fields[1], std::string("100"));
    // Neither the typed text nor "NA" may remain, so all four result fields were written with
    // values before the error ended the run.
    for (std::size_t i = 2; i < fields.size(); ++i) QVERIFY(fields[i] != kTyped && fields[i] != "NA");
    // The lines written before the error stay in the result file; the successful run in the table
    // above leaves 23.
    QCOMPARE(ResultLines().size(), std::size_t{17});

    QTest::mouseClick(window->Button4->Widget(), Qt::LeftButton);
    QCOMPARE(window->Memo1->Lines().Count(), 0);
    window->Edit1->SetText(folder.WriteBitmap("in.bmp", VerticalStripes()));
    PressExecute(*window);
    // Clear also removed the initial "Memo1", so the log now begins with the run's own first line.
    QCOMPARE(LinesOf(*window->Memo1), (TStrings{"I am working...", "", "Success!!"}));
    QCOMPARE(answer.shown.size(), std::size_t{1});
  }

  void clearEmptiesTheWholeLog() {
    TScratchDirectory folder;
    auto window = OpenMainWindow();
    window->AddLogLine("one");
    QTest::mouseClick(window->Button4->Widget(), Qt::LeftButton);
    QCOMPARE(window->Memo1->Lines().Count(), 0);
    QCOMPARE(window->Memo1->Text(), std::string());
    // A second click covers clearing a log that is already empty.
    QTest::mouseClick(window->Button4->Widget(), Qt::LeftButton);
    QCOMPARE(window->Memo1->Lines().Count(), 0);
    window->Edit1->SetText("");
    PressExecute(*window);
    // The first line after clearing must land on the first line of the log, with no blank one left
    // above it.
    QCOMPARE(LinesOf(*window->Memo1), (TStrings{"I am working...", "", "I can not open an input file."}));
  }

  void logLinesStayOnLinesOfTheirOwn() {
    auto window = OpenMainWindow();
    window->Memo1->Lines().Clear();
    window->AddLogLine("");
    // An empty text still counts as a line: logged into an empty memo it gives one blank line, not
    // none.
    QCOMPARE(LinesOf(*window->Memo1), TStrings{""});
    window->AddLogLine("");
    window->AddLogLine("last");
    QCOMPARE(LinesOf(*window->Memo1), (TStrings{"", "", "last"}));
    // A line the user typed without a line end still gets one before the next.
    auto* memo = qobject_cast<QPlainTextEdit*>(window->Memo1->Widget());
    // The end of the text is on the line "last", so the typed characters join it and make
    // "lasttyped".
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, "typed");
    window->AddLogLine("after");
    QCOMPARE(LinesOf(*window->Memo1), (TStrings{"", "", "lasttyped", "after"}));
  }

  void keepsTheNewestLineInView() {
    auto window = OpenMainWindow();
    auto* memo = qobject_cast<QPlainTextEdit*>(window->Memo1->Widget());
    for (int i = 0; i < 60; ++i) window->AddLogLine("line " + std::to_string(i));
    QScrollBar* bar = memo->verticalScrollBar();
    // Without this check the next one could pass for nothing: if all 60 lines fitted the view,
    // value and maximum would both be 0.
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    // The cursor must be in view as well as the scroll bar at its end; both rectangles are in
    // viewport coordinates.
    QVERIFY(memo->viewport()->rect().contains(memo->cursorRect()));
    QCOMPARE(memo->textCursor().block().text(), QString("line 59"));
  }
};

MOTTLEX_UI_TEST_MAIN(WindowRunTest)
#include "WindowRunTest.moc"
