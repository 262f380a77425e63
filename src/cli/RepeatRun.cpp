/*
 * Runs the repeat-scan analysis on the inputs and turns its outcome into console lines, optional
 * files and an exit status. RunRepeatScans fills one split through the analysis, prints the
 * reporter's fields, and hands the split to FinishSplit only when the run did not fail. Text goes
 * to standard output, problems to standard error.
 */
#include "RepeatRun.h"

#include <iostream>

#include "ConsoleReporter.h"
#include "Exceptions.h"
#include "FloatText.h"
#include "output/DurableFile.h"
#include "output/RepeatTable.h"
#include "run/RepeatAnalysis.h"
#include "SingleRun.h"
#if defined(MOTTLEX_HAVE_PLOT)
#include "PlotLoader.h"
#endif

namespace mottlex {
namespace {

std::string SavePlot([[maybe_unused]] const TRepeatProfile& split, const std::string& path) {
#if defined(MOTTLEX_HAVE_PLOT)
  return SaveRepeatPlotThroughModule(split, path);
#else
  // This text is treated like any other write problem, so asking for a plot in such a build ends
  // in kExitFailed after the numbers are printed.
  return "cannot write " + path + ": this build draws no plots (it was built without Qt)";
#endif
}

// The split's lines after the fields, its notes, then the plot and the
// table. False when a file could not be written (the reason is on standard
// error).
bool FinishSplit(const TCliOptions& options, const TRepeatProfile& split) {
  for (const auto& [label, value] : RepeatSummary(split)) std::cout << label << ": " << value << '\n';
  for (const std::string& note : split.notes) std::cout << note << '\n';
  // Flushed before the files are tried, so the results come ahead of an error message when both
  // streams share a terminal.
  std::cout << std::flush;
  std::string problem;
  if (options.plotPath) problem = SavePlot(split, *options.plotPath);
  // A plot that failed leaves its reason in `problem`, and the table is then not attempted; only
  // the first reason is reported.
  if (problem.empty() && options.profilePath) {
    problem = WriteFileDurably(*options.profilePath, RepeatTableText(split, ','));
  }
  if (!problem.empty()) std::cerr << "mottlex-cli: " << problem << '\n';
  return problem.empty();
}

}  // namespace

int RunRepeatScans(const TCliOptions& options) {
  UseLocaleDecimalSeparator();
  TConsoleReporter reporter(std::cout);
  TRunOptions runOptions;
  runOptions.profileLags = options.lags.value_or(kDefaultProfileLags);
  runOptions.region = options.region;
  runOptions.threads = options.workers;
  TRepeatProfile split;
  try {
    const TRunResult result = RunRepeatAnalysis(options.inputs, reporter, split, runOptions);
    reporter.PrintFields();
    // A failed run has no split to print; its status depends on the load outcome, as for a single
    // image.
    if (result.end == TRunEnd::Failed) return ExitStatusOf(result);
    return FinishSplit(options, split) ? kExitMeasured : kExitFailed;
  } catch (const EInvalidOp& error) {
    // The fields are printed on this path too, before the error, since the exception skipped the
    // call above.
    reporter.PrintFields();
    std::cerr << "mottlex-cli: " << error.Message() << '\n';
    return kExitInvalidOp;
  }
}

}  // namespace mottlex
