// A read-only table of texts under a row of column titles. The user may
// select and scroll, not edit. The columns share the width evenly while
// their texts fit, else each takes its texts' width and an even share of
// what is left.
#pragma once

#include <string>
#include <vector>

#include "Control.h"

class QTableWidget;

namespace mottlex {

class TStringGrid : public TControl {
 public:
  TStringGrid(TComponent* owner, QWidget* parent, const TControlDescription& description,
              const TFontDescription& parentFont);

  void SetColumnTitles(const std::vector<std::string>& titles);
  // Replaces every row; each row holds at most one text per column.
  void SetRows(const std::vector<std::vector<std::string>>& rows);

  int ColCount() const;
  int RowCount() const;
  std::string ColumnTitle(int col) const;
  std::string Cells(int col, int row) const;

 private:
  void FitColumns();

  QTableWidget* table_;
};

}  // namespace mottlex
