// The one message table: every way out of a run has its text and its English
// rendering, with the same fields.
#include "RunMessages.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace mottlex {
namespace {

// Where char is signed, a byte such as 0xE3 is negative and would pass the < 0x80 test without the
// cast. An empty text counts as ASCII.
bool IsAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Looks for {1}, {2} and so on, and stops at the first one missing. A text with {1} and {3}
// therefore counts 1, and a repeated mark counts once.
int FieldCount(const std::string& text) {
  int fields = 0;
  for (;;) {
    std::string mark(1, '{');
    mark += std::to_string(fields + 1);
    mark += '}';
    if (text.find(mark) == std::string::npos) return fields;
    ++fields;
  }
}

void ExpectEnglishBeside(const TOutcomeReport& report, const std::string& what) {
  EXPECT_FALSE(report.message.empty()) << what;
  EXPECT_FALSE(report.english.empty()) << what;
  EXPECT_TRUE(IsAscii(report.english)) << what << ": " << report.english;
  EXPECT_EQ(FieldCount(report.english), FieldCount(report.message)) << what;
}

TEST(RunMessages, EveryOutcomeHasItsEnglishWithTheSameFields) {
  // Loaded itself is left out, since its English must be empty, as checked at the end. The other
  // loops include their last value. All of them rely on the enumerators running from 0 without
  // gaps, and a value added after the named one would not be visited.
  for (int k = 0; k < static_cast<int>(TLoadOutcome::Loaded); ++k) {
    ExpectEnglishBeside(ReportOf(static_cast<TLoadOutcome>(k)), "load outcome " + std::to_string(k));
  }
  for (int k = 0; k <= static_cast<int>(TNoiseOutcome::Measured); ++k) {
    ExpectEnglishBeside(ReportOf(static_cast<TNoiseOutcome>(k)), "noise outcome " + std::to_string(k));
  }
  for (int k = 0; k <= static_cast<int>(TRepeatOutcome::DifferentRowOrder); ++k) {
    const TOutcomeReport report = ReportOf(static_cast<TRepeatOutcome>(k));
    ExpectEnglishBeside(report, "repeat outcome " + std::to_string(k));
  }
  for (int k = 0; k <= static_cast<int>(TRepeatNote::FixedLagsBelowZero); ++k) {
    const auto note = static_cast<TRepeatNote>(k);
    EXPECT_TRUE(IsAscii(RepeatNoteInEnglish(note))) << k;
    EXPECT_EQ(FieldCount(RepeatNoteInEnglish(note)), FieldCount(RepeatNote(note))) << k;
  }
  EXPECT_EQ(ReportOf(TLoadOutcome::Loaded).english, "");
}

TEST(RunMessages, FieldsFillTheEnglishAsTheyFillTheMessage) {
  // Values go in by position: "2" takes the place of {1} and "b.png" that of {2}, in both
  // languages.
  const TOutcomeReport report = ReportOf(TRepeatOutcome::ScanNotMeasured, {"2", "b.png"});
  EXPECT_EQ(report.message, "Error：スキャン 2 (b.png) を測定できません。");
  EXPECT_EQ(report.english, "Error: scan 2 (b.png) cannot be measured.");
  EXPECT_EQ(RepeatNoteInEnglish(TRepeatNote::FixedLagsBelowZero, {"3"}),
            "Note: the fixed-pattern lag variance came out below zero at 3 places. They are shown as 0.");
}

}  // namespace
}  // namespace mottlex
