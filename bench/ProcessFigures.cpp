// process-figures RUNS SPEEDUP MAX_MIB PROGRAM...: starts each PROGRAM on the
// 2000 x 2000 noisy image RUNS times, the programs taking turns, and reports
// per program the wall time, CPU times, minor page faults and peak resident
// memory of the whole process (from wait4); then the first program's speed-up
// over each other one, checked against SPEEDUP for the second program, and
// its peak memory against MAX_MIB. A PROGRAM written as PATH:nothp runs with
// transparent huge pages disabled for its process.
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchFixture.h"

namespace {

using mottlex::bench::ReadWholeFile;

struct TProgram {
  std::string label;
  std::string path;
  bool hugePagesOff = false;
};

struct TSample {
  double wallMs, userMs, systemMs, peakMiB;
  long minorFaults;
};

double Milliseconds(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

// One process of `program` on `image`, its standard output discarded.
TSample RunOnce(const TProgram& program, const std::string& image) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    const int nothing = ::open("/dev/null", O_WRONLY);
    ::dup2(nothing, STDOUT_FILENO);
    // Inherited across exec: the program then runs as on a system whose
    // transparent huge pages are off.
    if (program.hugePagesOff) ::prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    ::execl(program.path.c_str(), program.path.c_str(), image.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "process-figures: %s failed (status %d)\n", program.path.c_str(), status);
    std::exit(1);
  }
  return {wall.count(), Milliseconds(usage.ru_utime), Milliseconds(usage.ru_stime), usage.ru_maxrss / 1024.0,
          usage.ru_minflt};
}

template <typename Field>
double Median(std::vector<TSample> samples, Field field) {
  std::sort(samples.begin(), samples.end(), [&](const TSample& a, const TSample& b) { return a.*field < b.*field; });
  return static_cast<double>(samples[samples.size() / 2].*field);
}

template <typename Field>
double Largest(const std::vector<TSample>& samples, Field field) {
  double largest = 0;
  for (const TSample& s : samples) largest = std::max(largest, static_cast<double>(s.*field));
  return largest;
}

template <typename Field>
double Smallest(const std::vector<TSample>& samples, Field field) {
  double smallest = static_cast<double>(samples.front().*field);
  for (const TSample& s : samples) smallest = std::min(smallest, static_cast<double>(s.*field));
  return smallest;
}

TProgram ProgramOf(std::string argument) {
  TProgram program;
  const std::string suffix = ":nothp";
  if (argument.size() > suffix.size() && argument.ends_with(suffix)) {
    argument.resize(argument.size() - suffix.size());
    program.hugePagesOff = true;
  }
  // Absolute, since the programs run inside the image's folder.
  char* absolute = ::realpath(argument.c_str(), nullptr);
  if (absolute == nullptr) {
    std::fprintf(stderr, "process-figures: no program %s\n", argument.c_str());
    std::exit(2);
  }
  program.path = absolute;
  std::free(absolute);
  program.label = argument.substr(argument.rfind('/') + 1) + (program.hugePagesOff ? " (THP off)" : "");
  return program;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: process-figures RUNS SPEEDUP MAX_MIB PROGRAM[:nothp] PROGRAM[:nothp]...\n");
    return 2;
  }
  const int runs = std::max(1, std::atoi(argv[1]));
  const double speedupTarget = std::atof(argv[2]);
  const double memoryLimit = std::atof(argv[3]);
  std::vector<TProgram> programs;
  for (int i = 4; i < argc; ++i) programs.push_back(ProgramOf(argv[i]));

  const std::string image = mottlex::bench::MakeImageFolder();
  const std::string folder = mottlex::bench::FolderOf(image);
  if (::chdir(folder.c_str()) != 0) return 1;

  // One untimed run each: the image in the page cache, the programs loaded;
  // and every program must write the same result file.
  std::string expected;
  for (const TProgram& program : programs) {
    RunOnce(program, image);
    const std::string written = ReadWholeFile("resultSD.csv");
    if (expected.empty()) expected = written;
    if (written.empty() || written != expected) {
      std::fprintf(stderr, "process-figures: %s wrote a different resultSD.csv\n", program.label.c_str());
      return 1;
    }
  }

  std::vector<std::vector<TSample>> samples(programs.size());
  for (int run = 0; run < runs; ++run) {
    for (std::size_t p = 0; p < programs.size(); ++p) samples[p].push_back(RunOnce(programs[p], image));
  }

  std::printf("Whole processes on the 2000 x 2000 image, %d runs each, taking turns (median [min..max])\n", runs);
  std::printf("%-28s %26s %9s %9s %13s %11s\n", "program", "wall ms", "user ms", "sys ms", "minor faults",
              "peak RSS");
  for (std::size_t p = 0; p < programs.size(); ++p) {
    const auto& s = samples[p];
    std::printf("%-28s %8.1f [%6.1f..%7.1f] %9.1f %9.1f %13.0f %7.1f MiB\n", programs[p].label.c_str(),
                Median(s, &TSample::wallMs), Smallest(s, &TSample::wallMs), Largest(s, &TSample::wallMs),
                Median(s, &TSample::userMs), Median(s, &TSample::systemMs), Median(s, &TSample::minorFaults),
                Largest(s, &TSample::peakMiB));
  }
  for (std::size_t p = 1; p < programs.size(); ++p) {
    const double speedup = Median(samples[p], &TSample::wallMs) / Median(samples[0], &TSample::wallMs);
    std::printf("%s is %.2fx faster than %s (median wall time)", programs[0].label.c_str(), speedup,
                programs[p].label.c_str());
    if (p == 1) std::printf("; target >= %.0fx %s", speedupTarget, speedup >= speedupTarget ? "met" : "MISSED");
    std::printf("\n");
  }
  const double peak = Largest(samples[0], &TSample::peakMiB);
  std::printf("%s peak resident memory %.1f MiB; target <= %.0f MiB %s\n", programs[0].label.c_str(), peak,
              memoryLimit, peak <= memoryLimit ? "met" : "MISSED");
  std::remove("resultSD.csv");
  std::remove(image.c_str());
  ::rmdir(folder.c_str());
  return 0;
}
