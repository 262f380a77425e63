// mottlex-cli: the window's Execute from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "CliOptions.h"
#include "SingleRun.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const mottlex::TParsedOptions parsed = mottlex::ParseCliOptions(arguments);
  if (parsed.options.help) {
    std::cout << mottlex::CliUsage();
    return mottlex::kExitMeasured;
  }
  if (!parsed.error.empty()) {
    std::cerr << "mottlex-cli: " << parsed.error << "\n\n" << mottlex::CliUsage();
    return mottlex::kExitUsage;
  }
  return mottlex::RunSingleImage(parsed.options);
}
