#include "BenchFixture.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "BitmapWriter.h"

namespace mottlex::bench {

std::string MakeImageFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/mottlex-bench-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  const std::string image = pattern + "/noise2000.bmp";
  if (!WriteBytes(image, EncodeBitmap(NoisyBitmap(kImageSide, kImageSide, 2026)))) {
    std::cerr << "cannot write " << image << '\n';
    std::exit(1);
  }
  return image;
}

std::string FolderOf(const std::string& imagePath) { return imagePath.substr(0, imagePath.rfind('/')); }

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

}  // namespace mottlex::bench
