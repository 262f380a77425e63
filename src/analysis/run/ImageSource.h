// Where a run's image comes from: a file, opened by the decoders its first
// bytes name, or samples the caller holds in memory (an array from a camera's
// driver), handed to the run through a row reader it can open again.
#pragma once

#include <functional>
#include <string>

#include "decode/ImageDecoder.h"
#include "image/ImageStore.h"

namespace mottlex {

class TImageSource {
 public:
  // Gives a fresh reader over the samples each time (a run may read them
  // twice), or the refusal; a TLoadResult as LoadGrayImage hands back.
  using TOpen = std::function<TLoadResult()>;

  static TImageSource File(std::string path);
  // `name` stands for the samples wherever a file's name would.
  static TImageSource InMemory(TOpen open, std::string name);
  // Samples in memory read from the file at `path` (kept from an earlier
  // run): named, recorded and reported as that file is.
  static TImageSource InMemoryFromFile(TOpen open, std::string path);

  // Opens the image: a file through LoadGrayImage (a bitmap the store holds
  // lands in `store`), samples in memory through their opener.
  TLoadResult Load(TGrayImage& store) const;

  // The file's path as given; empty for samples in memory from no file.
  const std::string& Path() const { return path_; }
  // What a profile records: the file's absolute path, or the samples' name.
  std::string Recorded() const;
  // What messages call it: the file's name, or the samples' name.
  std::string Name() const;

 private:
  TImageSource(std::string path, TOpen open, std::string name)
      : path_(std::move(path)), open_(std::move(open)), name_(std::move(name)) {}

  std::string path_;
  TOpen open_;
  std::string name_;
};

}  // namespace mottlex
