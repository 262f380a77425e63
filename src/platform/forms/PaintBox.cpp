#include "PaintBox.h"

#include <QPainter>
#include <QWidget>

namespace mottlex {
namespace {

// The widget behind a paint box: every paint goes to the box's handler.
class TPaintWidget : public QWidget {
 public:
  TPaintWidget(QWidget* parent, const TPaintEvent& onPaint) : QWidget(parent), onPaint_(onPaint) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!onPaint_) return;
    QPainter painter(this);
    onPaint_(painter, rect());
  }

 private:
  const TPaintEvent& onPaint_;
};

}  // namespace

TPaintBox::TPaintBox(TComponent* owner, QWidget* parent, const TControlDescription& description,
                     const TFontDescription& parentFont)
    // The widget keeps a reference to OnPaint, which it reads only when
    // painting, long after construction.
    : TControl(owner, new TPaintWidget(parent, OnPaint), description, parentFont) {}

void TPaintBox::Invalidate() { Widget()->update(); }

}  // namespace mottlex
