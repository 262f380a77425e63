/*
 * Runs a shell command line through a pipe and returns its exit status with its output.
 */
#include "CliCommand.h"

#include <sys/wait.h>

#include <cstdio>

namespace mottlex::testing {

TCliCommandResult RunCliCommand(const std::string& arguments, const std::string& redirection) {
  const std::string command = std::string("'") + MOTTLEX_CLI_PATH + "' " + arguments + " " + redirection;
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  // pclose waits for the child, so the pipe is drained to its end first.
  const int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

}  // namespace mottlex::testing
