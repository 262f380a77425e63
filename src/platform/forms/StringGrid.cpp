#include "StringGrid.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>

namespace mottlex {

TStringGrid::TStringGrid(TComponent* owner, QWidget* parent, const TControlDescription& description,
                         const TFontDescription& parentFont)
    : TControl(owner, new QTableWidget(parent), description, parentFont),
      table_(static_cast<QTableWidget*>(Widget())) {
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->setVisible(false);
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table_->setWordWrap(false);
}

void TStringGrid::SetColumnTitles(const std::vector<std::string>& titles) {
  QStringList labels;
  for (const std::string& title : titles) labels << QString::fromStdString(title);
  table_->setColumnCount(static_cast<int>(labels.size()));
  table_->setHorizontalHeaderLabels(labels);
  FitColumns();
}

void TStringGrid::SetRows(const std::vector<std::vector<std::string>>& rows) {
  table_->clearContents();
  table_->setRowCount(static_cast<int>(rows.size()));
  for (int row = 0; row < table_->rowCount(); ++row) {
    const std::vector<std::string>& texts = rows[row];
    for (int col = 0; col < table_->columnCount() && col < static_cast<int>(texts.size()); ++col) {
      auto* item = new QTableWidgetItem(QString::fromStdString(texts[col]));
      // Figures line up on their last digit.
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      table_->setItem(row, col, item);
    }
  }
  FitColumns();
}

// Columns share the width evenly while every text fits in its share; when
// one does not, each column is as wide as its texts (the last takes what is
// left), and the table scrolls sideways if it must.
void TStringGrid::FitColumns() {
  QHeaderView& header = *table_->horizontalHeader();
  const QAbstractItemView& view = *table_;  // where the width of a column's texts is public
  int widest = 0;
  for (int col = 0; col < table_->columnCount(); ++col) {
    widest = std::max({widest, view.sizeHintForColumn(col), header.sectionSizeHint(col)});
  }
  const bool fits = widest * table_->columnCount() <= table_->viewport()->width();
  header.setSectionResizeMode(fits ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
  header.setStretchLastSection(!fits);
}

int TStringGrid::ColCount() const { return table_->columnCount(); }
int TStringGrid::RowCount() const { return table_->rowCount(); }

std::string TStringGrid::ColumnTitle(int col) const {
  const QTableWidgetItem* item = table_->horizontalHeaderItem(col);
  return item == nullptr ? std::string() : item->text().toStdString();
}

std::string TStringGrid::Cells(int col, int row) const {
  const QTableWidgetItem* item = table_->item(row, col);
  return item == nullptr ? std::string() : item->text().toStdString();
}

}  // namespace mottlex
