// A Qt widget that tells its control whenever its size has changed, so that
// the control can lay out its content again (wrap a caption, share a
// table's width among its columns).
#pragma once

#include <QResizeEvent>

#include <functional>

namespace mottlex {

template <class TWidget>
class TResizeReporting : public TWidget {
 public:
  using TWidget::TWidget;
  std::function<void()> onResized;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    TWidget::resizeEvent(event);
    if (onResized) onResized();
  }
};

}  // namespace mottlex
