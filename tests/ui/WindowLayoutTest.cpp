// The main window as start-up makes it: texts, geometry, fonts, colours, tab
// order, its fixed size, and keys that must start nothing.
#include <QAbstractScrollArea>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>

#include "TestFiles.h"
#include "UiTest.h"

using namespace mottlex;
using namespace mottlex::testing;

namespace {

// Looks a control up by component name and returns its Qt widget. The result is null when the
// component found is not a TControl, so callers must check it before use. The layout tests pass
// their data row's tag as the name.
QWidget* WidgetNamed(TForm1& window, const char* name) {
  auto* control = dynamic_cast<TControl*>(window.FindComponent(name));
  return control == nullptr ? nullptr : control->Widget();
}

// Sample text for the font test, which uses only its characters: kanji, hiragana, katakana,
// full-width punctuation and ASCII digits. QString decodes it as UTF-8, so the source must keep
// that encoding.
const char* const kWidthMessage = "横のサイズが大きすぎます。2000 ピクセル以下のみサポートしています。";

}  // namespace

// Qt Test runs each private slot as a test, and a slot with a matching _data slot once per row.
// Each test opens a window of its own, so a caption, size or focus changed in one does not reach
// the next.
class WindowLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void startsWithTheDesignedTexts() {
    auto window = OpenMainWindow();
    QCOMPARE(window->Caption(), std::string("Mottlex ver4.00"));
    QCOMPARE(window->Edit1->Text(), std::string("xxx.bmp"));
    QCOMPARE(window->Label1->Caption(), std::string("Imput File( bmp )"));
    QCOMPARE(window->Button1->Caption(), std::string("<==Select"));
    QCOMPARE(window->Button2->Caption(), std::string("Execute"));
    QCOMPARE(window->Button4->Caption(), std::string("Clear"));
    QCOMPARE(window->Button5->Caption(), std::string("Profile"));
    QCOMPARE(window->Label8->Caption(), std::string("Image Size"));
    QCOMPARE(window->Label6->Caption(), std::string("X"));
    QCOMPARE(window->Label7->Caption(), std::string("Y"));
    for (TEdit* size : {window->Edit7, window->Edit8}) QCOMPARE(size->Text(), std::string("pixels"));
    for (TEdit* result : {window->Edit2, window->Edit6, window->Edit10, window->Edit12}) {
      QCOMPARE(result->Text(), std::string("NA"));
    }
    QCOMPARE(window->Label4->Caption(), std::string("Stdev - Hori."));
    QCOMPARE(window->Label2->Caption(), std::string("Stdev - Hori2"));
    QCOMPARE(window->Label5->Caption(), std::string("Stdev - Vert."));
    QCOMPARE(window->Label9->Caption(), std::string("Stdev - Vert2"));
    // This single line is the log's untouched state; enterAndEscStartNothing compares against it
    // again to show that nothing was logged.
    QCOMPARE(LinesOf(*window->Memo1), std::vector<std::string>{"Memo1"});
    QCOMPARE(window->OpenDialog1->FileName, std::string("*.bmp"));
    QCOMPARE(window->OpenDialog1->InitialDir, std::string("."));
    QCOMPARE(window->OpenDialog1->Options, TOpenOptions{ofHideReadOnly | ofEnableSizing});
  }

  // Row names double as component names, so a row must be renamed together with its control.
  // Bounds are x, y, width, height: Edit7 covers x 96 to 152 and Edit8 starts at 176, which leaves
  // room for Label7 at 160 to 168.
  void placesEveryFieldAndButtonAsDesigned_data() {
    QTest::addColumn<QRect>("bounds");
    QTest::newRow("Edit1") << QRect(96, 0, 169, 20);
    QTest::newRow("Button1") << QRect(272, 0, 65, 25);
    QTest::newRow("Edit7") << QRect(96, 24, 57, 20);
    QTest::newRow("Edit8") << QRect(176, 24, 57, 20);
    QTest::newRow("Button2") << QRect(240, 32, 97, 49);
    QTest::newRow("Edit2") << QRect(96, 57, 92, 20);
    QTest::newRow("Edit10") << QRect(96, 79, 92, 20);
    QTest::newRow("Button4") << QRect(240, 88, 97, 25);
    QTest::newRow("Button5") << QRect(240, 122, 97, 25);
    QTest::newRow("Edit6") << QRect(96, 113, 92, 20);
    QTest::newRow("Edit12") << QRect(96, 135, 92, 20);
    QTest::newRow("Memo1") << QRect(0, 160, 337, 145);
  }
  void placesEveryFieldAndButtonAsDesigned() {
    QFETCH(QRect, bounds);
    auto window = OpenMainWindow();
    QWidget* widget = WidgetNamed(*window, QTest::currentDataTag());
    QVERIFY(widget != nullptr);
    // geometry() is relative to the parent widget, so the place where the window opens has no
    // effect here.
    QCOMPARE(widget->geometry(), bounds);
  }

  // Labels size themselves to their captions: the corner is fixed, and the
  // caption must fit without running into any field or button.
  void placesEveryLabelWithItsCaptionInFull_data() {
    // Only the corner and the width of this rectangle are checked, the width as an upper limit.
    // Label1 may reach from x 3 up to 91, short of Edit1 at 96.
    QTest::addColumn<QRect>("designed");
    QTest::addColumn<int>("pixelSize");
    QTest::newRow("Label1") << QRect(3, 2, 88, 12) << 12;
    QTest::newRow("Label8") << QRect(3, 26, 60, 13) << 13;
    QTest::newRow("Label6") << QRect(80, 24, 10, 16) << 16;
    QTest::newRow("Label7") << QRect(160, 24, 9, 16) << 16;
    QTest::newRow("Label4") << QRect(18, 61, 66, 12) << 12;
    QTest::newRow("Label2") << QRect(18, 83, 70, 12) << 12;
    QTest::newRow("Label5") << QRect(18, 117, 67, 12) << 12;
    QTest::newRow("Label9") << QRect(18, 139, 71, 12) << 12;
  }
  void placesEveryLabelWithItsCaptionInFull() {
    QFETCH(QRect, designed);
    QFETCH(int, pixelSize);
    auto window = OpenMainWindow();
    // qobject_cast passes null through, so the one check below covers both a lookup that failed
    // and a widget that is not a QLabel.
    auto* label = qobject_cast<QLabel*>(WidgetNamed(*window, QTest::currentDataTag()));
    QVERIFY(label != nullptr);
    QCOMPARE(label->pos(), designed.topLeft());
    QCOMPARE(label->font().pixelSize(), pixelSize);
    QVERIFY(label->width() <= designed.width());
    QVERIFY(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->width());
    QVERIFY(label->height() >= QFontMetrics(label->font()).height());
    for (int i = 0; i < window->ComponentCount(); ++i) {
      auto* other = dynamic_cast<TControl*>(window->Components(i));
      // Skipping labels also skips the label under test, which would otherwise intersect itself.
      if (other == nullptr || dynamic_cast<TLabel*>(other) != nullptr) continue;
      QVERIFY2(!label->geometry().intersects(other->Widget()->geometry()), other->Name().c_str());
    }
  }

  // Button captions stay inside the button's frame in the window font.
  void buttonCaptionsFitTheirButtons() {
    auto window = OpenMainWindow();
    for (TButton* button : {window->Button1, window->Button2, window->Button4, window->Button5}) {
      QWidget* widget = button->Widget();
      const int captionWidth =
          QFontMetrics(widget->font()).horizontalAdvance(QString::fromStdString(button->Caption()));
      // Keeps 4 pixels of the width for the frame: Button1 is 65 wide, so its caption may take at
      // most 61.
      QVERIFY2(captionWidth <= widget->width() - 4, button->Name().c_str());
    }
    // The caption shown during a run has to fit Button2 as well, in at most 97 - 4 = 93 pixels.
    // The font is read after the call, so a font change made there would count.
    window->SetRunCaption("Working");
    QVERIFY(QFontMetrics(window->Button2->Widget()->font()).horizontalAdvance("Working") <=
            window->Button2->Width() - 4);
  }

  void showsJapaneseInTheWindowFont() {
    auto window = OpenMainWindow();
    const QFont font = window->Memo1->Widget()->font();
    // QFont::family() gives the family asked for, whether or not it is installed; the face really
    // used comes from QFontInfo, checked last.
    QCOMPARE(font.family(), QString("ＭＳ Ｐゴシック"));
    QCOMPARE(font.pixelSize(), 12);
    const QFontMetrics metrics(font);
    // Goes by whole code points, so a character stored as a surrogate pair would be tested as one.
    for (char32_t character : QString(kWidthMessage).toUcs4()) {
      QVERIFY2(metrics.inFontUcs4(character), qPrintable(QString::fromUcs4(&character, 1)));
    }
    // The stand-in face, where the designed one is missing, is a Japanese one.
    QVERIFY(QFontInfo(font).family().contains("Gothic") || QFontInfo(font).family().contains("ゴシック"));
  }

  // Reads the widgets' palettes, not painted pixels: Window is the form's background, Base a
  // field's background and Text its letters.
  void paintsTheDesignedColours() {
    auto window = OpenMainWindow();
    QCOMPARE(window->Widget()->palette().color(QPalette::Window), QColor(0xF0, 0xF0, 0xF0));
    for (TEdit* size : {window->Edit7, window->Edit8}) {
      QCOMPARE(size->Widget()->palette().color(QPalette::Base), QColor(0xE3, 0xE3, 0xE3));
    }
    QCOMPARE(window->Edit1->Widget()->palette().color(QPalette::Text), QColor(Qt::black));
  }

  void tabsThroughTheControlsInTheDesignedOrder() {
    auto window = OpenMainWindow();
    // Twelve stops, then Edit1 again: the repeated entry proves that the order closes into a ring
    // with no further stop in between.
    const std::vector<std::string> expected = {"Edit1", "Button1", "Button2", "Memo1",
                                               "Edit7", "Edit8",   "Button4", "Edit2",
                                               "Edit6", "Edit10",  "Edit12",  "Button5", "Edit1"};
    std::vector<std::string> visited;
    QWidget* widget = window->Edit1->Widget();
    do {
      // The focus chain also links widgets that Tab passes over, so these are filtered out by the
      // TabFocus bit, which StrongFocus contains too. The loop ends only if at least one widget in
      // the chain has that bit.
      if (widget->focusPolicy() & Qt::TabFocus) visited.push_back(widget->objectName().toStdString());
      widget = widget->nextInFocusChain();
    } while (visited.size() < expected.size());
    QCOMPARE(visited, expected);
    for (TLabel* label : {window->Label1, window->Label2, window->Label4, window->Label5,
                          window->Label6, window->Label7, window->Label8, window->Label9}) {
      QCOMPARE(label->Widget()->focusPolicy(), Qt::NoFocus);
    }
  }

  void keepsItsClientSizeAndOpensWhereDesigned() {
    auto window = OpenMainWindow();
    QWidget* client = window->Widget();
    // Memo1 ends exactly at these edges: 0 + 337 across and 160 + 145 = 305 down.
    QCOMPARE(client->size(), QSize(337, 305));
    QCOMPARE(client->minimumSize(), client->maximumSize());
    // With equal minimum and maximum sizes, Qt clamps the request and the size stays as it was.
    client->resize(500, 400);
    QCOMPARE(client->size(), QSize(337, 305));
    QCOMPARE(QPoint(window->Left(), window->Top()), QPoint(190, 140));
    QVERIFY(client->windowFlags() & Qt::WindowMinimizeButtonHint);
  }

  void logHasNoScrollBarsAndWraps() {
    auto window = OpenMainWindow();
    auto* memo = qobject_cast<QPlainTextEdit*>(window->Memo1->Widget());
    QVERIFY(memo != nullptr);
    QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // Without scroll bars, wrapping at the widget's width is what keeps long log lines readable.
    QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QVERIFY(!memo->isReadOnly());
  }

  // No default or cancel button: Enter and Esc in any single-line control
  // start nothing (a run would log at least "I am working...", Select would
  // open a dialog).
  void enterAndEscStartNothing() {
    TScratchDirectory folder;
    // Installed before any key is sent, so a dialog that did open would be answered and counted
    // instead of waiting for a user.
    TErrorBoxAnswer dialogs;
    auto window = OpenMainWindow();
    // Memo1 is left out because it is editable: Enter there adds a line.
    for (TControl* control : std::initializer_list<TControl*>{
             window->Edit1, window->Button1, window->Button2, window->Button4, window->Button5,
             window->Edit7, window->Edit2}) {
      control->Widget()->setFocus();
      QTest::keyClick(control->Widget(), Qt::Key_Return);
      // Qt tells the main Return key from the keypad's Enter, so both are sent.
      QTest::keyClick(control->Widget(), Qt::Key_Enter);
      QTest::keyClick(control->Widget(), Qt::Key_Escape);
    }
    QCOMPARE(LinesOf(*window->Memo1), std::vector<std::string>{"Memo1"});
    QCOMPARE(dialogs.otherDialogs, 0);
    QCOMPARE(dialogs.shown.size(), std::size_t{0});
    // Pressing Button5 opens the profile window, so a null pointer shows that no key did so.
    QVERIFY(window->ProfileForm == nullptr);
  }
};

// Expands to main(), which sets the test screens before Initialize, since Qt reads the platform
// variable when its application object is built. The moc include after it is needed because the
// Q_OBJECT class is defined in a source file.
MOTTLEX_UI_TEST_MAIN(WindowLayoutTest)
#include "WindowLayoutTest.moc"
