/*
 * Backs the benchmark programs: prepares the scratch image, runs work or the tool in child
 * processes, and gathers figures from them. Check is the common exit: both fork helpers hand it
 * the child's wait status, so death by a signal counts as failure just like a nonzero exit code.
 * The scratch folder is left for the caller to remove.
 */
#include "BenchFixture.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "BitmapWriter.h"

namespace mottlex::bench {

std::string MakeImageFolder() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp writes the real name over the six X, so the pattern
  // must be a writable string.
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/mottlex-bench-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  const std::string image = pattern + "/noise2000.bmp";
  if (!WriteBytes(image, EncodeBitmap(NoisyBitmap(kImageSide, kImageSide, 2026)))) {
    std::cerr << "cannot write " << image << '\n';
    std::exit(1);
  }
  return image;
}

std::string FolderOf(const std::string& imagePath) { return imagePath.substr(0, imagePath.rfind('/')); }

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
  std::exit(1);
}

double PeakMiB(const std::string& cli, const std::vector<std::string>& arguments) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int nothing = ::open("/dev/null", O_WRONLY);
    ::dup2(nothing, STDOUT_FILENO);
    std::vector<char*> argv{const_cast<char*>(cli.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(cli.c_str(), argv.data());
    // Reached only when exec failed; 127 then makes the parent's Check fail.
    std::_Exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  Check(WIFEXITED(status) && WEXITSTATUS(status) == 0, "mottlex-cli failed on a bench file");
  // Linux counts ru_maxrss in KiB: 65536 becomes 64.0.
  return usage.ru_maxrss / 1024.0;
}

void InChildProcess(const std::function<void()>& work, const char* what) {
  const pid_t child = ::fork();
  Check(child >= 0, what);
  if (child == 0) {
    work();
    std::_Exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  Check(WIFEXITED(status) && WEXITSTATUS(status) == 0, what);
}

double MedianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  // Needs at least one value, since an empty list has no index 0.
  return values[values.size() / 2];
}

}  // namespace mottlex::bench
