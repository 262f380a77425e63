// The window program started where no display can be reached: a clear
// message on standard error and exit status 1, not Qt's abort.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "TempFolder.h"

extern char** environ;

namespace {

struct TFinished {
  bool exited = false;  // false when a signal ended it (an abort, a core dump)
  int status = -1;
  std::string standardError;
};

// The environment of this process without anything that names a display,
// plus `extra`.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    if (name != "DISPLAY" && name != "WAYLAND_DISPLAY" && name != "QT_QPA_PLATFORM") entries.push_back(text);
  }
  for (const auto& [name, value] : extra) entries.push_back(name + "=" + value);
  return entries;
}

// Runs the window program in `folder` and waits for it. A program that found
// a display after all would wait for the user: the alarm ends it.
TFinished RunWindowProgram(const std::map<std::string, std::string>& extra, const std::filesystem::path& folder) {
  std::vector<std::string> environment = EnvironmentWith(extra);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const std::filesystem::path errors = folder / "stderr";
  const pid_t child = ::fork();
  if (child == 0) {
    std::FILE* capture = std::fopen(errors.c_str(), "w");
    if (capture == nullptr || ::dup2(::fileno(capture), STDERR_FILENO) < 0 || ::chdir(folder.c_str()) != 0) ::_exit(125);
    ::alarm(60);
    char program[] = MOTTLEX_WINDOW_PATH;
    char* argv[] = {program, nullptr};
    ::execve(program, argv, envp.data());
    ::_exit(125);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  std::ostringstream text;
  text << std::ifstream(errors).rdbuf();
  return {WIFEXITED(status), WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

// Whether something accepts connections on the local socket `name` (a
// leading NUL names one in the abstract namespace).
bool SomethingListensOn(const std::string& name) {
  const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  name.copy(address.sun_path, std::min(name.size(), sizeof address.sun_path - 1));
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size());
  const bool accepted = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  ::close(probe);
  return accepted;
}

// An X display number nothing listens on, neither as a socket file nor in
// the abstract namespace.
std::string UnusedDisplay() {
  for (int number = 7391;; ++number) {
    const std::string digits = std::to_string(number);
    const std::string socket = "/tmp/.X11-unix/X" + digits;
    if (!std::filesystem::exists(socket) && !SomethingListensOn(std::string(1, '\0') + socket)) {
      std::string display(1, ':');
      return display += digits;
    }
  }
}

class NoDisplayTest : public ::testing::TestWithParam<std::map<std::string, std::string>> {};

TEST_P(NoDisplayTest, SaysSoAndExitsWithStatusOne) {
  const mottlex::testing::TTempFolder folder;

  const TFinished run = RunWindowProgram(GetParam(), folder.Path());

  ASSERT_TRUE(run.exited) << "ended by a signal\n" << run.standardError;
  EXPECT_EQ(run.status, 1) << run.standardError;
  EXPECT_NE(run.standardError.find("mottlex: the window cannot open: no display can be reached"), std::string::npos)
      << run.standardError;
  EXPECT_FALSE(std::filesystem::exists(folder / "core"));
}

INSTANTIATE_TEST_SUITE_P(Environments, NoDisplayTest,
                         ::testing::Values(std::map<std::string, std::string>{},
                                           std::map<std::string, std::string>{{"QT_QPA_PLATFORM", "xcb"},
                                                                              {"DISPLAY", UnusedDisplay()}}));

}  // namespace
