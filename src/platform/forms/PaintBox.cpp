/*
 * Turns Qt's paint, mouse, wheel, leave and resize events on a private widget into calls of the
 * handlers stored in the paint box. The widget keeps a reference to its box and looks a handler up
 * when the event arrives, so handlers can be set or replaced at any time, and an unset one is
 * skipped. Except for painting, the calls go through DispatchEvent.
 */
#include "PaintBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>
#include <QWidget>

#include <optional>

#include "Application.h"

namespace mottlex {
namespace {

// Buttons other than these three give nullopt, and Report then drops the event.
std::optional<TMouseButton> ButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return TMouseButton::mbLeft;
    case Qt::RightButton: return TMouseButton::mbRight;
    case Qt::MiddleButton: return TMouseButton::mbMiddle;
    default: return std::nullopt;
  }
}

// The widget behind a paint box: paints and mouse events go to the box's
// handlers, errors escaping them to the standard error report.
class TPaintWidget : public QWidget {
 public:
  // Without tracking, Qt sends move events only while a button is held.
  TPaintWidget(QWidget* parent, TPaintBox& box) : QWidget(parent), box_(box) { setMouseTracking(true); }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!box_.OnPaint) return;
    QPainter painter(this);
    box_.OnPaint(painter, rect());
  }

  void mousePressEvent(QMouseEvent* event) override { Report(box_.OnMouseDown, *event); }
  void mouseReleaseEvent(QMouseEvent* event) override { Report(box_.OnMouseUp, *event); }

  // Qt sends this in place of the second press, and the base class, which would pass it on as a
  // press, is not called. A left double click thus gives OnMouseDown, OnMouseUp, OnDblClick,
  // OnMouseUp.
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton || !box_.OnDblClick) return;
    DispatchEvent([this] { box_.OnDblClick(&box_); });
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (!box_.OnMouseMove) return;
    const QPoint at = event->position().toPoint();
    DispatchEvent([this, at] { box_.OnMouseMove(&box_, at.x(), at.y()); });
  }

  void wheelEvent(QWheelEvent* event) override {
    // One notch is 120 eighths of a degree.
    const double steps = event->angleDelta().y() / 120.0;
    // A delta of 30 gives 0.25 steps; a purely sideways turn gives 0. An ignored event goes on to
    // the parent widget, which may scroll instead.
    if (!box_.OnMouseWheel || steps == 0) return event->ignore();
    const QPoint at = event->position().toPoint();
    DispatchEvent([this, steps, at] { box_.OnMouseWheel(&box_, steps, at.x(), at.y()); });
  }

  void leaveEvent(QEvent*) override {
    if (box_.OnMouseLeave) DispatchEvent([this] { box_.OnMouseLeave(&box_); });
  }

  void resizeEvent(QResizeEvent*) override {
    if (box_.OnResize) DispatchEvent([this] { box_.OnResize(&box_); });
  }

 private:
  void Report(const TMouseEvent& handler, const QMouseEvent& event) {
    const std::optional<TMouseButton> button = ButtonOf(event.button());
    if (!handler || !button) return;
    const QPoint at = event.position().toPoint();
    DispatchEvent([this, &handler, button, at] { handler(&box_, *button, at.x(), at.y()); });
  }

  TPaintBox& box_;
};

}  // namespace

TPaintBox::TPaintBox(TComponent* owner, QWidget* parent, const TControlDescription& description,
                     const TFontDescription& parentFont)
    // The widget reads the handlers only when events come, long after
    // construction.
    : TControl(owner, new TPaintWidget(parent, *this), description, parentFont) {}

// update() only queues the paint, so several calls before the next one merge into a single
// OnPaint.
void TPaintBox::Invalidate() { Widget()->update(); }

void TPaintBox::SetCursor(TCursor cursor) {
  switch (cursor) {
    case TCursor::crDefault: Widget()->unsetCursor(); break;
    case TCursor::crCross: Widget()->setCursor(Qt::CrossCursor); break;
    case TCursor::crSizeAll: Widget()->setCursor(Qt::SizeAllCursor); break;
  }
}

}  // namespace mottlex
