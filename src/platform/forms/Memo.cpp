/*
 * Wraps a plain-text edit widget as a field whose text is read and extended line by line. The
 * lines are the document's text blocks, except that an empty document counts as no line or as one,
 * which holdsOneEmptyLine_ decides. Add and Clear raise changingText_ while they edit, so that the
 * textChanged handler leaves that flag to them.
 */
#include "Memo.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace mottlex {
namespace {

Qt::ScrollBarPolicy Policy(bool shown) { return shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff; }

}  // namespace

TMemo::TMemo(TComponent* owner, QWidget* parent, const TControlDescription& description,
             const TFontDescription& parentFont)
    : TControl(owner, new QPlainTextEdit(parent), description, parentFont),
      edit_(static_cast<QPlainTextEdit*>(Widget())) {
  const TScrollStyle bars = description.scrollBars;
  edit_->setHorizontalScrollBarPolicy(
      Policy(bars == TScrollStyle::ssHorizontal || bars == TScrollStyle::ssBoth));
  edit_->setVerticalScrollBarPolicy(
      Policy(bars == TScrollStyle::ssVertical || bars == TScrollStyle::ssBoth));
  edit_->setLineWrapMode(description.wordWrap ? QPlainTextEdit::WidgetWidth
                                              : QPlainTextEdit::NoWrap);
  // Tab moves to the next control, as in every other field of a form.
  edit_->setTabChangesFocus(true);
  edit_->setPlainText(QString::fromStdString(description.text));
  // Any edit by the user makes the text itself the truth about its lines.
  QObject::connect(edit_, &QPlainTextEdit::textChanged, edit_, [this] {
    if (!changingText_) holdsOneEmptyLine_ = false;
  });
}

std::string TMemo::Text() const { return edit_->toPlainText().toStdString(); }

int TMemoLines::Count() const {
  const QTextDocument& document = *memo_.edit_->document();
  // Qt keeps one block even in an empty document, so blockCount() alone would give 1 here.
  if (document.isEmpty()) return memo_.holdsOneEmptyLine_ ? 1 : 0;
  return document.blockCount();
}

std::string TMemoLines::Strings(int index) const {
  return memo_.edit_->document()->findBlockByNumber(index).text().toStdString();
}

void TMemoLines::Add(const std::string& line) {
  QPlainTextEdit& edit = *memo_.edit_;
  // Read before the insertion: only the first line goes in without a newline ahead of it.
  const bool first = Count() == 0;
  memo_.changingText_ = true;
  QTextCursor cursor(edit.document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText((first ? QString() : QStringLiteral("\n")) + QString::fromStdString(line));
  memo_.changingText_ = false;
  // Add("") on an empty memo leaves the text empty and sets this, so Count() gives 1; a following
  // Add("a") inserts "\na" and Count() gives 2.
  memo_.holdsOneEmptyLine_ = first && line.empty();
  edit.setTextCursor(cursor);
  edit.ensureCursorVisible();
  // The bars are hidden, but they still scroll: show the end of the log.
  edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum());
  // Paints at once, so the line shows even while the caller keeps the event loop waiting.
  edit.viewport()->repaint();
}

void TMemoLines::Clear() {
  memo_.changingText_ = true;
  memo_.edit_->clear();
  memo_.changingText_ = false;
  memo_.holdsOneEmptyLine_ = false;
}

}  // namespace mottlex
