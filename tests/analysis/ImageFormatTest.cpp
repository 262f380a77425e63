// Which decoder the first bytes of a file choose, and what the front door
// does with formats it refuses outright.
#include "decode/Decoders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "decode/ImageDecoder.h"
#include "TestFiles.h"

namespace mottlex {
namespace {

using testing::TScratchDirectory;

std::vector<std::uint8_t> BytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// Most near misses are a byte short or a byte off. Signatures holding a zero byte are built with
// an explicit length, since a plain literal would end at that zero. A PNM needs a third byte,
// whitespace or '#', after its digit, so "P5" alone is unknown, while "BM" is enough for a bitmap.
TEST(ImageFormatTest, SignaturesAndTheirNearMisses) {
  struct {
    std::string bytes;
    TImageFormat expected;
  } cases[] = {
      {std::string("\x89PNG\r\n\x1a\n", 8), TImageFormat::Png},
      {std::string("\x89PNG\r\n\x1a", 7), TImageFormat::Unknown},  // a short file
      {std::string("\x89PNG\n\n\x1a\n", 8), TImageFormat::Unknown},
      {std::string("II*\0", 4), TImageFormat::Tiff},
      {std::string("MM\0*", 4), TImageFormat::Tiff},
      {std::string("II+\0", 4), TImageFormat::Tiff},
      {std::string("MM\0+", 4), TImageFormat::Tiff},
      {std::string("II*", 3), TImageFormat::Unknown},
      {std::string("MM*\0", 4), TImageFormat::Unknown},
      {"\xFF\xD8\xFF", TImageFormat::Jpeg},
      {"\xFF\xD8\xFF\xE1", TImageFormat::Jpeg},
      {"\xFF\xD8", TImageFormat::Unknown},
      {"\xFF\xD8\xFE", TImageFormat::Unknown},
      {"P1 ", TImageFormat::Pnm},
      {"P2\n", TImageFormat::Pnm},
      {"P3\t", TImageFormat::Pnm},
      {"P4\r", TImageFormat::Pnm},
      {"P5#", TImageFormat::Pnm},
      {"P6 ", TImageFormat::Pnm},
      {"P5", TImageFormat::Unknown},
      {"P0 ", TImageFormat::Unknown},
      {"P7 ", TImageFormat::Unknown},
      {"P5x", TImageFormat::Unknown},
      {"BM", TImageFormat::Bitmap},
      {"B", TImageFormat::Unknown},
      {"GIF89a", TImageFormat::Unknown},
      {"", TImageFormat::Unknown},
  };
  for (const auto& sample : cases) {
    SCOPED_TRACE(::testing::PrintToString(sample.bytes));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(sample.bytes.data());
    EXPECT_EQ(SniffImageFormat(bytes, sample.bytes.size()), sample.expected);
  }
}

// Starts each test with a store of recognisable content, so that a refusal can be shown to have
// left it alone.
class ImageLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fills every byte, so a one-byte sample reads back as 0x33, the value StoreUntouched compares
    // with.
    std::memset(image->samples, 0x33, sizeof image->samples);
    image->width = 7;
    image->height = 8;
  }

  // The default name has no bitmap extension, so a test that gives none cannot get NotBitmap
  // merely through the name.
  TLoadResult Load(const std::string& bytes, const std::string& name = "input.img") {
    return LoadGrayImage(folder.WriteFile(name, BytesOf(bytes)), *image);
  }

  // Looks at the size and the first sample, not at the whole store.
  bool StoreUntouched() const { return image->width == 7 && image->height == 8 && image->samples[0][0] == 0x33; }

  TScratchDirectory folder;
  // The samples are an array inside the object, as the sizeof in SetUp requires, so the image is
  // held on the heap and not within the fixture.
  std::unique_ptr<TGrayImage> image = std::make_unique<TGrayImage>();
};

TEST_F(ImageLoaderTest, JpegIsRefusedWithoutDecoding) {
  // A bare signature over garbage: nothing past the three bytes is looked at.
  for (const std::string& file : {std::string("\xFF\xD8\xFF"), std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0garbage", 17)}) {
    const TLoadResult result = Load(file);
    EXPECT_EQ(result.outcome, TLoadOutcome::LossyJpeg);
    EXPECT_FALSE(result.sizeRead);
    EXPECT_EQ(result.rows, nullptr);
    EXPECT_TRUE(StoreUntouched());
  }
}

// Bytes of no format: "not a supported image", unless the name says the
// user meant a bitmap, which then hears that the file is none.
TEST_F(ImageLoaderTest, UnknownBytesAreRefusedByTheirName) {
  // Only the last extension counts, in any case of letters: "input.bmp.txt" is no bitmap name, and
  // neither is "bmp", which has no dot. ".bmp" is one, although nothing stands before the dot.
  const struct {
    const char* name;
    TLoadOutcome outcome;
  } names[] = {
      {"input.png", TLoadOutcome::NotSupportedImage}, {"input.tif", TLoadOutcome::NotSupportedImage},
      {"input.pgm", TLoadOutcome::NotSupportedImage}, {"input", TLoadOutcome::NotSupportedImage},
      {"input.bmp.txt", TLoadOutcome::NotSupportedImage}, {"bmp", TLoadOutcome::NotSupportedImage},
      {"input.bmp", TLoadOutcome::NotBitmap},         {"INPUT.BMP", TLoadOutcome::NotBitmap},
      {"input.Bmp", TLoadOutcome::NotBitmap},         {".bmp", TLoadOutcome::NotBitmap},
  };
  // Each content is tried under each name, so the outcome is shown to hang on the name alone. The
  // contents include an empty file, and a bitmap and a PNG signature each cut one byte short.
  for (const std::string& file : {std::string(), std::string("B"), std::string("GIF89a\x01\0\x01\0", 10),
                                  std::string("P7 332\n"), std::string("\x89PNG\r\n\x1a", 7)}) {
    for (const auto& name : names) {
      SCOPED_TRACE(::testing::PrintToString(file) + " named " + name.name);
      const TLoadResult result = Load(file, name.name);
      EXPECT_EQ(result.outcome, name.outcome);
      EXPECT_FALSE(result.sizeRead);
      EXPECT_EQ(result.rows, nullptr);
      EXPECT_TRUE(StoreUntouched());
    }
  }
  // A bitmap's signature is a bitmap whatever the name: cut short, it says so.
  EXPECT_EQ(Load("BM", "input.png").outcome, TLoadOutcome::InputTruncated);
}

// The garbage files are checked for what they must not answer, as the exact refusal is left to
// each reader. The PNG and the bitmap have one definite outcome each.
TEST_F(ImageLoaderTest, EachSignatureReachesItsOwnDecoder) {
  // Signatures over garbage: each format's reader refuses them in its own
  // terms, never with the bitmap loader's or the JPEG refusal.
  for (const std::string& file : {std::string("II*\0garbage-garbage", 19), std::string("MM\0*garbage-garbage", 19),
                                  std::string("P5\ngarbage"), std::string("P2 garbage")}) {
    SCOPED_TRACE(::testing::PrintToString(file));
    const TLoadResult result = Load(file);
    EXPECT_NE(result.outcome, TLoadOutcome::NotBitmap);
    EXPECT_NE(result.outcome, TLoadOutcome::LossyJpeg);
    EXPECT_TRUE(StoreUntouched());
  }
  // A whole signature, then a chunk that announces 13 bytes (0x0d) and ends after its type. The
  // PNG reader therefore runs out of input; a file not recognised as PNG would give
  // NotSupportedImage under this name.
  const TLoadResult png = Load(std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
  EXPECT_EQ(png.outcome, TLoadOutcome::InputTruncated);
  // The one load here that succeeds. `rows` is null as it is after the refusals, so null does not
  // mean failure: the bitmap goes into the store itself, whose width changes from the 7 of SetUp
  // to 5.
  const TLoadResult bitmap = LoadGrayImage(folder.WriteBitmap("input.bmp", NoisyBitmap(5, 4)), *image);
  EXPECT_EQ(bitmap.outcome, TLoadOutcome::Loaded);
  EXPECT_EQ(bitmap.rows, nullptr);
  EXPECT_EQ(image->width, 5);
}

}  // namespace
}  // namespace mottlex
