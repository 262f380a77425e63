// The repeat-scan profile as text: the command line's split lines and
// profile file, the profile window's table and Copy. Every figure is
// correctly rounded from its exact value.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "stats/RepeatProfile.h"

namespace mottlex {

// `decimals` decimals with "." whatever the locale, correctly rounded from
// the exact figure; "0.00000" for a variance below zero, "NA" without a value.
std::string SplitFigureText(const TSplitFigure& figure, int decimals = 5);

// The split after the first scan's fields: label and value, in this order:
// the number of scans, each scan's mean, the largest mean and pixel
// differences, the temporal, fixed-pattern and total SD, the four grain
// lengths; nothing for a profile without a split.
std::vector<std::pair<std::string, std::string>> RepeatSummary(const TRepeatProfile& profile);

// The header of the lag table:
// lag, sd_t_v, ratio_t_v, sd_f_v, ratio_f_v, sd_t_h, ratio_t_h, sd_f_h, ratio_f_h.
std::vector<std::string> RepeatTableHeader();

// One row per lag under that header; five decimals.
std::vector<std::vector<std::string>> RepeatTableCells(const TRepeatProfile& profile);

// The header line, then the rows, joined by `separator`; LF line ends.
std::string RepeatTableText(const TRepeatProfile& profile, char separator);

}  // namespace mottlex
