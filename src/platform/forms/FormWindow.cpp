/*
 * Turns Qt's close, resize, paint and drag events into calls of the callbacks its owner sets,
 * skipping those left unset. Drags reach HandleDragEvent both from the window's own handlers and
 * from the event filter on child widgets, so a drop on a registered child counts as one on the
 * form.
 */
#include "FormWindow.h"

#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QUrl>

#include "Application.h"

namespace mottlex {
namespace {

// The first local file a drag carries, or an empty text.
QString DraggedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return QString();
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) return QDir::toNativeSeparators(url.toLocalFile());
  }
  return QString();
}

}  // namespace

TFormWindow::TFormWindow() : QWidget(nullptr, Qt::Window) {}

void TFormWindow::CatchFileDropsOn(QWidget& child) { child.installEventFilter(this); }

void TFormWindow::closeEvent(QCloseEvent* event) {
  // An ignored close event leaves the window open, and onClosed is not called.
  if (mayClose && !mayClose()) return event->ignore();
  event->accept();
  if (onClosed) onClosed();
}

void TFormWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (onResized) onResized();
}

void TFormWindow::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (onPainted) onPainted();
}

bool TFormWindow::eventFilter(QObject* watched, QEvent* event) {
  if (HandleDragEvent(*event)) return true;
  return QWidget::eventFilter(watched, event);
}

void TFormWindow::dragEnterEvent(QDragEnterEvent* event) { HandleDragEvent(*event); }
void TFormWindow::dragMoveEvent(QDragMoveEvent* event) { HandleDragEvent(*event); }
void TFormWindow::dropEvent(QDropEvent* event) { HandleDragEvent(*event); }

// True when the event was a drag of a local file and is handled here.
bool TFormWindow::HandleDragEvent(QEvent& event) {
  const QEvent::Type type = event.type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  // Qt's drag-enter and drag-move events derive from QDropEvent, so one cast serves all three
  // types checked above.
  auto& drag = static_cast<QDropEvent&>(event);
  const QString path = DraggedFile(drag.mimeData());
  // False lets the event filter pass the event on, so dragged text still reaches an edit.
  if (path.isEmpty() || !onFileDropped) return false;
  if (acceptsFileDrops && !acceptsFileDrops()) {
    // Refused, not left to the control under the pointer.
    drag.ignore();
    return true;
  }
  // Enter and move must be accepted too, or Qt delivers no drop.
  drag.acceptProposedAction();
  if (type == QEvent::Drop) DispatchEvent([this, &path] { onFileDropped(path); });
  return true;
}

}  // namespace mottlex
