// The built mottlex-cli run through the shell, as a user types it.
#pragma once

#include <string>

namespace mottlex::testing {

struct TCliCommandResult {
  int status;          // the exit status; -1 when the process did not exit
  std::string output;  // what it wrote to standard output
};

// Runs `'mottlex-cli' ARGUMENTS REDIRECTION` (arguments already quoted for
// the shell; the redirection says where standard error goes, e.g. "2>&1").
TCliCommandResult RunCliCommand(const std::string& arguments, const std::string& redirection);

}  // namespace mottlex::testing
