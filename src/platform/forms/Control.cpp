#include "Control.h"

#include <QPalette>
#include <QWidget>

#include "QtGraphics.h"

namespace mottlex {
namespace {

void ApplyFont(QWidget& widget, const TFontDescription& font) {
  widget.setFont(ToQFont(font));
  QPalette palette = widget.palette();
  const QColor textColor = ToQColor(font.color);
  palette.setColor(QPalette::WindowText, textColor);
  palette.setColor(QPalette::Text, textColor);
  palette.setColor(QPalette::ButtonText, textColor);
  widget.setPalette(palette);
}

void ApplyBackground(QWidget& widget, TColor color) {
  if (color == TColor::clDefault) return;
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Base, ToQColor(color));
  palette.setColor(QPalette::Window, ToQColor(color));
  widget.setPalette(palette);
}

}  // namespace

TControl::TControl(TComponent* owner, QWidget* widget, const TControlDescription& description,
                   const TFontDescription& parentFont)
    : TComponent(owner), widget_(widget), tabOrder_(description.tabOrder) {
  SetName(description.name);
  widget_->setObjectName(QString::fromStdString(description.name));
  widget_->setGeometry(description.left, description.top, description.width, description.height);
  ApplyFont(*widget_, description.font.value_or(parentFont));
  ApplyBackground(*widget_, description.color);
  widget_->setFocusPolicy(tabOrder_ >= 0 ? Qt::StrongFocus : Qt::NoFocus);
}

TControl::~TControl() { delete widget_; }

int TControl::Left() const { return widget_->x(); }
int TControl::Top() const { return widget_->y(); }
int TControl::Width() const { return widget_->width(); }
int TControl::Height() const { return widget_->height(); }

}  // namespace mottlex
