// What the command line asks for, read from its arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mottlex {

struct TCliOptions {
  std::vector<std::string> inputs;
  std::optional<std::string> plotPath;     // --plot FILE.png|FILE.svg
  std::optional<std::string> profilePath;  // --profile FILE.csv
  std::optional<int> lags;                 // --lags N
  bool help = false;

  // Whether the run must gather the noise profile.
  bool WantsProfile() const { return plotPath || profilePath || lags; }
};

struct TParsedOptions {
  TCliOptions options;
  std::string error;  // empty when the arguments are usable
};

TParsedOptions ParseCliOptions(const std::vector<std::string>& arguments);

// The text of --help.
const char* CliUsage();

}  // namespace mottlex
