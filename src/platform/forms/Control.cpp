/*
 * Places a Qt widget in its form and keeps it in place as the client area changes size. The
 * constructor records the designed bounds and applies name, geometry, font, colours and focus
 * policy. FollowClientResize works out the position afresh from those bounds, so repeated resizes
 * add up no error, and stores its arguments so that SetPushDown can repeat the layout with a new
 * push.
 */
#include "Control.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <utility>

#include "QtGraphics.h"

namespace mottlex {
namespace {

// The gray of the text of a control that takes no input.
const QColor kDisabledText(0x8C, 0x8C, 0x8C);

void ApplyFont(QWidget& widget, const TFontDescription& font) {
  widget.setFont(ToQFont(font));
  QPalette palette = widget.palette();
  const QColor textColor = ToQColor(font.color);
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(role, textColor);
    // Setting a role without a group changes every group, so the disabled gray has to come after
    // it.
    palette.setColor(QPalette::Disabled, role, kDisabledText);
  }
  widget.setPalette(palette);
}

void ApplyBackground(QWidget& widget, TColor color) {
  if (color == TColor::clDefault) return;
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Base, ToQColor(color));
  palette.setColor(QPalette::Window, ToQColor(color));
  widget.setPalette(palette);
}

// One axis of anchoring: the start and length of a control on an axis whose
// client extent grew by `change`.
std::pair<int, int> FollowAxis(int start, int length, bool toStart, bool toEnd, int change) {
  // With start 10, length 100 and change 20, both ends anchored give {10, 120}, the end alone {30,
  // 100}, and the other cases {10, 100}. A shrink larger than the length stops at 0.
  if (toStart && toEnd) return {start, std::max(0, length + change)};
  if (toEnd) return {start + change, length};
  return {start, length};
}

}  // namespace

TControl::TControl(TComponent* owner, QWidget* widget, const TControlDescription& description,
                   const TFontDescription& parentFont)
    : TComponent(owner),
      widget_(widget),
      tabOrder_(description.tabOrder),
      anchors_(description.anchors),
      designedLeft_(description.left),
      designedTop_(description.top),
      designedWidth_(description.width),
      designedHeight_(description.height) {
  SetName(description.name);
  widget_->setObjectName(QString::fromStdString(description.name));
  widget_->setGeometry(description.left, description.top, description.width, description.height);
  ApplyFont(*widget_, description.font.value_or(parentFont));
  ApplyBackground(*widget_, description.color);
  // With a negative tab order the control takes focus neither by Tab nor by a click.
  widget_->setFocusPolicy(tabOrder_ >= 0 ? Qt::StrongFocus : Qt::NoFocus);
}

// Deleting a child widget also takes it off its Qt parent's list, so the parent does not delete it
// again.
TControl::~TControl() { delete widget_; }

void TControl::FollowClientResize(int shift, int widthChange, int heightChange) {
  shift_ = shift;
  widthChange_ = widthChange;
  heightChange_ = heightChange;
  const auto [left, width] =
      FollowAxis(designedLeft_ + shift, designedWidth_, anchors_ & akLeft, anchors_ & akRight, widthChange);
  const bool tallens = (anchors_ & (akTop | akBottom)) == (akTop | akBottom);
  // With top 50, height 200, a push of 30 and a height change of 40, a control anchored to top and
  // bottom gets top 80 and height 170 + 40 = 210: its bottom edge goes from 250 to 290, by the
  // resize alone.
  const auto [top, height] = FollowAxis(designedTop_ + pushDown_, designedHeight_ - (tallens ? pushDown_ : 0),
                                        anchors_ & akTop, anchors_ & akBottom, heightChange);
  // Only a stretching control is resized: a label keeps the size of its caption.
  widget_->move(left, top);
  const bool stretches = (anchors_ & (akLeft | akRight)) == (akLeft | akRight) || tallens;
  // A control that stretches on one axis only gets its designed size on the other.
  if (stretches) widget_->resize(width, height);
}

void TControl::SetPushDown(int pixels) {
  if (pixels == pushDown_) return;
  pushDown_ = pixels;
  // Before any resize the stored values are 0, which gives the designed place plus the push.
  FollowClientResize(shift_, widthChange_, heightChange_);
}

bool TControl::Enabled() const { return widget_->isEnabled(); }
void TControl::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }
// The window remembers its focus widget even while another window is active.
bool TControl::Focused() const { return widget_->window()->focusWidget() == widget_; }
void TControl::SetFocus() { widget_->setFocus(Qt::OtherFocusReason); }

int TControl::Left() const { return widget_->x(); }
int TControl::Top() const { return widget_->y(); }
int TControl::Width() const { return widget_->width(); }
int TControl::Height() const { return widget_->height(); }

}  // namespace mottlex
