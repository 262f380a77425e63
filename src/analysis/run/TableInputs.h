// The images a table measures: the inputs as given, each folder replaced by
// the supported images directly in it.
#pragma once

#include <string>
#include <vector>

namespace mottlex {

struct TTableInput {
  std::string path;  // as given; a folder's images as folder/name
  bool unreadableFolder = false;
};

struct TExpandedInputs {
  std::vector<TTableInput> images;
  std::vector<std::string> foldersWithoutImages;
};

// Whether `path` names a folder (following links).
bool IsFolder(const std::string& path);

// Whether a file name ends in one of the image endings the table takes from
// folders (.bmp .png .tif .tiff .pgm .ppm .pbm .pnm, any case).
bool HasImageEnding(const std::string& name);

// Folders contribute their regular files with an image ending, sorted by
// name (byte order); other inputs stay as they are, in their order.
TExpandedInputs ExpandInputs(const std::vector<std::string>& inputs);

}  // namespace mottlex
