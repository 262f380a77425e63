// Under a locale whose decimal separator is a comma, the window's texts use
// it and the result file does not. Runs with LC_ALL=de_DE.UTF-8 (see CMake).
#include <clocale>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "FloatText.h"
#include "RecordingReporter.h"
#include "run/AnalysisRun.h"
#include "TestFiles.h"

namespace mottlex {
namespace {

TEST(CommaLocale, FileKeepsFullStopsWhileTheWindowShowsCommas) {
  // The C library itself formats with commas here, as the window toolkit
  // leaves it after start-up.
  ASSERT_NE(std::setlocale(LC_ALL, ""), nullptr);
  ASSERT_STREQ(std::localeconv()->decimal_point, ",") << "the comma locale is not installed";
  UseLocaleDecimalSeparator();

  testing::TScratchDirectory folder;
  const std::string path = folder.WriteBitmap("stripes.bmp", testing::VerticalStripes());
  testing::TRecordingReporter reporter;
  ASSERT_EQ(RunAnalysis(path, reporter).end, TRunEnd::Measured);

  EXPECT_THAT(reporter.calls, ::testing::Contains("result HorizontalLag1 1,4088"));
  const auto lines = testing::ResultLines();
  ASSERT_EQ(lines.size(), 23u);
  EXPECT_EQ(lines[0], "0,127.98572,1.000,132");
  EXPECT_EQ(lines[13], "1,180.31223,1.40885,121");
  std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace mottlex
