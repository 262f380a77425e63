// Shared pieces of the window tests: the program's application object, a
// fresh main window per test, and answers to modal dialogs.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>
#include <QTest>
#include <QXmlStreamReader>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Application.h"
#include "BackgroundWork.h"
#include "ModalSeam.h"
#include "PaintBox.h"
#include "RecordingReporter.h"
#include "Unit1.h"

namespace mottlex::testing {

// A main window as start-up makes it, shown, owned by the test.
inline std::unique_ptr<TForm1> OpenMainWindow() {
  auto window = std::make_unique<TForm1>(nullptr);
  window->Show();
  return window;
}

// Clicks Execute and waits until the run, off the window's thread, has
// shown its end in the window.
inline void PressExecute(TForm1& window) {
  QTest::mouseClick(window.Button2->Widget(), Qt::LeftButton);
  WaitForBackgroundWork();
}

// Records every reporter call the window gets, as TRecordingReporter does.
class TRecordingWindow : public TForm1 {
 public:
  TRecordingWindow() : TForm1(nullptr) {}
  void AddLogLine(const std::string& text) override {
    recorded.AddLogLine(text);
    TForm1::AddLogLine(text);
  }
  void SetRunCaption(const std::string& text) override {
    recorded.SetRunCaption(text);
    TForm1::SetRunCaption(text);
  }
  void ShowImageSize(std::int32_t width, std::int32_t height) override {
    recorded.ShowImageSize(width, height);
    TForm1::ShowImageSize(width, height);
  }
  void ShowResult(TResultSlot slot, const std::string& text) override {
    recorded.ShowResult(slot, text);
    TForm1::ShowResult(slot, text);
  }
  TRecordingReporter recorded;
};

// Holds every background work at its start, on the work's own thread, until
// released: the test acts on the windows meanwhile.
class TWorkHold {
 public:
  TWorkHold() : state_(std::make_shared<TState>()) {
    SetBackgroundWorkHook([state = state_] {
      std::unique_lock<std::mutex> lock(state->mutex);
      state->threads.push_back(std::this_thread::get_id());
      state->changed.notify_all();
      state->changed.wait(lock, [&state] { return state->released; });
    });
  }
  ~TWorkHold() {
    Release();
    SetBackgroundWorkHook(nullptr);
  }

  // Blocks until `count` works have come to the hold.
  void WaitUntilHeld(std::size_t count) {
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->changed.wait(lock, [this, count] { return state_->threads.size() >= count; });
  }
  // The threads the held works run on.
  std::vector<std::thread::id> Threads() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->threads;
  }
  void Release() {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->released = true;
    state_->changed.notify_all();
  }

 private:
  struct TState {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::thread::id> threads;
    bool released = false;
  };
  std::shared_ptr<TState> state_;
};

// Drags `data` onto `target` and drops it there, as the window system would.
inline void DropOnto(QWidget& target, QMimeData& data) {
  const QPoint middle = target.rect().center();
  QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &enter);
  QDropEvent drop(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&target, &drop);
}

// The lines of a memo, first to last.
inline std::vector<std::string> LinesOf(const TMemo& memo) {
  std::vector<std::string> lines;
  for (int i = 0; i < memo.Lines().Count(); ++i) lines.push_back(memo.Lines().Strings(i));
  return lines;
}

// What an error box showed.
struct TShownBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QList<QAbstractButton*>::size_type buttonCount = 0;
  bool okIsTheButton = false;
};

// Answers every error box with OK, recording what each showed; every other
// dialog is rejected. Removes itself when destroyed.
class TErrorBoxAnswer {
 public:
  TErrorBoxAnswer() {
    SetModalAnswer([this](QDialog& dialog) {
      auto* box = qobject_cast<QMessageBox*>(&dialog);
      if (box == nullptr) {
        ++otherDialogs;
        return dialog.reject();
      }
      QAbstractButton* ok = box->button(QMessageBox::Ok);
      shown.push_back({box->windowTitle(), box->text(), box->icon(), box->buttons().size(),
                       ok != nullptr && box->buttons().size() == 1});
      if (ok != nullptr) ok->click();
    });
  }
  ~TErrorBoxAnswer() { SetModalAnswer(nullptr); }

  std::vector<TShownBox> shown;
  int otherDialogs = 0;
};

// Resizes the form's client area as the user would, and waits until the
// window has taken the size (a form keeps to its least size).
inline void ResizeClient(TForm& form, const QSize& size) {
  const QSize taken = size.expandedTo(form.Widget()->minimumSize());
  form.Widget()->resize(size);
  QVERIFY(QTest::qWaitFor([&form, taken] { return form.Widget()->size() == taken; }));
}

// One element of a drawing: its SVG name ("text", "polyline", ...), the
// text it shows and, for a line, how many points it joins.
struct TPaintedElement {
  QString name;
  QString text;
  qsizetype points = 0;
};

// What `box` paints at its present size, with its font, in the order drawn:
// the window's own paint handler, painted into an SVG and read back.
inline std::vector<TPaintedElement> PaintedElements(TPaintBox& box) {
  QBuffer svg;
  QSvgGenerator generator;
  generator.setOutputDevice(&svg);
  generator.setSize(box.Widget()->size());
  {
    QPainter painter(&generator);
    painter.setFont(box.Widget()->font());
    box.OnPaint(painter, box.Widget()->rect());
  }
  std::vector<TPaintedElement> elements;
  QXmlStreamReader reader(svg.data());
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      const QString points = reader.attributes().value("points").toString();
      elements.push_back({reader.name().toString(), QString(), points.split(' ', Qt::SkipEmptyParts).size()});
    }
    if (reader.isCharacters() && !reader.isWhitespace() && !elements.empty()) elements.back().text += reader.text();
  }
  return elements;
}

// On the offscreen platform the tests see two screens side by side (see
// screens.json): a 1366 x 768 laptop screen where the main window opens, and
// a 1920 x 1080 desktop screen at its right.
inline void UseTestScreens() {
  if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + MOTTLEX_TEST_SCREENS);
  }
}

}  // namespace mottlex::testing

// Test programs run with the program's own application object, so that the
// standard error report and the dispatch are the real ones.
#define MOTTLEX_UI_TEST_MAIN(TestClass)             \
  int main(int argc, char** argv) {                 \
    mottlex::testing::UseTestScreens();             \
    mottlex::Application->Initialize();             \
    TestClass test;                                 \
    return QTest::qExec(&test, argc, argv);         \
  }
