// The tool writes no file but its results: the file dialog, whose state Qt
// keeps in the user's configuration folder, leaves nothing there. Its own
// program, since the home folder must be set before the window system starts.
#include <QFileDialog>

#include <cstdlib>
#include <filesystem>

#include "Fixtures.h"
#include "TempFolder.h"
#include "TestFiles.h"
#include "UiTest.h"

using namespace mottlex;
using namespace mottlex::testing;

namespace {

// Every entry under `folder`, hidden ones included.
QStringList EntriesUnder(const std::filesystem::path& folder) {
  QStringList entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    entries << QString::fromStdString(entry.path().string());
  }
  return entries;
}

void PressSelect(TForm1& window) { QTest::mouseClick(window.Button1->Widget(), Qt::LeftButton); }

}  // namespace

class NoFileBehindTest : public QObject {
  Q_OBJECT

 private slots:
  // A confirmed choice and a cancelled one: the dialog has a folder, a
  // history and a view to remember, and Qt saves them when it closes.
  void fileDialogLeavesTheHomeFolderEmpty() {
    TScratchDirectory folder;
    folder.WriteBitmap("pick.bmp", VerticalStripes());
    {
      auto window = OpenMainWindow();
      SetModalAnswer([](QDialog& dialog) {
        dynamic_cast<QFileDialog&>(dialog).selectFile("pick.bmp");
        dialog.accept();
      });
      PressSelect(*window);
      SetModalAnswer([](QDialog& dialog) { dialog.reject(); });
      PressSelect(*window);
      SetModalAnswer(nullptr);
      QVERIFY(QString::fromStdString(window->Edit1->Text()).endsWith("/pick.bmp"));
    }
    QCOMPARE(EntriesUnder(std::getenv("HOME")), QStringList{});
  }
};

// An empty home folder of its own, in place before the window system starts.
int main(int argc, char** argv) {
  const TTempFolder home;
  ::setenv("HOME", home.Path().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  ::unsetenv("XDG_CACHE_HOME");
  ::unsetenv("XDG_DATA_HOME");
  Application->Initialize();
  NoFileBehindTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "NoFileBehindTest.moc"
