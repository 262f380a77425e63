/*
 * Flattens a mix of files and folders into one list of images. Inputs that are not folders pass
 * through unchecked, so a missing file shows up only when it is measured. Folders are listed one
 * level deep, and file system errors become flags in the result.
 */
#include "run/TableInputs.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace mottlex {
namespace {

namespace fs = std::filesystem;

std::string Lowercase(std::string text) {
  // tolower is undefined for negative values other than EOF, which a plain char above 127 may
  // become.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The image names directly in `folder`, sorted; false when it cannot be listed.
bool ListImages(const std::string& folder, std::vector<std::string>& names) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return false;
  for (; entries != fs::directory_iterator(); entries.increment(error)) {
    if (error) return false;
    std::error_code typeError;
    const std::string name = entries->path().filename().string();
    if (HasImageEnding(name) && entries->is_regular_file(typeError)) names.push_back(name);
  }
  // A failed increment turns the iterator into the end iterator, so the loop just stops and the
  // error is seen here.
  if (error) return false;
  std::sort(names.begin(), names.end());
  return true;
}

std::string Joined(const std::string& folder, const std::string& name) {
  // `folder` must not be empty, since back() needs a character; IsFolder has already refused empty
  // paths.
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

bool IsFolder(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_directory(path, error);
}

bool HasImageEnding(const std::string& name) {
  static const char* const kEndings[] = {".bmp", ".png", ".tif", ".tiff", ".pgm", ".ppm", ".pbm", ".pnm"};
  const std::string lower = Lowercase(name);
  return std::any_of(std::begin(kEndings), std::end(kEndings), [&](const std::string& ending) {
    // The strict size test asks for something before the ending: "a.PNG" passes, ".png" alone does
    // not.
    return lower.size() > ending.size() && lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0;
  });
}

TExpandedInputs ExpandInputs(const std::vector<std::string>& inputs) {
  TExpandedInputs expanded;
  for (const std::string& input : inputs) {
    if (!IsFolder(input)) {
      expanded.images.push_back({input, false});
      continue;
    }
    std::vector<std::string> names;
    if (!ListImages(input, names)) {
      expanded.images.push_back({input, true});
    } else if (names.empty()) {
      expanded.foldersWithoutImages.push_back(input);
    }
    for (const std::string& name : names) expanded.images.push_back({Joined(input, name), false});
  }
  return expanded;
}

}  // namespace mottlex
