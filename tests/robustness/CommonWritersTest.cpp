// Bitmaps as everyday tools write them, through mottlex-cli: for widths of
// every remainder modulo 4 (the row alignment), each is measured exactly as
// the same picture written as a PNG: the same printed fields and the same
// result file. ImageMagick encodes an RLE8 row with its alignment pixels,
// so that the last run passes the row's end; our writer can do the same.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "BitmapWriter.h"
#include "CliProcess.h"
#include "PngWriter.h"
#include "RunExpectations.h"
#include "TempFolder.h"

namespace mottlex::robustness {
namespace {

namespace fs = std::filesystem;
using testing::TTempFolder;

constexpr int kHeight = 16;
const char kConvert[] = "/usr/bin/convert";
const char kPython[] = "/usr/bin/python3";

// Widths 4k + 0 .. 3, within the image store and past its 2000 pixels.
const std::int32_t kWidths[] = {300, 301, 302, 303, 383, 550, 2001, 4097};

// Top row first: noise over blotches, every gray level present (so that
// tools write the identity palette), and every other row ending in black
// pixels, which an aligned RLE8 row joins to its alignment in one run.
std::vector<std::uint8_t> Picture(std::int32_t width) {
  std::mt19937 random(static_cast<std::uint32_t>(width));
  std::vector<std::uint8_t> samples(static_cast<std::size_t>(width) * kHeight);
  for (std::int32_t r = 0; r < kHeight; ++r) {
    for (std::int32_t c = 0; c < width; ++c) {
      const std::uint32_t blotch = ((r / 4 + c / 9) % 3) * 70;
      samples[static_cast<std::size_t>(r) * width + c] = static_cast<std::uint8_t>(blotch + random() % 110);
    }
    if (r % 2 == 0) std::fill_n(samples.begin() + (r + 1) * width - 2, 2, 0);
  }
  for (std::size_t i = 0; i < 256; ++i) samples[i] = static_cast<std::uint8_t>(i);
  return samples;
}

std::vector<std::uint8_t> PngOf(const std::vector<std::uint8_t>& picture, std::int32_t width) {
  return EncodePng(GrayPng(width, kHeight, TPngColour::Gray, 8, [&](std::int32_t r, std::int32_t c) {
    return picture[static_cast<std::size_t>(r) * width + c];
  }));
}

std::vector<std::uint8_t> OurRle8(const std::vector<std::uint8_t>& picture, std::int32_t width) {
  TBitmapRecipe recipe = GrayBitmap(width, kHeight, [&](std::int32_t r, std::int32_t c) {
    return picture[static_cast<std::size_t>(kHeight - 1 - r) * width + c];  // bottom line first
  });
  recipe.compression = 1;
  recipe.rleAlignedRows = true;
  return EncodeBitmap(recipe);
}

// Runs a program with `arguments`, its output discarded; its exit status.
int RunTool(const std::vector<std::string>& arguments) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    // Kept in memory and dropped with the process: no file, no device.
    const int quiet = ::memfd_create("discarded output", 0);
    ::dup2(quiet, STDOUT_FILENO);
    ::dup2(quiet, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& word : arguments) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool PillowAvailable() { return RunTool({kPython, "-c", "import PIL.Image"}) == 0; }

// A form of the picture, written to `bmp` from the picture itself or from
// its PNG at `png`; false when the writer failed.
struct TWriter {
  const char* name;
  std::function<bool(const std::vector<std::uint8_t>& picture, std::int32_t width, const fs::path& png,
                     const fs::path& bmp)>
      write;
};

std::uint32_t CompressionOf(const fs::path& bitmap) {
  const std::vector<unsigned char> bytes = testing::ReadAllBytes(bitmap);
  if (bytes.size() < 34) return ~0u;
  return bytes[30] | bytes[31] << 8 | bytes[32] << 16 | static_cast<std::uint32_t>(bytes[33]) << 24;
}

void ExpectEveryWidthMeasuredAsThePng(const std::vector<TWriter>& writers) {
  TTempFolder folder;
  for (const std::int32_t width : kWidths) {
    const std::vector<std::uint8_t> picture = Picture(width);
    testing::WriteAllBytes(folder / "picture.png", PngOf(picture, width));
    fs::remove(folder / "resultSD.csv");
    const TCliRun reference = RunCli("picture.png", folder.Path());
    ASSERT_EQ(reference.exitStatus, kExitMeasured) << reference.standardOutput;
    const std::string expected = ReadResultFile(folder.Path());
    ASSERT_EQ(ResultLineCount(expected), 23);
    for (const TWriter& writer : writers) {
      SCOPED_TRACE(std::string(writer.name) + ", width " + std::to_string(width));
      fs::remove(folder / "picture.bmp");
      fs::remove(folder / "resultSD.csv");
      ASSERT_TRUE(writer.write(picture, width, folder / "picture.png", folder / "picture.bmp"));
      const TCliRun run = RunCli("picture.bmp", folder.Path());
      EXPECT_EQ(run.exitStatus, kExitMeasured) << run.standardOutput;
      EXPECT_EQ(run.standardOutput, reference.standardOutput);
      EXPECT_EQ(ReadResultFile(folder.Path()), expected);
    }
  }
}

TEST(CommonWriters, OurRle8WithAlignedRowsMeasuresAsThePng) {
  ExpectEveryWidthMeasuredAsThePng(
      {{"our RLE8, aligned rows", [](const std::vector<std::uint8_t>& picture, std::int32_t width, const fs::path&,
                                     const fs::path& bmp) { return WriteBytes(bmp, OurRle8(picture, width)); }}});
}

// ImageMagick's RLE8 (its default for a gray BMP) and its uncompressed form.
TEST(CommonWriters, ImageMagickBitmapsMeasureAsThePng) {
  if (::access(kConvert, X_OK) != 0) GTEST_SKIP() << kConvert << " is missing: install the Debian package imagemagick";
  auto convert = [](const char* compression, std::uint32_t expectedField) {
    return [compression, expectedField](const std::vector<std::uint8_t>&, std::int32_t, const fs::path& png,
                                        const fs::path& bmp) {
      if (RunTool({kConvert, png.string(), "-compress", compression, bmp.string()}) != 0) return false;
      EXPECT_EQ(CompressionOf(bmp), expectedField) << "ImageMagick no longer writes this form";
      return true;
    };
  };
  ExpectEveryWidthMeasuredAsThePng({{"ImageMagick RLE8", convert("RLE", 1)}, {"ImageMagick plain", convert("None", 0)}});
}

// Pillow writes 8-bit gray bitmaps uncompressed.
TEST(CommonWriters, PillowBitmapsMeasureAsThePng) {
  if (!PillowAvailable()) GTEST_SKIP() << kPython << " cannot import PIL: install the Debian package python3-pil";
  ExpectEveryWidthMeasuredAsThePng(
      {{"Pillow", [](const std::vector<std::uint8_t>&, std::int32_t, const fs::path& png, const fs::path& bmp) {
          return RunTool({kPython, "-c", "import sys; from PIL import Image; Image.open(sys.argv[1]).save(sys.argv[2])",
                          png.string(), bmp.string()}) == 0;
        }}});
}

}  // namespace
}  // namespace mottlex::robustness
