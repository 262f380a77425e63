#include "RunMessages.h"

namespace mottlex {
namespace {

// One row of the table: an outcome and what the log gets for it.
template <class TOutcome>
struct TMessageRow {
  TOutcome outcome;
  TOutcomeReport report;
};

// The width and height messages say the horizontal or vertical size is too
// large and that only 65535 pixels or less are supported; the pixel-count
// message says the same of width x height. The size is shown before a
// message only when the header gave it.
const TMessageRow<TLoadOutcome> kLoadMessages[] = {
    {TLoadOutcome::InputNotOpened, {.emptyLineFirst = true, .showsSize = false,
                                    .message = "I can not open an input file."}},
    {TLoadOutcome::NotBitmap, {.emptyLineFirst = false, .showsSize = false,
                               .message = "Error：bmp file ではありません。"}},
    {TLoadOutcome::NotSupportedImage, {.emptyLineFirst = false, .showsSize = false,
                                       .message = "Error：対応している画像形式ではありません。"}},
    {TLoadOutcome::InputTruncated, {.emptyLineFirst = true, .showsSize = true,
                                    .message = "I can not read the whole input file."}},
    {TLoadOutcome::WidthTooLarge,
     {.emptyLineFirst = false, .showsSize = false,
      .message = "横のサイズが大きすぎます。65535 ピクセル以下のみサポートしています。"}},
    {TLoadOutcome::HeightTooLarge,
     {.emptyLineFirst = false, .showsSize = true,
      .message = "縦のサイズが大きすぎます。65535 ピクセル以下のみサポートしています。"}},
    {TLoadOutcome::TooManyPixels,
     {.emptyLineFirst = false, .showsSize = true,
      .message = "画素数が多すぎます。2147483647 ピクセル以下のみサポートしています。"}},
    {TLoadOutcome::NotEightBit, {.emptyLineFirst = false, .showsSize = true,
                                 .message = "Error：256mode bmp file ではありません。"}},
    {TLoadOutcome::Compressed, {.emptyLineFirst = false, .showsSize = true,
                                .message = "Error：圧縮された bmp file には対応していません。"}},
    {TLoadOutcome::CorruptRle, {.emptyLineFirst = false, .showsSize = true,
                                .message = "Error：RLE8 圧縮データが壊れています。"}},
    {TLoadOutcome::CorruptImage, {.emptyLineFirst = false, .showsSize = true,
                                  .message = "Error：画像データが壊れています。"}},
    {TLoadOutcome::NotGray, {.emptyLineFirst = false, .showsSize = true,
                             .message = "Error：グレースケール画像ではありません。"}},
    {TLoadOutcome::Transparent, {.emptyLineFirst = false, .showsSize = true,
                                 .message = "Error：透明なピクセルを含む画像には対応していません。"}},
    {TLoadOutcome::UnsupportedSamples,
     {.emptyLineFirst = false, .showsSize = true,
      .message = "Error：1～16 bit の整数サンプル以外には対応していません。"}},
    {TLoadOutcome::SampleAboveMaxval, {.emptyLineFirst = false, .showsSize = true,
                                       .message = "Error：maxval を超えるサンプルがあります。"}},
    {TLoadOutcome::LossyJpeg,
     {.emptyLineFirst = false, .showsSize = false,
      .message = "Error：JPEG file には対応していません。非可逆圧縮は測るべきノイズそのものを変えてしまいます。"
                 "可逆形式 (BMP, PNG, TIFF, PGM) の元画像を測定してください。"}},
    {TLoadOutcome::RegionOutside, {.emptyLineFirst = false, .showsSize = true,
                                   .message = "Error：指定した領域が画像からはみ出しています。"}},
    {TLoadOutcome::RegionTooSmall,
     {.emptyLineFirst = false, .showsSize = true,
      .message = "Error：指定した領域が小さすぎます。11 x 11 ピクセル以上を指定してください。"}},
    {TLoadOutcome::Loaded, {.emptyLineFirst = false, .showsSize = true, .message = ""}},
};

const TMessageRow<TNoiseOutcome> kNoiseMessages[] = {
    {TNoiseOutcome::ResultFileNotOpened, {.emptyLineFirst = true, .showsSize = false,
                                          .message = "I can not open an output file."}},
    {TNoiseOutcome::ResultFileNotWritten, {.emptyLineFirst = true, .showsSize = false,
                                           .message = "I can not write an output file."}},
    {TNoiseOutcome::NoNoise, {.emptyLineFirst = false, .showsSize = false, .message = "This image has no noise."}},
    {TNoiseOutcome::Measured, {.emptyLineFirst = true, .showsSize = false, .message = "Success!!"}},
};

template <class TOutcome, std::size_t kRows>
TOutcomeReport LookUp(const TMessageRow<TOutcome> (&rows)[kRows], TOutcome outcome) {
  for (const auto& row : rows) {
    if (row.outcome == outcome) return row.report;
  }
  return {};
}

}  // namespace

TOutcomeReport ReportOf(TLoadOutcome outcome) { return LookUp(kLoadMessages, outcome); }

TOutcomeReport ReportOf(TNoiseOutcome outcome) { return LookUp(kNoiseMessages, outcome); }

}  // namespace mottlex
