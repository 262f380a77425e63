/*
 * Writes a text to a file in one go and returns an empty string or the reason it failed.
 */
#include "TextFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace mottlex {

std::string WriteTextFile(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return "cannot write " + path + ": " + std::strerror(errno);
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // Kept because fclose, which runs even after a short write, may change errno.
  const int error = errno;
  if (std::fclose(file) != 0 || !written) return "cannot write " + path + ": " + std::strerror(written ? errno : error);
  return "";
}

}  // namespace mottlex
