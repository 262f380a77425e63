#include "RunMessages.h"

namespace mottlex {

// The width and height messages say the horizontal or vertical size is too
// large and that only 65535 pixels or less are supported; the pixel-count
// message says the same of width x height.
TOutcomeReport ReportOf(TLoadOutcome outcome) {
  switch (outcome) {
    case TLoadOutcome::InputNotOpened:
      return {true, false, "I can not open an input file."};
    case TLoadOutcome::NotBitmap:
      return {false, false, "Error：bmp file ではありません。"};
    case TLoadOutcome::InputTruncated:  // the size is shown when it was read
      return {true, true, "I can not read the whole input file."};
    case TLoadOutcome::WidthTooLarge:
      return {false, false, "横のサイズが大きすぎます。65535 ピクセル以下のみサポートしています。"};
    case TLoadOutcome::HeightTooLarge:
      return {false, true, "縦のサイズが大きすぎます。65535 ピクセル以下のみサポートしています。"};
    case TLoadOutcome::TooManyPixels:
      return {false, true, "画素数が多すぎます。2147483647 ピクセル以下のみサポートしています。"};
    case TLoadOutcome::NotEightBit:
      return {false, true, "Error：256mode bmp file ではありません。"};
    case TLoadOutcome::Compressed:
      return {false, true, "Error：圧縮された bmp file には対応していません。"};
    case TLoadOutcome::CorruptRle:
      return {false, true, "Error：RLE8 圧縮データが壊れています。"};
    case TLoadOutcome::CorruptImage:
      return {false, true, "Error：画像データが壊れています。"};
    case TLoadOutcome::NotGray:
      return {false, true, "Error：グレースケール画像ではありません。"};
    case TLoadOutcome::Transparent:
      return {false, true, "Error：透明なピクセルを含む画像には対応していません。"};
    case TLoadOutcome::UnsupportedSamples:
      return {false, true, "Error：1～16 bit の整数サンプル以外には対応していません。"};
    case TLoadOutcome::SampleAboveMaxval:
      return {false, true, "Error：maxval を超えるサンプルがあります。"};
    case TLoadOutcome::LossyJpeg:
      return {false, false,
              "Error：JPEG file には対応していません。非可逆圧縮は測るべきノイズそのものを変えてしまいます。"
              "可逆形式 (BMP, PNG, TIFF, PGM) の元画像を測定してください。"};
    case TLoadOutcome::RegionOutside:
      return {false, true, "Error：指定した領域が画像からはみ出しています。"};
    case TLoadOutcome::RegionTooSmall:
      return {false, true, "Error：指定した領域が小さすぎます。11 x 11 ピクセル以上を指定してください。"};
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
