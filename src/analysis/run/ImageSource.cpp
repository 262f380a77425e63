/*
 * A source is told apart by which fields are filled: an opener, when there is one, takes
 * precedence over the path for loading, while a non-empty path takes precedence over the name for
 * naming. Samples kept from a file have both.
 */
#include "run/ImageSource.h"

#include <filesystem>

#include "run/AbsolutePath.h"

namespace mottlex {

TImageSource TImageSource::File(std::string path) { return TImageSource(std::move(path), nullptr, ""); }

TImageSource TImageSource::InMemory(TOpen open, std::string name) {
  return TImageSource("", std::move(open), std::move(name));
}

TImageSource TImageSource::InMemoryFromFile(TOpen open, std::string path) {
  return TImageSource(std::move(path), std::move(open), "");
}

TLoadResult TImageSource::Load(TGrayImage& store) const { return open_ ? open_() : LoadGrayImage(path_, store); }

std::string TImageSource::Recorded() const { return path_.empty() ? name_ : AbsolutePath(path_); }

std::string TImageSource::Name() const {
  return path_.empty() ? name_ : std::filesystem::path(path_).filename().string();
}

}  // namespace mottlex
