// The standard error report: its text and title rules, its box, and errors
// escaping a click handler at the dispatch.
#include <QCoreApplication>

#include <stdexcept>

#include "ErrorReport.h"
#include "Form.h"
#include "UiTest.h"

using namespace mottlex;
using namespace mottlex::testing;

namespace {

TFormDescription OneButtonForm() {
  TFormDescription form;
  form.name = "ProbeForm";
  form.clientWidth = 100;
  form.clientHeight = 40;
  TControlDescription button;
  button.kind = TControlKind::Button;
  button.name = "Button1";
  button.width = 80;
  button.height = 25;
  button.text = "Go";
  button.tabOrder = 0;
  // A handler's name, not a function: TProbeForm binds the real handler under the same name.
  button.onClick = "Button1Click";
  form.components.push_back(button);
  return form;
}

const TFormDescription kOneButtonForm = OneButtonForm();

// A form whose only button runs whatever handler the test gives it.
class TProbeForm : public TForm {
 public:
  // Both names must match the ones OneButtonForm sets.
  explicit TProbeForm(TNotifyEvent handler) : TForm(nullptr, kOneButtonForm) {
    BindEvent("Button1Click", handler);
    button = Component<TButton>("Button1");
  }
  TButton* button;
};

}  // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus "_data"; the columns
// are fetched by name and type.
class ErrorReportTest : public QObject {
  Q_OBJECT

 private slots:
  // The rule compares the last character's code with that of "." (U+002E). Letters and digits lie
  // above it and gain a stop; space, "!", "," and "-" lie below it and gain none, nor does "."
  // itself. The slash (U+002F) and the minus (U+002D) pin both sides of the limit.
  void appendsAFullStopAfterCharactersAboveIt_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << "" << "";
    QTest::newRow("letter") << "Invalid floating point operation" << "Invalid floating point operation.";
    QTest::newRow("digit") << "at least 11" << "at least 11.";
    QTest::newRow("slash, just above the stop") << "a/" << "a/.";
    QTest::newRow("full stop") << "done." << "done.";
    QTest::newRow("minus, just below the stop") << "a-" << "a-";
    QTest::newRow("space") << "trailing " << "trailing ";
    QTest::newRow("exclamation") << "Success!!" << "Success!!";
    QTest::newRow("comma") << "a," << "a,";
    QTest::newRow("Japanese") << "小さすぎます" << "小さすぎます.";
    // The Japanese full stop is U+3002, far above ".", so a second stop follows it.
    QTest::newRow("Japanese full stop") << "小さすぎます。" << "小さすぎます。.";
  }
  void appendsAFullStopAfterCharactersAboveIt() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(QString::fromStdString(ErrorReportText(message.toStdString())), shown);
  }

  // The folder goes first, then everything from the first dot on, and then all letters but the
  // first are lowered. "/opt/MOTTLEX.BIN" becomes "MOTTLEX" and then "Mottlex". The first letter
  // is kept as it is, not raised: "eXAMPLE" gives "example".
  void titleIsTheProgramNameWithTheRestInLowerCase_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("the program") << "/work/build/mottlex" << "mottlex";
    QTest::newRow("upper case, extension") << "/opt/MOTTLEX.BIN" << "Mottlex";
    QTest::newRow("cut at the first dot") << "/x/my.tool.exe" << "my";
    // Fails if the cut comes before the folder is dropped, since the first dot of the path is in
    // "a.b".
    QTest::newRow("dot in a folder only") << "/a.b/Noise" << "Noise";
    QTest::newRow("no folder") << "tool" << "tool";
    QTest::newRow("mixed case") << "/x/eXAMPLE" << "example";
    QTest::newRow("non-Latin") << "/x/ÉCRAN.bin" << "Écran";
    QTest::newRow("dot first") << "/x/.hidden" << "";
  }
  void titleIsTheProgramNameWithTheRestInLowerCase() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(QString::fromStdString(TitleFromProgramFile(path.toStdString())), title);
  }

  void boxShowsMessageUnderTheApplicationTitle() {
    TErrorBoxAnswer answer;
    // The error is handed over directly, without a throw, so this case checks the box apart from
    // the dispatch.
    Application->ShowException(EInvalidOp("Image too small"));
    QCOMPARE(answer.shown.size(), std::size_t{1});
    const TShownBox& box = answer.shown.front();
    QCOMPARE(box.text, QString("Image too small."));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttonCount, 1);
    QVERIFY(box.okIsTheButton);
    const QString program = QCoreApplication::applicationFilePath();
    QCOMPARE(box.title.toStdString(), TitleFromProgramFile(program.toStdString()));
    // The line above would pass even if the title rule were wrong in both places; this fixed name
    // would not. It ties the case to the test program's file name.
    QCOMPARE(box.title, QString("ui_errorreport_tests"));
  }

  // An error escaping a click handler is reported once by the dispatch; an
  // error of another kind shows an empty box; the next click runs again.
  void dispatchReportsEscapingErrorsAndGoesOn() {
    TErrorBoxAnswer answer;
    int clicks = 0;
    TProbeForm form([&clicks](TObject*) {
      // Counted before the throw, so clicks that fail are included.
      ++clicks;
      if (clicks == 1) throw EInvalidOp("Invalid floating point operation");
      if (clicks == 2) throw std::runtime_error("not one of ours");
    });
    form.Show();
    for (int i = 0; i < 3; ++i) QTest::mouseClick(form.button->Widget(), Qt::LeftButton);
    QCOMPARE(clicks, 3);
    // Three clicks but two boxes: the third handler call returns normally. The second box stays
    // empty although its error carries a text.
    QCOMPARE(answer.shown.size(), std::size_t{2});
    QCOMPARE(answer.shown[0].text, QString("Invalid floating point operation."));
    QCOMPARE(answer.shown[1].text, QString());
    QCOMPARE(answer.shown[1].icon, QMessageBox::Critical);
  }
};

MOTTLEX_UI_TEST_MAIN(ErrorReportTest)
#include "ErrorReportTest.moc"
