// Every fixed text a run writes to the log or the Execute button, and which of
// them each way out of a run reports: the one table of the tool's messages.
#pragma once

#include <string>
#include <vector>

#include "Outcomes.h"

namespace mottlex {

namespace RunText {
inline const std::string kStartLine = "I am working...";
inline const std::string kBusyCaption = "Working";
inline const std::string kIdleCaption = "Execute";
inline const std::string kNotAvailable = "NA";
// Logged after the start line by a run given a region: "Region: X,Y,W,H".
inline const std::string kRegionLead = "Region: ";
// Notes logged after the size, before the statistics, about what is measured.
// A TIFF that holds more than one image:
inline const std::string kFirstPageOnly = "複数ページの TIFF file です。最初のページのみ測定します。";
// A palette image whose picture uses colour entries ("the palette is not
// gray: palette indices are measured"):
inline const std::string kPaletteIndices = "パレットがグレーではありません。パレットのインデックスを測定します。";
// Signed samples ("the samples are signed: they are measured shifted so that
// the smallest value is 0"):
inline const std::string kSignedSamples = "符号付きのサンプルです。最小値が 0 になるようずらして測定します。";
// The message of the invalid-operation error that ends a run on an image
// (or region) too small for every lag window to hold two values.
inline const std::string kTooSmall =
    "Invalid floating point operation: the image must be at least 11 x 11 pixels, "
    "so that every lag window holds two or more pixels";
}  // namespace RunText

// What the log gets for one way out of a run.
struct TOutcomeReport {
  bool emptyLineFirst = false;  // an empty line before the message
  bool showsSize = false;       // the size fields are written before the message
  std::string message;
  // The message in English, for callers that show English text beside the
  // log's (the Python module's exceptions).
  std::string english;
};

TOutcomeReport ReportOf(TLoadOutcome outcome);
TOutcomeReport ReportOf(TNoiseOutcome outcome);

// A repeat run's refusal, its fields ({1}, {2}, ... in the text) filled in
// order: the scan's number, its file name, then what the message compares.
TOutcomeReport ReportOf(TRepeatOutcome outcome, const std::vector<std::string>& fields = {});

// What a repeat run's figures come with when the reader must know it.
enum class TRepeatNote {
  NoTemporalNoise,        // the scans do not differ: sigma t is 0, its ratios NA
  NoFixedPattern,         // sigma f is exactly 0: its ratios NA
  FixedPatternBelowZero,  // sigma f^2 < 0 by chance: shown as 0, ratios NA
  FixedLagsBelowZero,     // {1} lag variances of the fixed pattern below zero
};

std::string RepeatNote(TRepeatNote note, const std::vector<std::string>& fields = {});
std::string RepeatNoteInEnglish(TRepeatNote note, const std::vector<std::string>& fields = {});

}  // namespace mottlex
