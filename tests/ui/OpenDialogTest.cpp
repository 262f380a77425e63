// Select and the open-file dialog, answered through the dialog seam, and
// files dropped onto the window.
#include <QDialogButtonBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QUrl>

#include <filesystem>
#include <functional>

#include "Fixtures.h"
#include "TestFiles.h"
#include "UiTest.h"

using namespace mottlex;
using namespace mottlex::testing;

namespace {

// How the dialog looked when it opened.
struct TOpenedDialog {
  QString folder;
  QString fileNameBox;
  QStringList nameFilters;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  bool sizeGrip = false;
};

// Plays the user in the next dialogs: records how each opened, types `name`
// into its file-name box, then confirms or cancels.
class TDialogUser {
 public:
  TDialogUser(QString name, bool confirm) {
    SetModalAnswer([this, name, confirm](QDialog& dialog) {
      auto& files = dynamic_cast<QFileDialog&>(dialog);
      auto* box = files.findChild<QLineEdit*>("fileNameEdit");
      opened.push_back({files.directory().absolutePath(), box ? box->text() : QString(),
                        files.nameFilters(), files.fileMode(), files.isSizeGripEnabled()});
      files.selectFile(name);
      confirm ? dialog.accept() : dialog.reject();
    });
  }
  ~TDialogUser() { SetModalAnswer(nullptr); }

  std::vector<TOpenedDialog> opened;
};

// What the user types into the file-name box, and the press of Open.
void TypeAndPressOpen(QFileDialog& dialog, const QString& text) {
  auto* box = dialog.findChild<QLineEdit*>("fileNameEdit");
  // Typing goes to the focused box of the active window, as with a keyboard.
  dialog.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  box->setFocus();
  box->clear();
  QTest::keyClicks(box, text);
  dialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open)->click();
}

// Whether the dialog lists `name`: the listing fills in the background, and
// what the user types matches only names already listed.
bool Lists(QFileDialog& dialog, const QString& name) {
  auto* view = dialog.findChild<QListView*>("listView");
  for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
    if (view->model()->index(row, 0, view->rootIndex()).data().toString() == name) return true;
  }
  return false;
}

void PressSelect(TForm1& window) { QTest::mouseClick(window.Button1->Widget(), Qt::LeftButton); }

QString Canonical(const std::string& path) {
  return QString::fromStdString(std::filesystem::weakly_canonical(path).string());
}

}  // namespace

class OpenDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void selectOpensInTheWorkingFolderOnTheWildcard() {
    TScratchDirectory folder;
    TDialogUser user("", false);
    auto window = OpenMainWindow();
    PressSelect(*window);
    QCOMPARE(user.opened.size(), std::size_t{1});
    const TOpenedDialog& dialog = user.opened.front();
    QCOMPARE(Canonical(dialog.folder.toStdString()), Canonical(folder.Path()));
    QCOMPARE(dialog.fileNameBox, QString("*.bmp"));
    QCOMPARE(dialog.nameFilters,
             (QStringList{"*.bmp", "Supported images (*.bmp *.png *.tif *.tiff *.pgm *.ppm *.pbm *.pnm)",
                          "All files (*)"}));
    QCOMPARE(dialog.mode, QFileDialog::AnyFile);
    QVERIFY(dialog.sizeGrip);
  }

  // A confirmed choice goes into the path field as a full path, the next
  // Select opens on it, and the working folder follows the choice.
  void confirmedChoiceFillsThePathAndIsRemembered() {
    TScratchDirectory folder;
    std::filesystem::create_directory("scans");
    folder.WriteBitmap("scans/pick.bmp", VerticalStripes());
    const std::string chosen = folder.Path() + "/scans/pick.bmp";
    auto window = OpenMainWindow();
    {
      TDialogUser user(QString::fromStdString(chosen), true);
      PressSelect(*window);
    }
    QCOMPARE(Canonical(window->Edit1->Text()), Canonical(chosen));
    QCOMPARE(window->OpenDialog1->FileName, window->Edit1->Text());
    QCOMPARE(Canonical(std::filesystem::current_path().string()), Canonical(folder.Path() + "/scans"));

    TDialogUser again("", false);
    PressSelect(*window);
    QCOMPARE(Canonical(again.opened.front().folder.toStdString()), Canonical(folder.Path() + "/scans"));
    QCOMPARE(again.opened.front().fileNameBox, QString("pick.bmp"));

    // Execute measures the chosen file and writes the result beside it.
    PressExecute(*window);
    QCOMPARE(window->Memo1->Lines().Strings(window->Memo1->Lines().Count() - 1), std::string("Success!!"));
    QVERIFY(std::filesystem::is_regular_file(folder.Path() + "/scans/resultSD.csv"));
  }

  // Open on a wildcard lists the folder with it; the dialog stays for the
  // user to pick a file.
  void openOnAWildcardFiltersTheListing_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("the initial wildcard") << "";
    QTest::newRow("a typed wildcard") << "*.tif";
  }
  void openOnAWildcardFiltersTheListing() {
    QFETCH(QString, typed);
    TScratchDirectory folder;
    folder.WriteBitmap("pick.bmp", VerticalStripes());
    auto window = OpenMainWindow();
    const QString wildcard = typed.isEmpty() ? "*.bmp" : typed;
    bool stayedOpen = false;
    QString activeFilter;
    QStringList listedWith;
    SetModalAnswer([&](QDialog& dialog) {
      auto& files = dynamic_cast<QFileDialog&>(dialog);
      QVERIFY(QTest::qWaitFor([&files] { return Lists(files, "pick.bmp"); }));
      if (typed.isEmpty()) {
        files.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open)->click();
      } else {
        TypeAndPressOpen(files, typed);
      }
      stayedOpen = files.isVisible() && files.result() != QDialog::Accepted;
      activeFilter = files.selectedNameFilter();
      listedWith = files.findChild<QFileSystemModel*>()->nameFilters();
      TypeAndPressOpen(files, "pick.bmp");
    });
    PressSelect(*window);
    SetModalAnswer(nullptr);
    QVERIFY(stayedOpen);
    QCOMPARE(activeFilter, wildcard);
    QCOMPARE(listedWith, QStringList{wildcard});
    QCOMPARE(Canonical(window->Edit1->Text()), Canonical(folder.Path() + "/pick.bmp"));
  }

  void typedNameOfAMissingFileIsAccepted() {
    TScratchDirectory folder;
    auto window = OpenMainWindow();
    {
      TDialogUser user("missing.bmp", true);
      PressSelect(*window);
    }
    QCOMPARE(Canonical(window->Edit1->Text()), Canonical(folder.Path() + "/missing.bmp"));
    PressExecute(*window);
    QCOMPARE(LinesOf(*window->Memo1),
             (std::vector<std::string>{"Memo1", "I am working...", "", "I can not open an input file."}));
  }

  void cancelChangesNothing() {
    TScratchDirectory folder;
    folder.WriteBitmap("pick.bmp", VerticalStripes());
    auto window = OpenMainWindow();
    window->Edit1->SetText("typed by hand");
    TDialogUser user("pick.bmp", false);
    PressSelect(*window);
    QCOMPARE(user.opened.size(), std::size_t{1});
    QCOMPARE(window->Edit1->Text(), std::string("typed by hand"));
    QCOMPARE(window->OpenDialog1->FileName, std::string("*.bmp"));
  }

  // A file dropped anywhere on the window, the fields included, lands in the
  // path field and nowhere else.
  void droppedFileFillsThePathField_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("path field") << "Edit1";
    QTest::newRow("result field") << "Edit2";
    QTest::newRow("label") << "Label4";
    QTest::newRow("log") << "Memo1";
    QTest::newRow("window") << "Form1";
  }
  void droppedFileFillsThePathField() {
    QFETCH(QString, target);
    TScratchDirectory folder;
    const std::string path = folder.WriteBitmap("dropped.bmp", VerticalStripes());
    auto window = OpenMainWindow();
    QWidget* widget = window->Widget();
    if (auto* control = dynamic_cast<TControl*>(window->FindComponent(target.toStdString()))) {
      widget = control->Widget();
      if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) widget = memo->viewport();
    }
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.Path() + "/dropped.bmp"))});
    DropOnto(*widget, data);
    QCOMPARE(Canonical(window->Edit1->Text()), Canonical(path));
    QCOMPARE(window->Edit2->Text(), std::string("NA"));
    QCOMPARE(LinesOf(*window->Memo1), std::vector<std::string>{"Memo1"});
    QCOMPARE(window->OpenDialog1->FileName, std::string("*.bmp"));
  }
};

MOTTLEX_UI_TEST_MAIN(OpenDialogTest)
#include "OpenDialogTest.moc"
