#include "Label.h"

#include <QFontMetrics>
#include <QLabel>

namespace mottlex {

TLabel::TLabel(TComponent* owner, QWidget* parent, const TControlDescription& description,
               const TFontDescription& parentFont)
    : TControl(owner, new QLabel(parent), description, parentFont),
      label_(static_cast<QLabel*>(Widget())),
      designedWidth_(description.width) {
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label_->setMargin(0);
  label_->setIndent(0);
  SetCaption(description.text);
}

std::string TLabel::Caption() const { return label_->text().toStdString(); }

void TLabel::SetCaption(const std::string& caption) {
  label_->setText(QString::fromStdString(caption));
  AdjustSize();
}

// Keeps the top-left corner and fits the box to the caption, as an auto-sized
// label does. A stand-in face may set the caption wider than the face the
// form was laid out with; it is then condensed to the designed width, so the
// label does not run into its neighbours.
void TLabel::AdjustSize() {
  QFont font = label_->font();
  font.setStretch(QFont::Unstretched);
  int width = QFontMetrics(font).horizontalAdvance(label_->text());
  if (designedWidth_ > 0 && width > designedWidth_) {
    for (int stretch = 100 * designedWidth_ / width; stretch > 50 && width > designedWidth_;
         --stretch) {
      font.setStretch(stretch);
      width = QFontMetrics(font).horizontalAdvance(label_->text());
    }
  }
  label_->setFont(font);
  label_->resize(width, QFontMetrics(font).height());
}

}  // namespace mottlex
