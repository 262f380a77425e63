/*
 * Prints the usual console report while collecting the wall and CPU times of the aggregate runs,
 * then turns them into a table of ratios. ReportRuns fills a map keyed by benchmark function name,
 * and Finalize reads it, so the summary covers only what was reported before Finalize. A benchmark
 * absent from the map gets a placeholder instead of figures and no ratio.
 */
#include "RatioReporter.h"

#include <unistd.h>

#include <cstdio>

namespace mottlex::bench {
namespace {

// The multipliers are units per second, so 2500 in a run timed in microseconds gives 2500 * 1e3 /
// 1e6 = 2.5 ms.
double Milliseconds(double timeInRunUnit, const benchmark::BenchmarkReporter::Run& run) {
  return timeInRunUnit * benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
         benchmark::GetTimeUnitMultiplier(run.time_unit);
}

// A ratio equal to the target counts as met in both directions; a target of 0 or below gives no
// verdict.
const char* Verdict(double ratio, double target, bool atLeast) {
  if (target <= 0) return "";
  return (atLeast ? ratio >= target : ratio <= target) ? "met" : "MISSED";
}

}  // namespace

// Colour is used only when standard output is a terminal, which keeps escape codes out of pipes
// and files.
TRatioReporter::TRatioReporter(std::vector<TComparison> comparisons, std::string floorName,
                               std::vector<TCeiling> ceilings)
    : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular),
      comparisons_(std::move(comparisons)),
      floorName_(std::move(floorName)),
      ceilings_(std::move(ceilings)) {}

void TRatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // Single repetitions are skipped, so a benchmark run without repetitions has no aggregates and
    // never enters the map.
    if (run.run_type != Run::RT_Aggregate || run.error_occurred) continue;
    TFigures& figures = figures_[run.run_name.function_name];
    figures.repetitions = run.repetitions;
    const double wall = Milliseconds(run.GetAdjustedRealTime(), run);
    if (run.aggregate_name == "median") {
      figures.median = wall;
      figures.cpuMedian = Milliseconds(run.GetAdjustedCPUTime(), run);
    }
    // The library does not compute "min" and "max" by itself; unless the benchmark registers
    // statistics with these names, both stay 0.
    if (run.aggregate_name == "min") figures.min = wall;
    if (run.aggregate_name == "max") figures.max = wall;
  }
}

void TRatioReporter::PrintFigures(const std::string& name) const {
  const auto found = figures_.find(name);
  if (found == figures_.end()) {
    std::printf(" %27s", "(not run)");
    return;
  }
  const TFigures& f = found->second;
  std::printf(" %8.3f [%7.3f..%8.3f]", f.median, f.min, f.max);
}

void TRatioReporter::Finalize() {
  ConsoleReporter::Finalize();
  auto median = [this](const std::string& name) {
    const auto found = figures_.find(name);
    return found == figures_.end() ? 0.0 : found->second.median;
  };
  auto cpuMedian = [this](const std::string& name) {
    const auto found = figures_.find(name);
    return found == figures_.end() ? 0.0 : found->second.cpuMedian;
  };
  // The heading takes its count from the first benchmark in name order, so it describes the others
  // only if they share that count.
  long repetitions = figures_.empty() ? 0 : figures_.begin()->second.repetitions;
  std::printf("\nSummary: wall-clock ms per call, median [min..max] of %ld repetitions;\n"
              "speed-ups are ratios of the wall-clock medians, (cpu) of the CPU-time medians\n",
              repetitions);
  std::printf("%-20s %27s %27s %9s %9s %8s\n", "operation", "plain way", "mottlex", "speed-up", "(cpu)", "target");
  for (const TComparison& c : comparisons_) {
    std::printf("%-20s", c.label.c_str());
    PrintFigures(c.literalName);
    PrintFigures(c.toolName);
    const double tool = median(c.toolName);
    const double plain = median(c.literalName);
    // A lookup that finds nothing yields 0, so this test also prevents a division by zero; the row
    // still ends after its figures.
    if (tool > 0 && plain > 0) {
      const double ratio = plain / tool;
      const double cpuTool = cpuMedian(c.toolName);
      std::printf(" %8.2fx %8.2fx", ratio, cpuTool > 0 ? cpuMedian(c.literalName) / cpuTool : 0.0);
      if (c.targetRatio > 0) std::printf(" >=%4.0fx %s", c.targetRatio, Verdict(ratio, c.targetRatio, true));
    }
    std::printf("\n");
  }
  std::printf("%-20s %27s", "floor: rows + grid", "");
  PrintFigures(floorName_);
  std::printf("\n");
  for (const TCeiling& c : ceilings_) {
    const double base = median(c.baseName);
    const double value = median(c.name);
    if (base <= 0 || value <= 0) continue;
    // Here lower is better, the inverse of the speed-up above: 12 ms over a base of 10 ms gives
    // 1.20x, which meets a limit of 1.5.
    const double ratio = value / base;
    const double cpuBase = cpuMedian(c.baseName);
    std::printf("%-20s %27s %27s %8.2fx %8.2fx <=%4.1fx %s\n", c.label.c_str(), "", "", ratio,
                cpuBase > 0 ? cpuMedian(c.name) / cpuBase : 0.0, c.limit, Verdict(ratio, c.limit, false));
  }
  std::fflush(stdout);
}

}  // namespace mottlex::bench
