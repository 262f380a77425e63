// Samples in memory (the Python module's arrays) read in place by the run:
// every layout gives the numbers of the same picture in a file, and arrays
// no file could be are refused with a file's messages, the earlier result
// file kept.
#include "decode/SampleArray.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "Exceptions.h"
#include "PnmWriter.h"
#include "RecordingReporter.h"
#include "run/AnalysisRun.h"
#include "run/RepeatAnalysis.h"
#include "TestFiles.h"

namespace mottlex {
namespace {

using testing::ReadWholeFile;
using testing::TRecordingReporter;
using testing::TScratchDirectory;

// `samples` (top row first) laid out in memory one way or another, with the
// array description that reads them.
struct TLaidOut {
  // The array points into this buffer. Moving a TLaidOut keeps the buffer and the pointer valid,
  // while a copy's array would still point into the original's bytes.
  std::vector<std::uint8_t> bytes;
  TSampleArray array;
};

// A new layout needs its case in LayOut and its place in the list of the first test, which is
// written out by hand. The failure trace prints the layout as its position here, counted from 0.
enum class TLayout { RowsFirst, ColumnsFirst, Flipped, PaddedSlice, EverySecondColumn, Unaligned };

// Sample (r, c) goes to byte offset + r * rowStep + c * columnStep. Steps, offset and size are all
// in bytes, and the defaults set before the switch describe rows packed without gaps.
TLaidOut LayOut(const TPnmRecipe& picture, int sampleBytes, TLayout layout) {
  const std::int64_t rows = picture.height, columns = picture.width, b = sampleBytes;
  std::int64_t rowStep = columns * b, columnStep = b, offset = 0, size = rows * columns * b;
  switch (layout) {
    case TLayout::RowsFirst: break;
    // With 3 rows of 4 two-byte samples the next row is 2 bytes on and the next column 6.
    case TLayout::ColumnsFirst: rowStep = b, columnStep = rows * b; break;
    // The first sample lies last in the buffer and both steps go backwards, so the picture's last
    // sample lands on byte 0.
    case TLayout::Flipped: rowStep = -columns * b, columnStep = -b, offset = size - b; break;
    case TLayout::PaddedSlice:
      // The picture sits inside a larger one, with 2 spare rows above and below, 3 spare columns
      // to the left and 2 to the right. The size uses the row step just set, so the order of these
      // assignments matters.
      rowStep = (columns + 5) * b, offset = (2 * (columns + 5) + 3) * b, size = (rows + 4) * rowStep;
      break;
    // The gaps between columns double each row, and the size again depends on the row step
    // assigned before it.
    case TLayout::EverySecondColumn: rowStep = 2 * columns * b, columnStep = 2 * b, size = rows * rowStep; break;
    // One byte of lead puts two-byte samples at odd addresses.
    case TLayout::Unaligned: offset = 1, size += 1; break;
  }
  TLaidOut laid;
  // Bytes outside the picture are not zero, so a reader that strays into padding or gaps gets 0xEE
  // or 0xEEEE and the numbers change.
  laid.bytes.assign(static_cast<std::size_t>(size), 0xEE);
  for (std::int64_t r = 0; r < rows; ++r) {
    for (std::int64_t c = 0; c < columns; ++c) {
      const std::uint16_t sample = picture.samples[static_cast<std::size_t>(r * columns + c)];
      std::uint8_t* at = laid.bytes.data() + offset + r * rowStep + c * columnStep;
      // One byte keeps only the low 8 bits, so the caller must ask for two bytes once samples pass
      // 255. The memcpy allows odd addresses and stores the sample in the machine's own byte
      // order.
      if (b == 1) *at = static_cast<std::uint8_t>(sample);
      else std::memcpy(at, &sample, 2);
    }
  }
  // The bits start at the full width of the sample; tests that need fewer lower them afterwards.
  laid.array = {laid.bytes.data() + offset, rows, columns, rowStep, columnStep, sampleBytes, 8 * sampleBytes};
  return laid;
}

// The lambda copies the description, not the samples, so the bytes must outlive every run on this
// source. It can be called again, giving a fresh reader over the same memory.
TImageSource InMemory(const TSampleArray& array) {
  return TImageSource::InMemory([array] { return OpenSampleArray(array); }, "array");
}

// A run's result file's text and the profile's sums.
struct TMeasured {
  TRunResult result;
  std::string text;
  TNoiseProfile profile;
};

TMeasured Measure(const TImageSource& source, const std::function<void(TRunOptions&)>& change = {}) {
  TMeasured measured;
  TRecordingReporter reporter;
  auto store = std::make_unique<TGrayImage>();
  TRunOptions options;
  options.resultFile = "";
  options.resultText = &measured.text;
  options.store = store.get();
  options.profile = &measured.profile;
  // The change comes after the defaults, so it can override them. The check is needed because
  // calling an empty std::function throws.
  if (change) change(options);
  measured.result = RunAnalysis(source, reporter, options);
  return measured;
}

TEST(SampleArray, EveryLayoutGivesTheNumbersOfTheSamePictureInAFile) {
  const TScratchDirectory folder;
  // These cover one-byte samples, 12 bits held in two bytes, and two bytes used in full.
  for (const std::uint32_t maxval : {255u, 4095u, 65535u}) {
    // Unequal sides make a mix-up of rows and columns show in the numbers.
    const TPnmRecipe picture = NoisyPnm(5, 37, 29, maxval, maxval);
    const std::string file = folder.WriteFile("picture.pgm", EncodePnm(picture));
    const TMeasured fromFile = Measure(TImageSource::File(file));
    ASSERT_EQ(fromFile.result.end, TRunEnd::Measured);
    for (const TLayout layout : {TLayout::RowsFirst, TLayout::ColumnsFirst, TLayout::Flipped, TLayout::PaddedSlice,
                                 TLayout::EverySecondColumn, TLayout::Unaligned}) {
      TLaidOut laid = LayOut(picture, maxval > 255 ? 2 : 1, layout);
      laid.array.bits = maxval == 4095 ? 12 : laid.array.bits;
      const TMeasured fromArray = Measure(InMemory(laid.array));
      SCOPED_TRACE("maxval " + std::to_string(maxval) + ", layout " + std::to_string(static_cast<int>(layout)));
      EXPECT_EQ(fromArray.result.end, TRunEnd::Measured);
      EXPECT_EQ(fromArray.text, fromFile.text);
      EXPECT_EQ(fromArray.profile.bitsPerSample, fromFile.profile.bitsPerSample);
      EXPECT_EQ(fromArray.profile.imagePath, "array");
      ASSERT_TRUE(fromArray.profile.sums && fromFile.profile.sums);
      EXPECT_EQ(fromArray.profile.sums->overall.sumOfSquares, fromFile.profile.sums->overall.sumOfSquares);
    }
  }
}

TEST(SampleArray, ARegionAndALongerReadingOfTheGrainReadTheArrayAgain) {
  TPnmRecipe picture = NoisyPnm(5, 60, 50, 255, 3);
  // Blocks of 20 x 25 pixels: the grain lies past lag 10, read a second time.
  for (std::int32_t r = 0; r < picture.height; ++r) {
    for (std::int32_t c = 0; c < picture.width; ++c) {
      std::uint16_t& sample = picture.samples[static_cast<std::size_t>(r * 60 + c)];
      // The divisions are whole-number ones, so row 30, column 45 gives 2 * 60 + 1 * 30 = 150 plus
      // a noise of 0 to 2. The largest value is 152, which still fits one byte.
      sample = static_cast<std::uint16_t>(c / 20 * 60 + r / 25 * 30 + sample % 3);
    }
  }
  const TScratchDirectory folder;
  const std::string file = folder.WriteFile("coarse.pgm", EncodePnm(picture));
  const TLaidOut laid = LayOut(picture, 1, TLayout::ColumnsFirst);
  const auto grainOnly = [](TRunOptions& options) {
    options.profileLags = 40;
    options.longLagsForGrainOnly = true;
  };
  const TMeasured fromArray = Measure(InMemory(laid.array), grainOnly);
  const TMeasured fromFile = Measure(TImageSource::File(file), grainOnly);
  ASSERT_EQ(fromArray.profile.lags.size(), 40u);  // read a second time, to lag 40
  EXPECT_EQ(fromArray.profile.grainVertical->pixels, fromFile.profile.grainVertical->pixels);
  const auto region = [](TRunOptions& options) { options.region = TImageRegion{5, 7, 30, 20}; };
  EXPECT_EQ(Measure(InMemory(laid.array), region).text, Measure(TImageSource::File(file), region).text);
}

// An array no file could be: the outcome, and the earlier result file kept.
struct THostileArray {
  const char* name;
  // The caller owns the vector and passes it in, because the returned array points into it and is
  // read after this function has returned.
  std::function<TSampleArray(std::vector<std::uint8_t>&)> make;
  TLoadOutcome outcome;
};

TSampleArray Steady(std::vector<std::uint8_t>& bytes, std::int64_t rows, std::int64_t columns, int sampleBytes,
                    int bits) {
  // With both steps 0 every position reads the first sample, so an array can claim billions of
  // pixels over 16 bytes.
  bytes.assign(16, 0);
  return {bytes.data(), rows, columns, 0, 0, sampleBytes, bits};
}

TEST(SampleArray, HostileArraysAreRefusedWithAFilesMessage) {
  // The limits are hit by the smallest step: 65536 is one too wide, and 65535 x 65535 has allowed
  // sides but too large a product. A height of 2^40 would become 0 if cut to 32 bits.
  const THostileArray cases[] = {
      {"wider than 65535", [](auto& b) { return Steady(b, 20, 65536, 1, 8); }, TLoadOutcome::WidthTooLarge},
      {"higher than 65535", [](auto& b) { return Steady(b, 65536, 20, 1, 8); }, TLoadOutcome::HeightTooLarge},
      {"too many pixels", [](auto& b) { return Steady(b, 65535, 65535, 2, 16); }, TLoadOutcome::TooManyPixels},
      {"sides past 32 bits", [](auto& b) { return Steady(b, std::int64_t{1} << 40, 20, 1, 8); },
       TLoadOutcome::HeightTooLarge},
      {"three-byte samples", [](auto& b) { return Steady(b, 20, 20, 3, 8); }, TLoadOutcome::UnsupportedSamples},
      {"nine bits in a byte", [](auto& b) { return Steady(b, 20, 20, 1, 9); }, TLoadOutcome::UnsupportedSamples},
      {"no bits", [](auto& b) { return Steady(b, 20, 20, 2, 0); }, TLoadOutcome::UnsupportedSamples},
      {"a sample above the bits in the last row",
       [](auto& b) {
         TPnmRecipe picture = NoisyPnm(5, 20, 20, 1023, 9);
         // 1024 is the first value that needs 11 bits. As the very last sample, it is missed by a
         // check that stops early.
         picture.samples.back() = 1024;
         TLaidOut laid = LayOut(picture, 2, TLayout::RowsFirst);
         // The local buffer dies with this lambda, so the samples are copied out and the array is
         // pointed at the copy. In this layout the first sample is at byte 0.
         b = laid.bytes;
         laid.array.first = b.data();
         laid.array.bits = 10;
         return laid.array;
       },
       TLoadOutcome::SampleAboveBits},
  };
  const TScratchDirectory folder;
  const std::string earlier = "earlier result\r\n";
  for (const THostileArray& hostile : cases) {
    SCOPED_TRACE(hostile.name);
    std::vector<std::uint8_t> bytes;
    const TSampleArray array = hostile.make(bytes);
    // Written anew for each case, so that one case cannot hide or cause another's failure.
    folder.WriteFile(kResultFileName, std::vector<std::uint8_t>(earlier.begin(), earlier.end()));
    TRecordingReporter reporter;
    auto store = std::make_unique<TGrayImage>();
    // Unlike in Measure, the result file keeps its default name, so a run that wrote one would
    // replace the earlier result.
    TRunOptions options;
    options.store = store.get();
    const TRunResult result = RunAnalysis(InMemory(array), reporter, options);
    EXPECT_EQ(result.end, TRunEnd::Failed);
    EXPECT_EQ(result.load, hostile.outcome);
    ASSERT_EQ(result.reports.size(), 1u);
    EXPECT_EQ(result.reports.front().message, ReportOf(hostile.outcome).message);
    // The message is the last call but one. With fewer than two calls the index wraps round to a
    // huge number and at() throws.
    EXPECT_EQ(reporter.calls.at(reporter.calls.size() - 2), "log " + ReportOf(hostile.outcome).message);
    EXPECT_EQ(ReadWholeFile(kResultFileName), earlier);
  }
}

TEST(SampleArray, AnEmptyArrayEndsAsASmallImageDoes) {
  std::vector<std::uint8_t> bytes;
  for (const auto& [rows, columns] : {std::pair{0, 30}, std::pair{30, 0}, std::pair{5, 5}}) {
    TSampleArray array = Steady(bytes, rows, columns, 1, 8);
    // The column step stays 0, so row r reads byte r: five rows give 9, 0, 9, 0, 9.
    array.rowStep = 1;  // a sample differs from the next row's: not an image without noise
    bytes.assign(64, 0);
    for (std::size_t i = 0; i < bytes.size(); i += 2) bytes[i] = 9;
    // Growing the vector from 16 to 64 bytes may move its buffer, so the pointer is taken again.
    array.first = bytes.data();
    EXPECT_THROW(Measure(InMemory(array)), EInvalidOp) << rows << " x " << columns;
  }
}

TEST(SampleArray, RepeatScansInMemoryAreNamedInTheirMessages) {
  const TPnmRecipe picture = NoisyPnm(5, 30, 20, 255, 4);
  const TPnmRecipe shorter = NoisyPnm(5, 30, 19, 255, 5);
  const TLaidOut first = LayOut(picture, 1, TLayout::RowsFirst);
  const TLaidOut second = LayOut(shorter, 1, TLayout::RowsFirst);
  TRecordingReporter reporter;
  TRepeatProfile split;
  const TRunResult result =
      RunRepeatAnalysisOf({InMemory(first.array), InMemory(second.array)}, reporter, split, {});
  EXPECT_EQ(result.repeat, TRepeatOutcome::DifferentSize);
  ASSERT_EQ(result.reports.size(), 1u);
  // Both scans are called "array", so the number 2 tells which one differs; its size comes before
  // the first scan's.
  EXPECT_EQ(result.reports.front().english,
            ReportOf(TRepeatOutcome::DifferentSize, {"2", "array", "30 x 19", "30 x 20"}).english);
  EXPECT_EQ(split.scanPaths, (std::vector<std::string>{"array", "array"}));
}

TEST(SampleArray, TheResultFilesTextIsHandedBackWithOrWithoutTheFile) {
  const TScratchDirectory folder;
  const TLaidOut laid = LayOut(NoisyPnm(5, 25, 23, 255, 6), 1, TLayout::RowsFirst);
  std::string text;
  TRecordingReporter reporter;
  auto store = std::make_unique<TGrayImage>();
  TRunOptions options;
  options.store = store.get();
  options.resultText = &text;
  // An assertion, as the file read next is only there to compare after a measured run.
  ASSERT_EQ(RunAnalysis(InMemory(laid.array), reporter, options).end, TRunEnd::Measured);
  EXPECT_EQ(text, ReadWholeFile(kResultFileName));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 23);
  EXPECT_EQ(Measure(InMemory(laid.array)).text, text);  // no file: the same text
}

}  // namespace
}  // namespace mottlex
