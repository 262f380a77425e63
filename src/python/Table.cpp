/*
 * Measures many images into table rows for Python, or a single one, and lists the table's columns
 * and inputs. TableRows hands the inputs to a TTableWork and collects finished entries in a loop,
 * giving up the interpreter's lock while it waits and taking it back to build tuples, look for
 * signals and report progress. TableRow measures one entry directly. Both take their columns from
 * the settings they measured with, since RowOf pairs fields and columns by index.
 */
#include "Table.h"

#include <pybind11/stl.h>

#include <chrono>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Arguments.h"
#include "run/TableInputs.h"
#include "run/TableWork.h"

namespace py = pybind11;

namespace mottlex::python {
namespace {

// A table's inputs as the module hands them on: (path, unreadable folder).
using TInputArgument = std::pair<std::string, bool>;

// How often the thread that collects the rows looks for a keyboard interrupt
// while it waits.
constexpr std::chrono::milliseconds kInterruptCheck(100);

// Shared by both measuring functions, so the same arguments give the same fields whether images
// are measured together or singly.
TTableSettings SettingsOf(const TRegionArgument& region, int lags, const std::optional<std::string>& tiles,
                          bool spectrum, int segment, double peakRatio, int peakNeighbours) {
  TTableSettings settings;
  settings.grainLags = lags;
  settings.region = RegionOf(region);
  settings.tiles = TileSizeOf(tiles);
  settings.spectrum = SpectrumOf(spectrum, segment, peakRatio, peakNeighbours);
  return settings;
}

// A row as Python values: text as str, whole numbers as int, figures as
// float; None (NaN for figures) where the table's field is empty.
py::tuple RowOf(const TTableEntry& entry, const std::vector<TTableColumn>& columns) {
  // The tuple starts with unset slots, so each must be filled before it is handed out; a new
  // column kind needs its own case in the switch.
  py::tuple row(entry.fields.size());
  for (std::size_t i = 0; i < entry.fields.size(); ++i) {
    // Needs at least as many columns as the entry has fields, in the same order; columns[i] isn't
    // checked.
    const TTableField& field = entry.fields[i];
    switch (columns[i].kind) {
      case TColumnKind::Text:
        row[i] = field.text.empty() ? py::none() : py::cast(field.text);
        break;
      case TColumnKind::Integer:
        // Emptiness is judged by the text, not the value, so a measured 0 stays 0 and doesn't turn
        // into None.
        row[i] = field.text.empty() ? py::none() : py::cast(static_cast<std::int64_t>(field.value));
        break;
      case TColumnKind::Figure:
        row[i] = py::float_(field.value);
        break;
    }
  }
  return row;
}

std::vector<TTableInput> InputsOf(const std::vector<TInputArgument>& inputs) {
  std::vector<TTableInput> images;
  for (const auto& [path, unreadable] : inputs) images.push_back({path, unreadable});
  return images;
}

std::vector<py::tuple> TableRows(const std::vector<TInputArgument>& inputs, std::optional<int> jobs,
                                 const TRegionArgument& region, int lags, const std::optional<std::string>& tiles,
                                 bool spectrum, int segment, double peakRatio, int peakNeighbours,
                                 const py::object& progress) {
  const TTableSettings settings = SettingsOf(region, lags, tiles, spectrum, segment, peakRatio, peakNeighbours);
  // Worked out once, as the columns depend on the settings and not on the image.
  const std::vector<TTableColumn> columns = TableColumnsOf(settings.Columns());
  std::vector<py::tuple> rows;
  TTableWork work(InputsOf(inputs), settings, TableWorkerCount(jobs, inputs.size()), true);
  // Ends when there is a row for each input; without inputs it returns an empty list at once.
  while (rows.size() < inputs.size()) {
    std::vector<TTableEntry> entries;
    {
      py::gil_scoped_release released;
      // The number of rows held is also the place to go on from. The wait is limited, so the
      // result may be empty, in which case the loop just checks for an interrupt and asks again.
      entries = work.TakeFrom(rows.size(), kInterruptCheck);
    }
    // Stands outside the released block because RowOf creates Python objects.
    for (const TTableEntry& entry : entries) rows.push_back(RowOf(entry, columns));
    // A long C++ call would otherwise hold back Ctrl+C. A nonzero result means a handler has
    // already set an exception, which is passed on here and drops the rows collected so far.
    if (PyErr_CheckSignals() != 0) throw py::error_already_set();
    // Gets the running total, not the size of the batch: batches of 3 and 2 rows give progress(3)
    // and progress(5). An exception it raises ends the collection.
    if (!entries.empty() && !progress.is_none()) progress(rows.size());
  }
  return rows;
}

py::tuple TableRow(const std::string& path, bool unreadableFolder, const TRegionArgument& region, int lags,
                   const std::optional<std::string>& tiles, bool spectrum, int segment, double peakRatio,
                   int peakNeighbours) {
  const TTableSettings settings = SettingsOf(region, lags, tiles, spectrum, segment, peakRatio, peakNeighbours);
  TTableEntry entry;
  {
    // Covers the measurement alone; the tuple is built after the lock is back.
    py::gil_scoped_release released;
    entry = MeasureTableEntry({path, unreadableFolder}, settings, ThreadPixelStore(), true);
  }
  return RowOf(entry, TableColumnsOf(settings.Columns()));
}

// The pairs it returns have the form table_rows expects, so they can be passed straight on.
// Folders that held no images come back separately, leaving it to the caller to report them.
std::pair<std::vector<TInputArgument>, std::vector<std::string>> ExpandTableInputs(
    const std::vector<std::string>& inputs) {
  const TExpandedInputs expanded = ExpandInputs(inputs);
  std::vector<TInputArgument> images;
  for (const TTableInput& image : expanded.images) images.emplace_back(image.path, image.unreadableFolder);
  return {images, expanded.foldersWithoutImages};
}

std::vector<std::pair<std::string, std::string>> Columns(bool tiles, bool spectrum) {
  std::vector<std::pair<std::string, std::string>> columns;
  for (const TTableColumn& column : TableColumnsOf({tiles, spectrum})) {
    // The three names correspond to the cases in RowOf: text gives str, integer gives int and
    // figure gives float.
    const char* kind = column.kind == TColumnKind::Text ? "text" : column.kind == TColumnKind::Integer ? "integer"
                                                                                                    : "figure";
    columns.emplace_back(column.name, kind);
  }
  return columns;
}

}  // namespace

void DefineTable(py::module_& module) {
  const auto settings = [] {
    return std::make_tuple(py::arg("region"), py::arg("lags"), py::arg("tiles"), py::arg("spectrum"),
                           py::arg("segment"), py::arg("peak_ratio"), py::arg("peak_neighbours"));
  };
  // Unpacks the seven shared arguments by position, so the names here, the tuple above and the
  // parameters of TableRows and TableRow must all keep one order.
  const auto [region, lags, tiles, spectrum, segment, peakRatio, peakNeighbours] = settings();
  // `progress` stands last to match the signature, and like the rest it has no default: a caller
  // without one passes None.
  module.def("table_rows", &TableRows, py::arg("inputs"), py::kw_only(), py::arg("jobs"), region, lags, tiles,
             spectrum, segment, peakRatio, peakNeighbours, py::arg("progress"));
  module.def("table_row", &TableRow, py::arg("path"), py::arg("unreadable_folder"), py::kw_only(), region, lags, tiles,
             spectrum, segment, peakRatio, peakNeighbours);
  module.def("expand_inputs", &ExpandTableInputs, py::arg("inputs"));
  module.def("table_columns", &Columns, py::arg("tiles"), py::arg("spectrum"));
}

}  // namespace mottlex::python
