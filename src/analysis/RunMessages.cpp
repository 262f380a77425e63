#include "RunMessages.h"

namespace mottlex {

// The width and height messages say the horizontal or vertical size is too
// large and that only 2000 pixels or less are supported.
TOutcomeReport ReportOf(TLoadOutcome outcome) {
  switch (outcome) {
    case TLoadOutcome::InputNotOpened:
      return {true, false, "I can not open an input file."};
    case TLoadOutcome::NotBitmap:
      return {false, false, "Error：bmp file ではありません。"};
    case TLoadOutcome::InputTruncated:  // the size is shown when it was read
      return {true, true, "I can not read the whole input file."};
    case TLoadOutcome::WidthTooLarge:
      return {false, false, "横のサイズが大きすぎます。2000 ピクセル以下のみサポートしています。"};
    case TLoadOutcome::HeightTooLarge:
      return {false, true, "縦のサイズが大きすぎます。2000 ピクセル以下のみサポートしています。"};
    case TLoadOutcome::NotEightBit:
      return {false, true, "Error：256mode bmp file ではありません。"};
    case TLoadOutcome::Compressed:
      return {false, true, "Error：圧縮された bmp file には対応していません。"};
    case TLoadOutcome::Loaded:
      break;
  }
  return {false, true, ""};
}

TOutcomeReport ReportOf(TNoiseOutcome outcome) {
  switch (outcome) {
    case TNoiseOutcome::ResultFileNotOpened:
      return {true, false, "I can not open an output file."};
    case TNoiseOutcome::ResultFileNotWritten:
      return {true, false, "I can not write an output file."};
    case TNoiseOutcome::NoNoise:
      return {false, false, "This image has no noise."};
    case TNoiseOutcome::Measured:
      break;
  }
  return {true, false, "Success!!"};
}

}  // namespace mottlex
