// table-figures CLI [FILES [ROUNDS]]: the command line's table mode against
// one process per file, on FILES (default 200) different 2000 x 2000 8-bit
// noisy bitmaps in a scratch folder under $TMPDIR. Reports images per second
// of table mode with one worker and with every processor, of one mottlex-cli
// process per file (one after another, as a shell loop runs them), and of the
// floor: every processor only reading each file and summing its bytes once.
// Also the peak resident memory of the table-mode process (wait4) against
// 64 MiB per worker. Figures are medians of ROUNDS (default 3) rounds.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BitmapWriter.h"

namespace {

namespace fs = std::filesystem;
using mottlex::EncodeBitmap;
using mottlex::TBitmapRecipe;
using mottlex::WriteBytes;
using TClock = std::chrono::steady_clock;

constexpr int kSide = 2000;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr double kWorkerBudgetMiB = 64;
constexpr double kProcessTarget = 5;    // table mode at least 5 x one process per file
constexpr double kFloorShare = 1 / 1.3; // table mode at least 1/1.3 of the floor

struct TRun {
  double seconds = 0;
  double peakMiB = 0;
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "table-figures: %s\n", what.c_str());
  std::exit(1);
}

double SecondsSince(TClock::time_point start) { return std::chrono::duration<double>(TClock::now() - start).count(); }

std::string MakeScratchFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/mottlex-table-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot create a folder under " + pattern);
  return pattern;
}

// Noise from a 64-bit xorshift: fast enough for 800 million pixels.
std::vector<std::string> NoisyBitmapPaths(const std::string& folder, int count) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/noise%03d.bmp", i);
    paths.push_back(folder + name);
  }
  return paths;
}

void WriteNoisyBitmaps(const std::vector<std::string>& paths) {
  TBitmapRecipe recipe;
  recipe.width = kSide;
  recipe.height = kSide;
  recipe.pixels.resize(std::size_t{kSide} * kSide);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    std::uint64_t state = 0x9E3779B97F4A7C15ull * (i + 1);
    for (std::uint8_t& pixel : recipe.pixels) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      pixel = static_cast<std::uint8_t>(state >> 56);
    }
    if (!WriteBytes(paths[i], EncodeBitmap(recipe))) Fail("cannot write " + paths[i]);
  }
}

// One process, standard output to /dev/null, in `folder`; must exit with 0.
TRun RunProcess(const std::vector<std::string>& arguments, const std::string& folder) {
  const TClock::time_point start = TClock::now();
  const pid_t child = ::fork();
  if (child == 0) {
    const int nothing = ::open("/dev/null", O_WRONLY);
    ::dup2(nothing, STDOUT_FILENO);
    if (::chdir(folder.c_str()) != 0) std::_Exit(126);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    std::_Exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Fail(arguments.front() + " failed (status " + std::to_string(status) + ")");
  }
  return {SecondsSince(start), usage.ru_maxrss / 1024.0};
}

TRun RunTable(const std::string& cli, const std::vector<std::string>& files, int workers, const std::string& folder) {
  std::vector<std::string> arguments = {cli, "-j", std::to_string(workers), "-o", folder + "/table.csv"};
  arguments.insert(arguments.end(), files.begin(), files.end());
  return RunProcess(arguments, folder);
}

TRun RunProcessPerFile(const std::string& cli, const std::vector<std::string>& files, const std::string& folder) {
  const TClock::time_point start = TClock::now();
  TRun all;
  for (const std::string& file : files) all.peakMiB = std::max(all.peakMiB, RunProcess({cli, file}, folder).peakMiB);
  all.seconds = SecondsSince(start);
  return all;
}

// The floor: `workers` threads take the files in turn, read each whole into
// a buffer of their own and sum its bytes.
TRun RunFloor(const std::vector<std::string>& files, int workers) {
  std::atomic<std::size_t> next{0};
  std::atomic<std::uint64_t> total{0};
  const TClock::time_point start = TClock::now();
  std::vector<std::thread> threads;
  for (int k = 0; k < workers; ++k) {
    threads.emplace_back([&] {
      std::vector<std::uint8_t> buffer(std::size_t{kSide} * kSide + (1 << 16));
      std::uint64_t sum = 0;
      for (std::size_t i = next++; i < files.size(); i = next++) {
        const int descriptor = ::open(files[i].c_str(), O_RDONLY);
        ssize_t got;
        while ((got = ::read(descriptor, buffer.data(), buffer.size())) > 0) {
          for (ssize_t b = 0; b < got; ++b) sum += buffer[b];
        }
        ::close(descriptor);
      }
      total += sum;
    });
  }
  for (std::thread& thread : threads) thread.join();
  if (total.load() == 0) Fail("the floor read nothing");
  return {SecondsSince(start), 0};
}

// Runs `work` in a child process and returns the seconds it reports. The
// bench process itself stays small: a child it forks starts with the
// parent's resident pages, which wait4 would count as the child's peak.
template <typename Work>
double InChildProcess(Work work) {
  int pipe[2];
  if (::pipe(pipe) != 0) Fail("pipe failed");
  const pid_t child = ::fork();
  if (child == 0) {
    const double seconds = work();
    if (::write(pipe[1], &seconds, sizeof seconds) != sizeof seconds) std::_Exit(1);
    std::_Exit(0);
  }
  ::close(pipe[1]);
  double seconds = -1;
  const bool reported = ::read(pipe[0], &seconds, sizeof seconds) == sizeof seconds;
  ::close(pipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!reported || !WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("a child process of the bench failed");
  return seconds;
}

// The resident memory of this process now, in MiB.
double ResidentMiB() {
  FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  double kib = 0;
  while (status && std::fgets(line, sizeof line, status)) {
    if (std::sscanf(line, "VmRSS: %lf", &kib) == 1) break;
  }
  if (status) std::fclose(status);
  return kib / 1024;
}

template <typename Measure>
TRun Median(int rounds, Measure measure) {
  std::vector<TRun> runs;
  for (int r = 0; r < rounds; ++r) runs.push_back(measure());
  std::sort(runs.begin(), runs.end(), [](const TRun& a, const TRun& b) { return a.seconds < b.seconds; });
  TRun median = runs[runs.size() / 2];
  for (const TRun& run : runs) median.peakMiB = std::max(median.peakMiB, run.peakMiB);
  return median;
}

void PrintRate(const char* label, const TRun& run, std::size_t files) {
  std::printf("%-44s %8.1f images/s  (%.2f s)\n", label, files / run.seconds, run.seconds);
}

void PrintRatio(const char* label, double ratio, double target) {
  std::printf("%-44s %8.2fx  target >= %.2fx %s\n", label, ratio, target, ratio >= target ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) Fail("usage: table-figures CLI [FILES [ROUNDS]]");
  const std::string cli = fs::absolute(argv[1]).string();
  const int count = argc > 2 ? std::atoi(argv[2]) : 200;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
  const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const std::string folder = MakeScratchFolder();
  std::printf("Writing %d noisy %d x %d bitmaps to %s ...\n", count, kSide, kSide, folder.c_str());
  std::fflush(stdout);
  const std::vector<std::string> files = NoisyBitmapPaths(folder, count);
  InChildProcess([&] {
    WriteNoisyBitmaps(files);
    return 0.0;
  });

  const TRun floor = Median(rounds, [&] {
    return TRun{InChildProcess([&] { return RunFloor(files, processors).seconds; })};
  });
  const TRun serial = Median(rounds, [&] { return RunTable(cli, files, 1, folder); });
  const TRun parallel = Median(rounds, [&] { return RunTable(cli, files, processors, folder); });
  const TRun perFile = Median(rounds, [&] { return RunProcessPerFile(cli, files, folder); });

  std::printf("\nTable mode on %d files of %d x %d, %d processors, median of %d rounds\n", count, kSide, kSide,
              processors, rounds);
  PrintRate("table mode, -j 1", serial, files.size());
  PrintRate(("table mode, -j " + std::to_string(processors)).c_str(), parallel, files.size());
  PrintRate("one mottlex-cli process per file", perFile, files.size());
  PrintRate("floor: read and sum every file, all cores", floor, files.size());
  PrintRatio("table mode (all cores) / process per file", perFile.seconds / parallel.seconds, kProcessTarget);
  PrintRatio("table mode (all cores) / floor", floor.seconds / parallel.seconds, kFloorShare);
  std::printf("%-44s %8.2fx\n", "table mode -j all / -j 1", serial.seconds / parallel.seconds);
  const double budget = kWorkerBudgetMiB * processors;
  std::printf("%-44s %8.1f MiB  target <= %.0f MiB (64 MiB per worker) %s\n", "peak memory, table mode -j all",
              parallel.peakMiB, budget, parallel.peakMiB <= budget ? "met" : "MISSED");
  std::printf("%-44s %8.1f MiB  target <= %.0f MiB %s\n", "peak memory, table mode -j 1", serial.peakMiB,
              kWorkerBudgetMiB, serial.peakMiB <= kWorkerBudgetMiB ? "met" : "MISSED");
  std::printf("(peaks include the %.1f MiB the bench process held when it started them)\n", ResidentMiB());

  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return 0;
}
