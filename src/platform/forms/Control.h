// A visible component: one child widget of its form's client area.
#pragma once

#include "Component.h"
#include "FormDescription.h"

class QWidget;

namespace mottlex {

class TControl : public TComponent {
 public:
  ~TControl() override;

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  // Position in the tab order, or -1 when the control is no tab stop.
  int TabOrder() const { return tabOrder_; }

  // A disabled control takes no input (clicks on it are dropped, not kept
  // for later) and looks so.
  bool Enabled() const;
  void SetEnabled(bool enabled);
  // Whether the control holds its form's keyboard focus (which it has
  // whenever the form is the active window); SetFocus gives it.
  bool Focused() const;
  void SetFocus();

  // The Qt widget that shows the control (for the layer and its tests).
  QWidget* Widget() const { return widget_; }

  // Follows its anchors when the form's client area is `widthChange` x
  // `heightChange` pixels larger than designed; `shift` moves it right
  // first (the share of a column to its left).
  void FollowClientResize(int shift, int widthChange, int heightChange);
  int DesignedLeft() const { return designedLeft_; }
  // Moves the control `pixels` below where its anchors put it, as a block
  // above it has grown; a control anchored to the top and the bottom keeps
  // its bottom edge and is that much less high.
  void SetPushDown(int pixels);

 protected:
  // Takes over `widget`, a child of the form's client area, and gives it the
  // name, bounds, font, colour and tab stop of the description.
  TControl(TComponent* owner, QWidget* widget, const TControlDescription& description,
           const TFontDescription& parentFont);

 private:
  QWidget* widget_;
  int tabOrder_;
  TAnchors anchors_;
  // Bounds as designed: anchoring is always relative to them.
  int designedLeft_, designedTop_, designedWidth_, designedHeight_;
  // How the form's client area last differed from its design, and the push.
  int shift_ = 0, widthChange_ = 0, heightChange_ = 0;
  int pushDown_ = 0;
};

}  // namespace mottlex
