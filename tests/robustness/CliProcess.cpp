/*
 * Starts the command line program in a forked child and turns the child's end into a result the
 * tests can compare. The parent opens the output files and forks; the child redirects its streams,
 * changes folder, perhaps gives up root, and replaces itself with the program. The blocking path
 * then waits, decodes the exit status and reads the files back, while the non-blocking one hands
 * out the process id. Setup failures in the child can reach the parent only as exit status 125,
 * which the blocking path turns into an exception.
 */
#include "CliProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "TempFolder.h"

extern char** environ;

namespace mottlex::robustness {
namespace {

// Serves as both the group id and the user id in DropPrivileges.
constexpr unsigned kNobody = 65534;

const char* const kFieldLabels[] = {"Image Size X",  "Image Size Y",  "Stdev - Hori.",
                                    "Stdev - Hori2", "Stdev - Vert.", "Stdev - Vert2"};

// A closing newline adds no empty last line, but blank lines inside the text are kept: "a\n\nb\n"
// gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The label must start the line and be followed by a colon and a space, so a log line that merely
// mentions a label does not count.
bool IsFieldLine(const std::string& line) {
  for (const char* label : kFieldLabels) {
    if (line.rfind(std::string(label) + ": ", 0) == 0) return true;
  }
  return false;
}

// Gives up root for the unprivileged user; false when the system refuses.
bool DropPrivileges() {
  if (::geteuid() != 0) return true;
  // The order matters: setuid comes last because changing groups needs the root rights it gives
  // up. Clearing the supplementary groups keeps root's group memberships from still opening files.
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

// Inherited LC_ variables, LC_ALL among them, and LANG are left out, so the entry added at the end
// is the sole locale setting.
std::vector<std::string> ChildEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    if (text.rfind("LC_", 0) != 0 && text.rfind("LANG=", 0) != 0) entries.push_back(text);
  }
  entries.push_back("LC_ALL=C");
  return entries;
}

// In the child: never returns. Exit status 125 tells the parent that the
// child could not be set up.
[[noreturn]] void ExecCli(const std::filesystem::path& cli, const std::vector<std::string>& arguments,
                          const std::filesystem::path& directory, TRunAs runAs, int outFd, int errFd) {
  // The duplicates made by dup2 do not carry close-on-exec, so they survive execve while the
  // original descriptors close there.
  if (::dup2(outFd, STDOUT_FILENO) < 0 || ::dup2(errFd, STDERR_FILENO) < 0) ::_exit(125);
  // Done before the user switch, so entering the folder needs only the caller's rights.
  if (::chdir(directory.c_str()) != 0) ::_exit(125);
  if (runAs == TRunAs::Unprivileged && !DropPrivileges()) ::_exit(125);
  std::vector<std::string> environment = ChildEnvironment();
  std::vector<char*> envp;
  // The pointers refer into the strings, so the vector must be complete before this loop and
  // unchanged until execve.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> words{cli.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  ::execve(argv[0], argv.data(), envp.data());
  ::_exit(125);
}

// The unprivileged user may be unable to reach the build folder (a checkout
// in root's home or in a folder made by mktemp -d): it runs a copy in the
// run's own folder, which is open to everyone. The program needs nothing
// else of the build at run time.
std::filesystem::path CliReachableFrom(const testing::TTempFolder& folder) {
  namespace fs = std::filesystem;
  const fs::path copy = folder / "mottlex-cli";
  fs::copy_file(MOTTLEX_CLI_PATH, copy);
  // Amounts to mode 0755: the unprivileged user needs read and execute, not write.
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  return copy;
}

std::string ReadText(const std::filesystem::path& path) {
  const std::vector<unsigned char> bytes = testing::ReadAllBytes(path);
  return {bytes.begin(), bytes.end()};
}

}  // namespace

// Stops at the first field line, so later text is not log; without a field line the whole output
// is.
std::vector<std::string> TCliRun::LogLines() const {
  std::vector<std::string> log;
  for (const std::string& line : Lines(standardOutput)) {
    if (IsFieldLine(line)) break;
    log.push_back(line);
  }
  return log;
}

std::map<std::string, std::string> TCliRun::Fields() const {
  std::map<std::string, std::string> fields;
  for (const std::string& line : Lines(standardOutput)) {
    if (!IsFieldLine(line)) continue;
    // For "Image Size X: 640" the colon is at 12, so the label is the first 12 characters and the
    // text starts at 14. A repeated label keeps its last text.
    const std::size_t colon = line.find(": ");
    fields[line.substr(0, colon)] = line.substr(colon + 2);
  }
  return fields;
}

TCliRun RunCli(const std::string& argument, const std::filesystem::path& workingDirectory, TRunAs runAs) {
  return RunCliWith({"--", argument}, workingDirectory, "", runAs);
}

namespace {

// Starts `cli` with `arguments` as `runAs`; output to the given files.
pid_t StartProcess(const std::filesystem::path& cli, const std::vector<std::string>& arguments,
                   const std::filesystem::path& workingDirectory, const std::string& standardOutputPath,
                   const std::string& standardErrorPath, TRunAs runAs) {
  // The files are opened here: the child may lose the right to open them.
  const int outFd = ::open(standardOutputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int errFd = ::open(standardErrorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (outFd < 0 || errFd < 0) throw std::runtime_error("cannot open the output files of the process");
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  // ExecCli does not return, so everything below runs in the parent alone, which closes its own
  // copies of the descriptors.
  if (child == 0) ExecCli(cli, arguments, workingDirectory, runAs, outFd, errFd);
  ::close(outFd);
  ::close(errFd);
  return child;
}

}  // namespace

// The caller has to wait for the returned process itself; status 125 is not turned into an
// exception here.
int StartCliWith(const std::vector<std::string>& arguments, const std::filesystem::path& workingDirectory,
                 const std::string& standardOutputPath, const std::string& standardErrorPath) {
  return StartProcess(MOTTLEX_CLI_PATH, arguments, workingDirectory, standardOutputPath, standardErrorPath,
                      TRunAs::CurrentUser);
}

TCliRun RunCliWith(const std::vector<std::string>& arguments, const std::filesystem::path& workingDirectory,
                   const std::string& standardOutputPath, TRunAs runAs) {
  // Output goes to files outside the working directory, which may be
  // read-only for the child.
  const testing::TTempFolder capture;
  const std::string outPath = standardOutputPath.empty() ? (capture / "stdout").string() : standardOutputPath;
  const std::string errPath = (capture / "stderr").string();
  const std::filesystem::path cli =
      runAs == TRunAs::Unprivileged ? CliReachableFrom(capture) : std::filesystem::path(MOTTLEX_CLI_PATH);
  const pid_t child = StartProcess(cli, arguments, workingDirectory, outPath, errPath, runAs);
  int status = 0;
  // A signal can interrupt the wait before the child ends, so EINTR means waiting again.
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("waitpid failed");
  }
  TCliRun run;
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Status 125 is reserved for setup failures, so a program that itself ended with 125 would be
  // reported as not started.
  if (run.exitStatus == 125) throw std::runtime_error("could not start " + cli.string());
  if (standardOutputPath.empty()) run.standardOutput = ReadText(outPath);
  run.standardError = ReadText(errPath);
  return run;
}

// The switch cannot be undone, so a child tries it and reports through its exit status, leaving
// the test process as root. Without root it answers true and does not look at the path.
bool CanRunUnprivileged(const std::filesystem::path& mustReach) {
  if (::geteuid() != 0) return true;
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    // setuid called as root also changes the real user id, which is the one access checks.
    const bool switched = DropPrivileges() && ::geteuid() == kNobody;
    ::_exit(switched && ::access(mustReach.c_str(), R_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) < 0) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Without root, DropPrivileges changes nothing, so the answer is the current user.
unsigned UnprivilegedUserId() { return ::geteuid() == 0 ? kNobody : ::geteuid(); }

}  // namespace mottlex::robustness
