// Console output of Google Benchmark, followed by a summary of the medians:
// each operation of the tool against its plain counterpart, and the whole run
// against the floor.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace mottlex::bench {

// One line of the summary: the benchmark timing the plain way, the one timing
// the tool, and the speed-up the tool must reach.
struct TComparison {
  std::string label;
  std::string literalName;
  std::string toolName;
  double targetRatio;  // 0: no target
};

// A line of the summary that holds a benchmark to at most `limit` times
// another one (the whole run against the floor, the profile against the run).
struct TCeiling {
  std::string label;
  std::string name;
  std::string baseName;
  double limit;
};

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  TRatioReporter(std::vector<TComparison> comparisons, std::string floorName, std::vector<TCeiling> ceilings);

  void ReportRuns(const std::vector<Run>& runs) override;
  void Finalize() override;

 private:
  struct TFigures {
    double median = 0, min = 0, max = 0;
    double cpuMedian = 0;
    long repetitions = 0;
  };
  void PrintFigures(const std::string& name) const;

  std::vector<TComparison> comparisons_;
  std::string floorName_;
  std::vector<TCeiling> ceilings_;
  std::map<std::string, TFigures> figures_;  // by benchmark name, in ms
};

}  // namespace mottlex::bench
