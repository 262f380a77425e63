// The profile window's texts: resolution in dpi, both grain lengths, the
// table's rows, and the deviations of repeat scans.
#include <gtest/gtest.h>

#include "ProfileText.h"
#include "RepeatText.h"
#include "RunMessages.h"

using namespace mottlex;

namespace {

// Each test takes its own copy and changes only what it is about. The numbers carry more digits
// than the texts show, so rounding is tested too, and no resolution is set.
TNoiseProfile TwoLagProfile() {
  TNoiseProfile profile;
  profile.measured = true;
  profile.width = 320;
  profile.height = 240;
  profile.bitsPerSample = 16;
  profile.overallDeviation = 14.773164;
  profile.overallCount = 76800;
  // Per lag: pixel pairs, deviation and ratio, vertical first. The counts follow from the size: at
  // lag 1, 320 x 239 = 76480 and 319 x 240 = 76560.
  profile.lags = {{1, {76480, 7.421425, 0.502364}, {76560, 7.52883, 0.509634}},
                  {2, {76160, 9.280754, 0.628225}, {76320, 9.44210, 0.639139}}};
  profile.grainVertical = TGrainLength{true, 5.0};
  profile.grainHorizontal = TGrainLength{true, 2.5};
  return profile;
}

TEST(ProfileTextTest, ResolutionInDotsPerInchOrNotStated) {
  struct TCase {
    double perMetreX, perMetreY;
    const char* shown;
  };
  // Dots per inch are pixels per metre times 0.0254: 11811 gives 299.9994, shown as 300, while
  // 1000 keeps its decimal as 25.4. A single zero shows as "?"; two zeros drop the figures
  // altogether.
  const TCase cases[] = {
      {0, 0, "320 x 240 pixels, 16 bits, resolution not stated"},
      {11811, 11811, "320 x 240 pixels, 16 bits, 300 x 300 dpi"},
      {2835, 5669, "320 x 240 pixels, 16 bits, 72 x 144 dpi"},
      {1000, 0, "320 x 240 pixels, 16 bits, 25.4 x ? dpi"},
  };
  for (const TCase& c : cases) {
    TNoiseProfile profile = TwoLagProfile();
    profile.pixelsPerMetreX = c.perMetreX;
    profile.pixelsPerMetreY = c.perMetreY;
    EXPECT_EQ(ImageText(profile), c.shown);
  }
}

TEST(ProfileTextTest, BothGrainLengthsOrWhyThereAreNone) {
  TNoiseProfile profile = TwoLagProfile();
  // 10000 pixels per metre make a pixel 100 µm, so 5 pixels are 500.0 µm.
  profile.pixelsPerMetreY = 10000;
  // A length not reached is given as beyond the last lag, here 2.
  profile.grainHorizontal = TGrainLength{};
  EXPECT_EQ(BothGrainLengthsText(profile), "Tate 5.00 px (500.0 \u00B5m), Yoko > 2 px");
  // The grain length still set above must give way to this flag, and both to an unmeasured profile
  // below.
  profile.noNoise = true;
  EXPECT_EQ(BothGrainLengthsText(profile), "none: the image has no noise");
  profile.measured = false;
  EXPECT_EQ(BothGrainLengthsText(profile), "");
}

TEST(ProfileTextTest, TableRowsAsTheResultFileWritesNumbers) {
  const TNoiseProfile profile = TwoLagProfile();
  const std::vector<std::vector<std::string>> rows = ProfileTableRows(profile);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "7.42143", "0.50236", "76480", "7.52883", "0.50963", "76560"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"2", "9.28075", "0.62823", "76160", "9.44210", "0.63914", "76320"}));
  EXPECT_EQ(DeviationText(profile), "14.77316 (76800 pixels)");

  // The copy keeps its lags and counts, so the flag alone must empty the texts.
  TNoiseProfile failed = profile;
  failed.measured = false;
  EXPECT_TRUE(ProfileTableRows(failed).empty());
  EXPECT_EQ(ImageText(failed), "");
  EXPECT_EQ(DeviationText(failed), "");
}

// A fixed-pattern variance below zero is shown as 0, and the total is made of
// the parts as shown: the temporal SD, never less; the run's line says so.
TEST(ProfileTextTest, RepeatTotalIsTheTemporalSdWhenTheFixedPatternIsShownAsZero) {
  TNoiseSplit split;
  split.scans = 2;
  // Temporal, fixed-pattern and total variance: 25 - 1/4 = 99/4, whose root 4.97494 must not
  // appear as the total.
  split.overall = {TExactRational(25), TExactRational(-1, 4), TExactRational(99, 4)};
  split.vertical.resize(1);
  split.horizontal.resize(1);
  TRepeatProfile repeat;
  FillRepeatProfile(split, 0, repeat);
  EXPECT_EQ(RepeatDeviationText(repeat), "\u03C3t 5.00000, \u03C3f 0.00000, total 5.00000");
  TNoiseProfile first;
  first.message = "Success!!";
  EXPECT_EQ(RepeatRunText(repeat, first), "Success!! " + RepeatNote(TRepeatNote::FixedPatternBelowZero));
  const std::string note = RepeatNote(TRepeatNote::FixedPatternBelowZero);
  // The Japanese phrase says that the total SD is the SD of the temporal noise.
  EXPECT_NE(note.find("合計 SD は時間ノイズの SD"), std::string::npos) << note;
}

}  // namespace
