// PNM files through the loader's front door: every form gives exactly the
// samples written, and every fault its own outcome at the row it is in.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "decode/ImageDecoder.h"
#include "PnmWriter.h"
#include "TestFiles.h"

namespace mottlex {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::TScratchDirectory;

// The string arrives as a std::string, so a literal with a zero byte in it would stop there.
// Binary data is therefore appended as Bytes instead of being written in the text.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Takes `head` by value, so the caller's header or image stays as it was. Lets a case join a
// readable header to raw sample bytes.
Bytes operator+(Bytes head, const Bytes& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// What reading a whole file gives: the outcome of opening it, then of the
// rows; the samples of the rows read.
struct TDecoded {
  // To be looked at first: unless its outcome is Loaded, the fields below keep their starting
  // values.
  TLoadResult open;
  TImageInfo info;
  // Stays Loaded when no row was read, so an image of height 0 and a file refused on opening both
  // show Loaded here.
  TLoadOutcome rows = TLoadOutcome::Loaded;
  // Counted from 0; -1 while no row has failed.
  std::int32_t failedRow = -1;
  // Row after row, without gaps. A row that fails adds nothing, not even the samples ahead of its
  // fault.
  std::vector<std::uint16_t> samples;
};

class PnmRowsTest : public ::testing::Test {
 protected:
  // Writes the bytes to a real file, so the loader goes the same way as for a user's file. The
  // file name and `image` are the same in each call, so a loop over cases also loads again and
  // again into one TGrayImage.
  TDecoded Decode(const Bytes& bytes) {
    TDecoded decoded;
    decoded.open = LoadGrayImage(folder.WriteFile("image.pnm", bytes), *image);
    if (decoded.open.outcome != TLoadOutcome::Loaded) return decoded;
    // EXPECT and a return in place of ASSERT, because gtest's ASSERT macros need a function that
    // returns void.
    EXPECT_NE(decoded.open.rows, nullptr);
    if (decoded.open.rows == nullptr) return decoded;
    TRowReader& rows = *decoded.open.rows;
    decoded.info = rows.Info();
    // One buffer serves all rows and is copied out after each. At width 0 it is empty, and the
    // rows are still asked for.
    std::vector<std::uint16_t> row(static_cast<std::size_t>(decoded.info.width));
    for (std::int32_t r = 0; r < decoded.info.height; ++r) {
      // ReadRow gives an empty optional for a good row and the fault otherwise; the empty one is
      // turned into Loaded so that both fit one field.
      decoded.rows = rows.ReadRow(row.data()).value_or(TLoadOutcome::Loaded);
      if (decoded.rows != TLoadOutcome::Loaded) {
        // Reading stops at the first fault, so this is the earliest bad row and `samples` holds
        // exactly the rows before it.
        decoded.failedRow = r;
        break;
      }
      decoded.samples.insert(decoded.samples.end(), row.begin(), row.end());
    }
    return decoded;
  }

  TScratchDirectory folder;
  std::unique_ptr<TGrayImage> image = std::make_unique<TGrayImage>();
};

// ---- Accepted forms ------------------------------------------------------

struct TAcceptedCase {
  std::string name;
  Bytes bytes;
  std::int32_t width;
  std::int32_t height;
  std::uint32_t maxValue;
  // The fewest bits that hold maxValue: 255 needs 8, 256 and 300 need 9, 9 needs 4.
  int bitsPerSample;
  std::vector<std::uint16_t> samples;
};

// The expected size, maxval and samples come from the recipe the file was encoded from, not from
// reading the file back. The bit count is given by hand, so it is checked against a number that no
// code worked out.
TAcceptedCase FromRecipe(const std::string& name, const TPnmRecipe& recipe, int bitsPerSample) {
  return {name, EncodePnm(recipe), recipe.width, recipe.height, recipe.maxval, bitsPerSample, recipe.samples};
}

TPnmRecipe WithLineEnd(TPnmRecipe recipe, const std::string& lineEnd) {
  recipe.lineEnd = lineEnd;
  return recipe;
}

std::vector<TAcceptedCase> AcceptedCases() {
  // A complete P5 file of its own, placed behind a finished 2 x 2 image to show that reading ends
  // with the first.
  const Bytes secondImage = EncodePnm(NoisyPnm(5, 3, 3, 255, 99));
  // The first group goes through the PNM writer; the hand-written texts cover forms chosen byte by
  // byte. In "comments in odd places" the 9, 7 and 8 stand inside comments and must not be taken
  // as numbers: what remains is 3 x 2, maxval 255 and the samples 1 to 6. In the binary case after
  // it, '#' comes behind the header and so is a plain sample, 35.
  return {
      FromRecipe("P5 maxval 255", NoisyPnm(5, 13, 7, 255, 1), 8),
      FromRecipe("P5 maxval 256 takes two bytes", NoisyPnm(5, 9, 4, 256, 2), 9),
      FromRecipe("P5 maxval 1023", NoisyPnm(5, 13, 7, 1023, 3), 10),
      FromRecipe("P5 maxval 65535", NoisyPnm(5, 13, 7, 65535, 4), 16),
      FromRecipe("P5 maxval 1", NoisyPnm(5, 10, 3, 1, 5), 1),
      FromRecipe("P2 maxval 255", NoisyPnm(2, 11, 6, 255, 6), 8),
      FromRecipe("P2 maxval 1023", NoisyPnm(2, 11, 6, 1023, 7), 10),
      FromRecipe("P2 maxval 65535", NoisyPnm(2, 11, 6, 65535, 8), 16),
      FromRecipe("P6 gray maxval 255", NoisyPnm(6, 10, 5, 255, 9), 8),
      FromRecipe("P6 gray maxval 1023", NoisyPnm(6, 10, 5, 1023, 10), 10),
      FromRecipe("P6 gray maxval 65535", NoisyPnm(6, 10, 5, 65535, 11), 16),
      FromRecipe("P3 gray maxval 4095", NoisyPnm(3, 7, 4, 4095, 12), 12),
      FromRecipe("P4 width 13", NoisyPnm(4, 13, 5, 1, 13), 1),
      FromRecipe("P4 width 1", NoisyPnm(4, 1, 6, 1, 14), 1),
      FromRecipe("P4 width 16", NoisyPnm(4, 16, 3, 1, 15), 1),
      FromRecipe("P1 width 13", NoisyPnm(1, 13, 5, 1, 16), 1),
      FromRecipe("P2 CRLF line ends", WithLineEnd(NoisyPnm(2, 6, 4, 300, 17), "\r\n"), 9),
      FromRecipe("P3 CRLF line ends", WithLineEnd(NoisyPnm(3, 5, 3, 255, 18), "\r\n"), 8),
      FromRecipe("P1 CRLF line ends", WithLineEnd(NoisyPnm(1, 9, 3, 1, 19), "\r\n"), 1),
      {"P1 digits without separators", Text("P1\n5 2\n10110\n01001\n"), 5, 2, 1, 1, {1, 0, 1, 1, 0, 0, 1, 0, 0, 1}},
      {"comments in odd places", Text("P2#c\n3#w 9\n2 # h\n#x\n255#m\n1 2#s 7\n3\n# 8\n4 5 6#end"), 3, 2, 255, 8,
       {1, 2, 3, 4, 5, 6}},
      {"a comment ends the binary header", Text("P5 3 1 255#note\n") + Bytes{7, '#', 9}, 3, 1, 255, 8, {7, '#', 9}},
      // Only the one byte after maxval is header: the line feed of CR LF is
      // the first sample.
      {"one whitespace byte before binary data", Text("P5 2 1 255\r\n") + Bytes{5}, 2, 1, 255, 8, {'\n', 5}},
      {"every whitespace byte between fields", Text("P2\t2\v1\f9\r 3\n\t4"), 2, 1, 9, 4, {3, 4}},
      {"leading zeros", Text("P2 002 01 0009 03 04"), 2, 1, 9, 4, {3, 4}},
      {"only the first of concatenated images", Text("P5 2 2 255\n") + Bytes{1, 2, 3, 4} + secondImage, 2, 2, 255, 8,
       {1, 2, 3, 4}},
      {"trailing bytes after a plain image", Text("P2 2 1 255\n10 20\nP2 bad tail x y z"), 2, 1, 255, 8, {10, 20}},
      {"widest image", EncodePnm(NoisyPnm(5, 65535, 1, 255, 20)), 65535, 1, 255, 8,
       NoisyPnm(5, 65535, 1, 255, 20).samples},
      {"width 0", Text("P5 0 3 255\n"), 0, 3, 255, 8, {}},
      {"height 0", Text("P2 4 0 255\n"), 4, 0, 255, 8, {}},
  };
}

// The trace names the form in any failure message. A form that does not open ends the whole test
// at the ASSERT, so the forms after it are not tried in that run.
TEST_F(PnmRowsTest, EveryFormGivesExactlyTheSamplesWritten) {
  for (const TAcceptedCase& form : AcceptedCases()) {
    SCOPED_TRACE(form.name);
    const TDecoded decoded = Decode(form.bytes);
    ASSERT_EQ(decoded.open.outcome, TLoadOutcome::Loaded);
    EXPECT_TRUE(decoded.open.sizeRead);
    EXPECT_EQ(decoded.open.width, form.width);
    EXPECT_EQ(decoded.open.height, form.height);
    EXPECT_EQ(decoded.info.width, form.width);
    EXPECT_EQ(decoded.info.height, form.height);
    EXPECT_EQ(decoded.info.maxValue, form.maxValue);
    EXPECT_EQ(decoded.info.bitsPerSample, form.bitsPerSample);
    // PNM stores its top line first, so no caller has to turn the rows round.
    EXPECT_FALSE(decoded.info.bottomUp);
    // The format has no field for resolution; 0 stands for unknown.
    EXPECT_EQ(decoded.info.pixelsPerMetreX, 0);
    EXPECT_EQ(decoded.info.pixelsPerMetreY, 0);
    EXPECT_EQ(decoded.rows, TLoadOutcome::Loaded);
    // Comparing whole vectors also checks the count, so a missing or an extra row shows up as well
    // as a wrong value.
    EXPECT_EQ(decoded.samples, form.samples);
  }
}

TEST_F(PnmRowsTest, BitFormsStoreOneForBlack) {
  // 0x5B = 0101 1011; the padding bits of the 6-pixel row are set.
  for (const Bytes& bytes : {Text("P4 6 1\n") + Bytes{0x5B}, Text("P1 6 1\n0 1 0 1 1 0")}) {
    const TDecoded decoded = Decode(bytes);
    ASSERT_EQ(decoded.open.outcome, TLoadOutcome::Loaded);
    EXPECT_EQ(decoded.info.maxValue, 1u);
    // The top six bits of 0x5B, 010110, are the pixels. The two set padding bits would appear as
    // extra ones if the row were taken to be 8 wide. The ones are kept as written and not turned
    // into 0 for black.
    EXPECT_EQ(decoded.samples, (std::vector<std::uint16_t>{0, 1, 0, 1, 1, 0}));
  }
}

// ---- Refusals ------------------------------------------------------------

struct TRefusedCase {
  std::string name;
  Bytes bytes;
  // The outcome of opening when failedRow is -1, otherwise that of the row.
  TLoadOutcome outcome;
  // True once both width and height have been read, even when the fault is in the size itself;
  // false for a header that breaks off or goes wrong in the width.
  bool sizeRead;
  std::int32_t failedRow;  // -1: refused on opening
};

// A binary gray file; a case puts its fault in.
Bytes Gray(std::int32_t width, std::int32_t height, std::uint32_t maxval, std::uint32_t seed = 1) {
  return EncodePnm(NoisyPnm(5, width, height, maxval, seed));
}

// `removed` must not exceed the size: the subtraction is unsigned and would wrap to a huge length.
Bytes Cut(Bytes bytes, std::size_t removed) {
  bytes.resize(bytes.size() - removed);
  return bytes;
}

// Overwrites bytes in place, counted from the end, so that a case need not know how long the
// header is. There must be at least `fromEnd` bytes, and no more values than `fromEnd`. With
// Gray(5, 3, 1023), 6 from the end is the third sample of the last row, and 04 00 makes it 1024.
Bytes Patched(Bytes bytes, std::size_t fromEnd, std::initializer_list<std::uint8_t> values) {
  std::size_t at = bytes.size() - fromEnd;
  for (const std::uint8_t value : values) bytes[at++] = value;
  return bytes;
}

std::vector<TRefusedCase> RefusedCases() {
  // Far beyond the 20 digits of the largest 64-bit number, so a parser that merely adds up digits
  // would overflow.
  const std::string digits30(30, '9');
  constexpr auto kCorrupt = TLoadOutcome::CorruptImage;
  constexpr auto kTruncated = TLoadOutcome::InputTruncated;
  constexpr auto kAbove = TLoadOutcome::SampleAboveMaxval;
  // Missing data is expected at two moments. Where the file is too short for its header it is
  // refused on opening: 9 plain samples need at least 17 bytes, and "1 2 3 4" has 7. Where the
  // length would do but numbers are missing, the row tells: "100 200" leaves row 1 one sample
  // short. The huge sizes, 65535 x 32767, pass the pixel limit and fail for want of data, while
  // 65535 x 65535 fails on the limit itself.
  return {
      // Colour.
      {"P6 colour pixel in row 2", Patched(EncodePnm(NoisyPnm(6, 4, 4, 255, 1)), 3 * 4 * 2 - 4, {1, 2, 1}),
       TLoadOutcome::NotGray, true, 2},
      {"P6 16-bit colour pixel", Patched(EncodePnm(NoisyPnm(6, 4, 2, 1000, 1)), 2, {0, 7}), TLoadOutcome::NotGray,
       true, 1},
      {"P3 colour pixel", Text("P3 2 2 255\n1 1 1 2 2 2\n3 3 3 4 5 4\n"), TLoadOutcome::NotGray, true, 1},
      // The first pixel at fault decides; in it, colour before maxval.
      {"colour before maxval in P6", Text("P6 2 1 100\n") + Bytes{1, 1, 1, 101, 0, 0}, TLoadOutcome::NotGray, true, 0},
      {"colour before maxval in P3", Text("P3 2 1 100\n1 1 1 101 0 0\n"), TLoadOutcome::NotGray, true, 0},
      {"first pixel at fault in P6", Text("P6 2 1 100\n") + Bytes{101, 101, 101, 1, 0, 0}, kAbove, true, 0},
      {"first pixel at fault in P3", Text("P3 2 1 100\n101 101 101 1 0 0\n"), kAbove, true, 0},
      // Samples above maxval.
      {"P2 sample above maxval", Text("P2 3 2 100\n0 50 100\n100 101 0\n"), kAbove, true, 1},
      {"P2 sample of 20 digits", Text("P2 2 1 65535\n1 99999999999999999999\n"), kAbove, true, 0},
      {"P5 sample above maxval 200", Patched(Gray(5, 3, 200), 2, {201}), kAbove, true, 2},
      {"P5 sample above maxval 1023", Patched(Gray(5, 3, 1023), 6, {0x04, 0x00}), kAbove, true, 2},
      {"P6 gray pixel above maxval", Text("P6 1 1 1000\n") + Bytes{3, 233, 3, 233, 3, 233}, kAbove, true, 0},
      {"P3 gray pixel above maxval", Text("P3 1 1 7\n8 8 8\n"), kAbove, true, 0},
      // Maxval.
      {"maxval 0", Text("P5 2 2 0\n") + Bytes{0, 0, 0, 0}, kCorrupt, true, -1},
      {"maxval 65536", Text("P5 2 2 65536\n") + Bytes(8, 0), kCorrupt, true, -1},
      {"maxval of 30 digits", Text("P2 1 1 " + digits30 + "\n1\n"), kCorrupt, true, -1},
      // Header cut short.
      {"magic number alone", Text("P5\n"), kCorrupt, false, -1},
      {"width alone", Text("P5 12 "), kCorrupt, false, -1},
      {"no maxval", Text("P2 3 3 "), kCorrupt, true, -1},
      {"maxval closed by the end of the file", Text("P5 0 0 255"), kCorrupt, true, -1},
      {"P4 height closed by the end of the file", Text("P4 8 1"), kCorrupt, true, -1},
      {"comment open at the end of the file", Text("P5 3 3 # size"), kCorrupt, true, -1},
      // Data cut short.
      {"P5 last byte missing", Cut(Gray(7, 5, 255), 1), kTruncated, true, -1},
      {"P5 16-bit half a sample missing", Cut(Gray(7, 5, 1000), 1), kTruncated, true, -1},
      {"P6 last byte missing", Cut(EncodePnm(NoisyPnm(6, 3, 3, 255)), 1), kTruncated, true, -1},
      {"P4 last byte missing", Cut(EncodePnm(NoisyPnm(4, 9, 3, 1)), 1), kTruncated, true, -1},
      {"P2 too few bytes for its samples", Text("P2 3 3 255\n1 2 3 4"), kTruncated, true, -1},
      {"P2 samples missing in the last row", Text("P2 3 2 255\n100 200 255\n100 200\n"), kTruncated, true, 1},
      {"P1 bit missing", Text("P1 3 2\n1 0 1\n0 1 \n\n"), kTruncated, true, 1},
      {"huge P5 over a few bytes", Text("P5 65535 32767 65535\n") + Bytes(16, 7), kTruncated, true, -1},
      {"huge P2 over a few bytes", Text("P2 65535 32767 255\n1 2 3 4 5 6 7 8\n"), kTruncated, true, -1},
      // Garbage.
      {"letter in the width", Text("P5 1x 2 255\n") + Bytes(2, 0), kCorrupt, false, -1},
      {"negative width", Text("P5 -1 2 255\n") + Bytes(2, 0), kCorrupt, false, -1},
      {"sign before maxval", Text("P2 1 1 +255\n1\n"), kCorrupt, true, -1},
      {"letter among P2 samples", Text("P2 2 2 255\n1 2\nx 4\n"), kCorrupt, true, 1},
      {"letter glued to a P2 sample", Text("P2 2 2 255\n1 2\n3a 4\n"), kCorrupt, true, 1},
      {"digit 2 in P1", Text("P1 2 2\n0 1\n2 0\n"), kCorrupt, true, 1},
      // Size.
      {"width of 30 digits", Text("P5 " + digits30 + " 1 255\n"), TLoadOutcome::WidthTooLarge, true, -1},
      {"height of 30 digits", Text("P5 1 " + digits30 + " 255\n"), TLoadOutcome::HeightTooLarge, true, -1},
      {"width 65536", Text("P5 65536 1 255\n") + Bytes(65536, 0), TLoadOutcome::WidthTooLarge, true, -1},
      {"65535 x 65535 pixels", Text("P4 65535 65535\n"), TLoadOutcome::TooManyPixels, true, -1},
  };
}

TEST_F(PnmRowsTest, EveryFaultHasItsOutcomeAtItsRow) {
  for (const TRefusedCase& refused : RefusedCases()) {
    SCOPED_TRACE(refused.name);
    const TDecoded decoded = Decode(refused.bytes);
    EXPECT_EQ(decoded.open.sizeRead, refused.sizeRead);
    // A fault in the header or the file length must leave no reader; a fault in the samples must
    // let the file open and show up in its own row.
    if (refused.failedRow < 0) {
      EXPECT_EQ(decoded.open.outcome, refused.outcome);
      EXPECT_EQ(decoded.open.rows, nullptr);
    } else {
      ASSERT_EQ(decoded.open.outcome, TLoadOutcome::Loaded);
      EXPECT_EQ(decoded.rows, refused.outcome);
      EXPECT_EQ(decoded.failedRow, refused.failedRow);
    }
  }
}

// The one byte of data matters: wrapped to 1 x 1, this would be a complete, valid file and load
// without complaint.
TEST_F(PnmRowsTest, OverlongSizesReadAsTooLargeNotWrapped) {
  // 4294967297 would wrap to 1 in 32 bits.
  const TDecoded decoded = Decode(Text("P5 4294967297 4294967297 255\n") + Bytes{1});
  // Both sides are too large; the width is the one reported.
  EXPECT_EQ(decoded.open.outcome, TLoadOutcome::WidthTooLarge);
  // The exact number kept for an overlong side is left open; it just has to stay above the limit.
  EXPECT_GT(decoded.open.width, 65535);
  EXPECT_GT(decoded.open.height, 65535);
}

}  // namespace
}  // namespace mottlex
