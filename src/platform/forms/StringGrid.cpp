#include "StringGrid.h"

#include <QHeaderView>
#include <QTableWidget>

#include <algorithm>
#include <numeric>

#include "ResizeReporting.h"

namespace mottlex {
namespace {

// The widget behind a grid: fits its columns again whenever its size changes.
using TGridWidget = TResizeReporting<QTableWidget>;

}  // namespace

TStringGrid::TStringGrid(TComponent* owner, QWidget* parent, const TControlDescription& description,
                         const TFontDescription& parentFont)
    : TControl(owner, new TGridWidget(parent), description, parentFont),
      table_(static_cast<QTableWidget*>(Widget())) {
  static_cast<TGridWidget*>(table_)->onResized = [this] { FitColumns(); };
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
// one does not, each column is as wide as its texts and what is left is
// shared evenly among them all, and the table scrolls sideways if it must.
void TStringGrid::FitColumns() {
  QHeaderView& header = *table_->horizontalHeader();
  const QAbstractItemView& view = *table_;  // where the width of a column's texts is public
  const int count = table_->columnCount();
  std::vector<int> widths;
  for (int col = 0; col < count; ++col) {
    widths.push_back(std::max(view.sizeHintForColumn(col), header.sectionSizeHint(col)));
  }
  const int room = table_->viewport()->width();
  const int widest = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
  header.setStretchLastSection(false);
  if (widest * count <= room) return header.setSectionResizeMode(QHeaderView::Stretch);
  header.setSectionResizeMode(QHeaderView::Fixed);
  const int spare = std::max(0, room - std::accumulate(widths.begin(), widths.end(), 0));
  for (int col = 0; col < count; ++col) header.resizeSection(col, widths[col] + spare / count + (col < spare % count));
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
