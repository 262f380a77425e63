// A control the program draws itself: its paint handler gets a painter on
// the control and the rectangle to fill, whenever the control needs painting.
#pragma once

#include <functional>

#include "Control.h"

class QPainter;
class QRect;

namespace mottlex {

using TPaintEvent = std::function<void(QPainter& painter, const QRect& area)>;

class TPaintBox : public TControl {
 public:
  TPaintBox(TComponent* owner, QWidget* parent, const TControlDescription& description,
            const TFontDescription& parentFont);

  TPaintEvent OnPaint;

  // Asks for a repaint at the next turn of the event loop.
  void Invalidate();
};

}  // namespace mottlex
