/*
 * Moves the whole process into a fresh folder, so that relative names, among them the result
 * file's, resolve there. The readers split that file into lines and fields for comparison, and
 * mark a missing file or line end in the text instead of throwing.
 */
#include "TestFiles.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace mottlex::testing {

TScratchDirectory::TScratchDirectory() : previous_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(folder_.Path());
}

TScratchDirectory::~TScratchDirectory() {
  std::error_code ignored;
  // Runs before folder_ is destroyed, so the folder is no longer the working directory when it is
  // removed.
  std::filesystem::current_path(previous_, ignored);
}

std::string TScratchDirectory::WriteBitmap(const std::string& name, const TBitmapRecipe& recipe) const {
  return WriteFile(name, EncodeBitmap(recipe));
}

std::string TScratchDirectory::WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  if (!WriteBytes(Path() + "/" + name, bytes)) throw std::runtime_error("cannot write " + name);
  return name;
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return "<missing>";
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// "a" CR LF "b" gives "a" and "b<no CR LF>"; a final CR LF adds no empty line. A missing file
// gives the single line "<missing><no CR LF>".
std::vector<std::string> ResultLines() {
  const std::string content = ReadWholeFile("resultSD.csv");
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < content.size()) {
    const std::size_t end = content.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(content.substr(start) + "<no CR LF>");
      break;
    }
    lines.push_back(content.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::vector<std::string> ResultFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  // Empty fields are kept: "a,,b" gives three. Quotes have no special meaning.
  for (std::size_t comma; (comma = line.find(',', start)) != std::string::npos; start = comma + 1) {
    fields.push_back(line.substr(start, comma - start));
  }
  fields.push_back(line.substr(start));
  return fields;
}

}  // namespace mottlex::testing
