// The top-level Qt widget of a form (inside the layer only): its client area
// is the form's client area; it reports closing, resizing and dropped files.
#pragma once

#include <QWidget>

#include <functional>

namespace mottlex {

class TFormWindow : public QWidget {
 public:
  TFormWindow();

  // Called with the full path of a local file dropped anywhere on the form.
  std::function<void(const QString& path)> onFileDropped;
  // Asked at every drag; false: the drag is refused.
  std::function<bool()> acceptsFileDrops;
  // Asked before the window closes; false keeps it open.
  std::function<bool()> mayClose;
  std::function<void()> onClosed;
  std::function<void()> onResized;
  // After each paint of the window (the first comes once it is on the screen).
  std::function<void()> onPainted;

  // Routes file drops on `child` (which may take text drops itself) to the
  // form.
  void CatchFileDropsOn(QWidget& child);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  bool HandleDragEvent(QEvent& event);
};

}  // namespace mottlex
