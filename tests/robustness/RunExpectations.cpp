/*
 * Supplies what a run should log, as whole lists of lines, and reads back the result file it
 * leaves, checking its line ends.
 */
#include "RunExpectations.h"

#include "TempFolder.h"

namespace mottlex::robustness {

std::vector<std::string> LogOf(const std::vector<std::string>& lines) {
  std::vector<std::string> log{Message::kStart};
  log.insert(log.end(), lines.begin(), lines.end());
  return log;
}

std::vector<std::string> MessageLines(const std::string& message) {
  // Only these five messages follow an empty line, so kSuccess gives {"", "Success!!"} while
  // kNoNoise stays one entry.
  const bool emptyLineFirst = message == Message::kInputNotOpened || message == Message::kTruncated ||
                              message == Message::kOutputNotOpened || message == Message::kOutputNotWritten ||
                              message == Message::kSuccess;
  if (emptyLineFirst) return {"", message};
  return {message};
}

int ResultLineCount(const std::string& contents) {
  int lines = 0;
  std::size_t start = 0;
  while (start < contents.size()) {
    const std::size_t end = contents.find("\r\n", start);
    if (end == std::string::npos) return -1;
    // For "a\r\n" end is 1 and the LF sits at 2, so it passes; "a\nb\r\n" has an LF at 1 before
    // end 3.
    if (contents.find('\n', start) < end) return -1;  // a bare LF inside a line
    ++lines;
    start = end + 2;
  }
  return lines;
}

std::string ReadResultFile(const std::filesystem::path& directory) {
  const std::vector<unsigned char> bytes = testing::ReadAllBytes(directory / "resultSD.csv");
  return {bytes.begin(), bytes.end()};
}

}  // namespace mottlex::robustness
