#include "Label.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTextLayout>

#include <algorithm>

#include "ResizeReporting.h"

namespace mottlex {
namespace {

// Three dots rather than the ellipsis character, which Japanese faces set
// as centred dots.
const QString kCut = "...";

// The widget behind a label: wraps again whenever its size changes.
using TCaptionWidget = TResizeReporting<QLabel>;

// The lines `text` takes at `width` pixels, broken between words where it
// can, anywhere where it must (a Japanese line has no spaces).
QStringList LinesOf(const QString& text, const QFont& font, int width) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    lines << text.mid(line.textStart(), line.textLength());
  }
  layout.endLayout();
  return lines;
}

// `text` (the rest of a caption from its last line on) cut to fit `width`
// with "..." after it.
QString CutToWidth(QString text, const QFontMetrics& metrics, int width) {
  text = text.simplified();
  while (!text.isEmpty() && metrics.horizontalAdvance(text.trimmed() + kCut) > width) text.chop(1);
  return text.trimmed() + kCut;
}

}  // namespace

TLabel::TLabel(TComponent* owner, QWidget* parent, const TControlDescription& description,
               const TFontDescription& parentFont)
    : TControl(owner, new TCaptionWidget(parent), description, parentFont),
      label_(static_cast<QLabel*>(Widget())),
      designedWidth_(description.width),
      lines_(description.lines) {
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label_->setMargin(0);
  label_->setIndent(0);
  if (lines_ > 0) static_cast<TCaptionWidget*>(label_)->onResized = [this] { Wrap(); };
  SetCaption(description.text);
}

std::string TLabel::Caption() const { return caption_; }
std::string TLabel::ShownCaption() const { return label_->text().toStdString(); }
std::string TLabel::Hint() const { return label_->toolTip().toStdString(); }

void TLabel::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (lines_ > 0) return Wrap();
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

// Keeps the width and takes the height of the lines shown (at least one).
void TLabel::Wrap() {
  const QString text = QString::fromStdString(caption_);
  const QFontMetrics metrics(label_->font());
  const int width = label_->width();
  QStringList lines = LinesOf(text, label_->font(), width);
  const bool cut = lines.size() > lines_;
  if (cut) {
    QString rest;
    for (qsizetype k = lines_ - 1; k < lines.size(); ++k) rest += lines[k];
    lines.resize(lines_);
    lines.back() = CutToWidth(rest, metrics, width);
  }
  for (QString& line : lines) line = line.trimmed();
  label_->setText(lines.join('\n'));
  label_->setToolTip(cut ? text : QString());
  const int height = metrics.height() + metrics.lineSpacing() * std::max<int>(0, static_cast<int>(lines.size()) - 1);
  if (label_->height() != height) label_->resize(width, height);
}

}  // namespace mottlex
