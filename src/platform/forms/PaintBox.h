// A control the program draws itself: its paint handler gets a painter on
// the control and the rectangle to fill, whenever the control needs painting.
// It also reports what the mouse does over it, in pixels of the control.
#pragma once

#include <functional>

#include "Control.h"

class QPainter;
class QRect;

namespace mottlex {

using TPaintEvent = std::function<void(QPainter& painter, const QRect& area)>;

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// The pointer's shape over a control.
enum class TCursor { crDefault, crCross, crSizeAll };

// A button pressed or released at (x, y).
using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, int x, int y)>;
// The pointer moved to (x, y), with or without buttons held.
using TMouseMoveEvent = std::function<void(TObject* sender, int x, int y)>;
// The wheel turned by `steps` notches (fractions from fine-grained wheels),
// positive away from the user, with the pointer at (x, y).
using TMouseWheelEvent = std::function<void(TObject* sender, double steps, int x, int y)>;

class TPaintBox : public TControl {
 public:
  TPaintBox(TComponent* owner, QWidget* parent, const TControlDescription& description,
            const TFontDescription& parentFont);

  TPaintEvent OnPaint;
  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TMouseWheelEvent OnMouseWheel;
  // A double click of the left button (its first press and release come as
  // OnMouseDown and OnMouseUp before it).
  TNotifyEvent OnDblClick;
  TNotifyEvent OnMouseLeave;
  // The control's size has changed (its form was resized).
  TNotifyEvent OnResize;

  // Asks for a repaint at the next turn of the event loop.
  void Invalidate();
  void SetCursor(TCursor cursor);
};

}  // namespace mottlex
