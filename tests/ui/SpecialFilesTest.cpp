// The file dialogs and special files: listing a folder never opens or reads
// what it lists, and a named pipe, a socket or a device typed (or reached
// through a link) is refused with a message in place of being chosen. The
// entries are made in the test's own folder; should anything open one of
// its pipes, a watchdog frees the window's thread and the test fails.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "Fixtures.h"
#include "TestFiles.h"
#include "UiTest.h"
#include "Unit2.h"

using namespace mottlex;
using namespace mottlex::testing;

namespace {

using TStrings = std::vector<std::string>;

void Press(TButton* button) { QTest::mouseClick(button->Widget(), Qt::LeftButton); }

// A folder of entries that are no regular files, and one regular file whose
// name tells nothing of its contents (Qt's own dialog reads such a file to
// guess its type).
struct TSpecialFolder {
  explicit TSpecialFolder(const std::string& path) : path(path) {
    std::filesystem::create_directory(path);
    QVERIFY(::mkfifo((path + "/pipe").c_str(), 0644) == 0);
    QVERIFY(::mkfifo((path + "/pipe.png").c_str(), 0644) == 0);
    std::filesystem::create_symlink(path + "/pipe", path + "/link.png");
    socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = path + "/socket.png";
    QVERIFY(socketPath.size() < sizeof(address.sun_path));
    socketPath.copy(address.sun_path, socketPath.size());
    QVERIFY(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0);
    // A character device as /dev/null is, made here: only root may.
    hasDevice = ::mknod((path + "/device.png").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    QVERIFY(hasDevice || ::geteuid() != 0);
    std::ofstream(path + "/notes") << "no image, and no ending that says so\n";
  }
  ~TSpecialFolder() {
    if (socket >= 0) ::close(socket);
  }

  // The names to type, and what each one is. Each has an ending, so that
  // the save dialog takes it as it is.
  std::vector<std::pair<std::string, std::string>> Specials() const {
    std::vector<std::pair<std::string, std::string>> specials = {
        {"pipe.png", "a named pipe"}, {"link.png", "a named pipe"}, {"socket.png", "a socket"}};
    if (hasDevice) specials.emplace_back("device.png", "a device");
    return specials;
  }

  std::string path;
  int socket = -1;
  bool hasDevice = false;
};

// Whatever opens or reads a file in the folder, from now on.
class TFileAccessWatch {
 public:
  explicit TFileAccessWatch(const std::string& folder) : descriptor_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    QVERIFY(descriptor_ >= 0);
    QVERIFY(::inotify_add_watch(descriptor_, folder.c_str(), IN_OPEN | IN_ACCESS) >= 0);
  }
  ~TFileAccessWatch() { ::close(descriptor_); }

  // The names of the files opened or read (the folder's own listing aside).
  TStrings Touched() {
    TStrings names;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = ::read(descriptor_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (!(event->mask & IN_ISDIR) && event->len > 0) names.emplace_back(event->name);
        at += sizeof(inotify_event) + event->len;
      }
    }
    return names;
  }

 private:
  int descriptor_;
};

// Should the window's thread block on one of the pipes, opens it at both
// ends after a minute (freeing a reader and a writer alike) and drains it,
// so that the test fails instead of hanging.
class TPipeWatchdog {
 public:
  explicit TPipeWatchdog(TStrings pipes)
      : thread_([this, pipes = std::move(pipes)] {
          std::unique_lock<std::mutex> lock(mutex_);
          if (stop_.wait_for(lock, std::chrono::minutes(1), [this] { return stopped_; })) return;
          fired_ = true;
          std::vector<pollfd> ends;
          for (const std::string& pipe : pipes) ends.push_back({::open(pipe.c_str(), O_RDWR | O_NONBLOCK), POLLIN, 0});
          while (!stopped_) {
            lock.unlock();
            ::poll(ends.data(), ends.size(), 100);
            char sink[4096];
            for (const pollfd& end : ends) {
              while (end.fd >= 0 && ::read(end.fd, sink, sizeof sink) > 0) {}
            }
            lock.lock();
          }
          for (const pollfd& end : ends) ::close(end.fd);
        }) {}
  ~TPipeWatchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    stop_.notify_all();
    thread_.join();
  }
  bool Fired() const { return fired_; }

 private:
  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopped_ = false;
  std::atomic<bool> fired_ = false;
  std::thread thread_;
};

// What Open or Save does not offer: it stays grayed for the name typed.
const char* const kNotOffered = "not offered";

// Types `name` into the file-name box and presses Open or Save; a grayed
// button is kept in `refusals`. A box Qt's dialog shows by itself (the
// question whether to replace a file) is answered No and kept in
// `unexpected`; the dialog's own refusals come through the dialog seam.
void TypeAndConfirm(QFileDialog& dialog, const QString& name, TStrings& refusals, TStrings& unexpected) {
  auto* box = dialog.findChild<QLineEdit*>("fileNameEdit");
  dialog.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  box->setFocus();
  box->clear();
  QTest::keyClicks(box, name);
  QTimer::singleShot(0, &dialog, [&unexpected] {
    auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (question == nullptr || question->standardButtons() == QMessageBox::Ok) return;
    unexpected.push_back(question->text().toStdString());
    question->reject();
  });
  auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
  for (QAbstractButton* button : buttons->buttons()) {
    if (buttons->buttonRole(button) != QDialogButtonBox::AcceptRole) continue;
    if (!button->isEnabled()) refusals.push_back(kNotOffered);
    button->click();
  }
}

// Plays the user: in the file dialog, opens the folder, waits until the
// listing has taken in every entry, then types each special name and
// confirms; every refusal is kept and closed with OK; last, cancels.
class TSpecialNamesUser {
 public:
  TSpecialNamesUser(const TSpecialFolder& folder) {
    SetModalAnswer([this, &folder](QDialog& dialog) {
      if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
        refusals.push_back(box->text().toStdString());
        return box->button(QMessageBox::Ok)->click();
      }
      auto& files = dynamic_cast<QFileDialog&>(dialog);
      auto* listing = files.findChild<QFileSystemModel*>();
      const QString wanted = QFileInfo(QString::fromStdString(folder.path)).canonicalFilePath();
      QObject::connect(listing, &QFileSystemModel::directoryLoaded, &files, [this, wanted](const QString& path) {
        listed = listed || QFileInfo(path).canonicalFilePath() == wanted;
      });
      files.setDirectory(QString::fromStdString(folder.path));
      // Names are typed only where they name the test's own entries.
      if (QTest::qWaitFor([this] { return listed; }) &&
          QFileInfo(files.directory().absolutePath()).canonicalFilePath() == wanted) {
        for (const auto& [name, kind] : folder.Specials()) {
          TypeAndConfirm(files, QString::fromStdString(name), refusals, unexpected);
          stayedOpen = stayedOpen && files.isVisible();
          if (!stayedOpen) break;
        }
      }
      dialog.reject();
    });
  }
  ~TSpecialNamesUser() { SetModalAnswer(nullptr); }

  TStrings refusals;
  TStrings unexpected;
  bool listed = false;
  bool stayedOpen = true;
};

// The dialog says why it refuses each special name, or (`saysWhy` false: a
// dialog that takes only files it lists) leaves Open grayed for it.
TStrings ExpectedRefusals(const TSpecialFolder& folder, bool saysWhy) {
  TStrings expected;
  for (const auto& [name, kind] : folder.Specials()) {
    expected.push_back(saysWhy ? "\"" + folder.path + "/" + name + "\" is " + kind +
                                     ", not a regular file: choose another."
                               : kNotOffered);
  }
  return expected;
}

}  // namespace

class SpecialFilesTest : public QObject {
  Q_OBJECT

 private slots:
  void dialogsNeverReadSpecialFiles_data() {
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("saysWhy");
    QTest::newRow("Select") << "Select" << true;
    QTest::newRow("Save plot") << "Save plot" << true;
    QTest::newRow("Repeat scans") << "Repeat scans" << false;
  }
  void dialogsNeverReadSpecialFiles() {
    QFETCH(QString, dialog);
    QFETCH(bool, saysWhy);
    TScratchDirectory scratch;
    auto window = OpenMainWindow();
    window->MoveTo(1366 + 20, 20);
    window->Edit1->SetText(scratch.WriteBitmap("in.bmp", VerticalStripes()));
    Press(window->Button5);
    PressExecute(*window);
    TForm2& profile = *window->ProfileForm;

    const TSpecialFolder folder(scratch.Path() + "/specials");
    TFileAccessWatch watch(folder.path);
    const TPipeWatchdog watchdog({folder.path + "/pipe", folder.path + "/pipe.png"});
    {
      TSpecialNamesUser user(folder);
      if (dialog == "Select") Press(window->Button1);
      if (dialog == "Save plot") Press(profile.SavePlotButton);
      if (dialog == "Repeat scans") Press(profile.RepeatScansButton);
      QVERIFY(user.listed);
      QVERIFY(user.stayedOpen);
      QCOMPARE(user.refusals, ExpectedRefusals(folder, saysWhy));
      QCOMPARE(user.unexpected, TStrings{});
    }
    QVERIFY2(!watchdog.Fired(), "the window's thread blocked on a pipe");
    QCOMPARE(watch.Touched(), TStrings{});
    // Nothing was chosen: the path field, the plot and the single scan stay.
    QCOMPARE(window->Edit1->Text(), std::string("in.bmp"));
    QVERIFY(std::filesystem::is_fifo(folder.path + "/pipe.png"));
    QVERIFY(!profile.MeasuringScans() && !profile.Split());
  }
};

MOTTLEX_UI_TEST_MAIN(SpecialFilesTest)
#include "SpecialFilesTest.moc"
