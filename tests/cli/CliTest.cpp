// mottlex-cli as a user runs it: output, result file and exit status.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "BitmapWriter.h"
#include "Fixtures.h"
#include "TestFiles.h"

namespace mottlex {
namespace {

using testing::TScratchDirectory;

struct TProcessResult {
  int status;
  std::string output;  // standard output and standard error, in that order
};

// Runs the companion with `arguments` (already quoted for the shell).
TProcessResult RunCli(const std::string& arguments) {
  const std::string command = std::string("'") + MOTTLEX_CLI_PATH + "' " + arguments + " 2>stderr.txt";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  const int status = ::pclose(pipe);
  output += testing::ReadWholeFile("stderr.txt");
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(CommandLine, PrintsTheLogThenTheWindowFields) {
  TScratchDirectory folder;
  folder.WriteBitmap("stripes.bmp", testing::VerticalStripes());
  const TProcessResult result = RunCli("stripes.bmp");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output,
            "I am working...\n"
            "\n"
            "Success!!\n"
            "Image Size X: 12\n"
            "Image Size Y: 11\n"
            "Stdev - Hori.: 1.4088\n"
            "Stdev - Hori2: 0\n"
            "Stdev - Vert.: 0\n"
            "Stdev - Vert2: 0\n");
  EXPECT_EQ(testing::ResultLines().size(), 23u);
}

TEST(CommandLine, ExitStatusTellsHowTheRunEnded) {
  TScratchDirectory folder;
  folder.WriteBitmap("flat.bmp", testing::Uniform(20, 20, 5));
  folder.WriteBitmap("narrow.bmp", NoisyBitmap(5, 100));
  folder.WriteBitmap("-dash.bmp", testing::VerticalStripes());
  const struct {
    const char* arguments;
    int status;
    const char* expectedText;
  } cases[] = {
      {"flat.bmp", 0, "This image has no noise.\n"},
      {"missing.bmp", 1, "I can not open an input file.\n"},
      {"narrow.bmp", 3, "mottlex-cli: Invalid floating point operation"},
      {"", 2, "no FILE given"},
      {"a.bmp b.bmp", 2, "only one FILE"},
      {"--frobnicate", 2, "unknown option"},
      {"--help", 0, "Exit status:"},
      {"-- -dash.bmp", 0, "Success!!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    const TProcessResult result = RunCli(c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.output.find(c.expectedText), std::string::npos) << result.output;
  }
}

}  // namespace
}  // namespace mottlex
