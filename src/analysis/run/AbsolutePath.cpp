/*
 * Anchors a path at the current directory and tidies it textually, without resolving symbolic
 * links on disk.
 */
#include "run/AbsolutePath.h"

#include <filesystem>

namespace mottlex {

std::string AbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

}  // namespace mottlex
