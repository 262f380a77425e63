// Result fields use the user's decimal separator; this program runs under a
// locale whose separator is a comma.
#include "Fixtures.h"
#include "TestFiles.h"
#include "UiTest.h"

using namespace mottlex;
using namespace mottlex::testing;

class DecimalSeparatorTest : public QObject {
  Q_OBJECT

 private slots:
  void resultFieldsShowTheUsersSeparator() {
    TScratchDirectory folder;
    auto window = OpenMainWindow();
    window->Edit1->SetText(folder.WriteBitmap("in.bmp", VerticalStripes()));
    PressExecute(*window);
    QCOMPARE(window->Edit2->Text(), std::string("1,4088"));
    QCOMPARE(window->Edit6->Text(), std::string("0"));
    // The window system sets the process locale from the user's; the result
    // file keeps "." all the same.
    const std::vector<std::string> lines = ResultLines();
    QCOMPARE(lines.size(), std::size_t{23});
    QVERIFY2(lines[0].find(",1.000,") != std::string::npos, lines[0].c_str());
  }
};

MOTTLEX_UI_TEST_MAIN(DecimalSeparatorTest)
#include "DecimalSeparatorTest.moc"
