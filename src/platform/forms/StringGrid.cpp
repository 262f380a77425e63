#include "StringGrid.h"

#include <QHeaderView>
#include <QTableWidget>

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
