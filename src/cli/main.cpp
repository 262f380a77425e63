// mottlex-cli: the window's Execute from the command line, one image at a
// time, many into one table, or repeat scans of one target.
#include <iostream>
#include <string>
#include <vector>

#include "CliOptions.h"
#include "RepeatRun.h"
#include "SingleRun.h"
#include "StandardOutput.h"
#include "run/TableInputs.h"
#include "TableRun.h"
#include "VersionText.h"

namespace {

bool AsksForTable(const mottlex::TCliOptions& options) {
  if (options.repeat) return false;
  return options.table || options.inputs.size() > 1 || mottlex::IsFolder(options.inputs.front());
}

int UsageError(const std::string& error) {
  std::cerr << "mottlex-cli: " << error << "\n\n" << mottlex::CliUsage();
  return mottlex::kExitUsage;
}

// A run's own failure status stands; a lost output turns success into failure.
int WithOutputChecked(int status) {
  const bool flushed = mottlex::FlushStandardOutput();
  return flushed || status != mottlex::kExitMeasured ? status : mottlex::kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  mottlex::WatchStandardOutput();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const mottlex::TParsedOptions parsed = mottlex::ParseCliOptions(arguments);
  if (parsed.options.help) {
    std::cout << mottlex::CliUsage();
    return WithOutputChecked(mottlex::kExitMeasured);
  }
  if (parsed.options.version) {
    std::cout << mottlex::VersionText();
    return WithOutputChecked(mottlex::kExitMeasured);
  }
  if (!parsed.error.empty()) return UsageError(parsed.error);
  const bool table = AsksForTable(parsed.options);
  const std::string modeError = mottlex::ModeError(parsed.options, table);
  if (!modeError.empty()) return UsageError(modeError);
  if (table) return WithOutputChecked(mottlex::RunTable(parsed.options));
  if (parsed.options.repeat) return WithOutputChecked(mottlex::RunRepeatScans(parsed.options));
  return WithOutputChecked(mottlex::RunSingleImage(parsed.options));
}
