/*
 * Turns outcome codes and note codes into the texts a run reports, each in two wordings, `message`
 * or `text` and `english`. Constant tables pair a code with its texts; LookUp searches them for
 * the three ReportOf overloads, while RepeatNote and RepeatNoteInEnglish search the note table
 * themselves. Texts about repeat scans can carry numbered marks that WithFields fills from the
 * caller's strings, whereas load and noise reports are returned as the table holds them. Filling
 * works on a copy, so the tables stay as they are. A code without a row gives a default report or
 * an empty string, not an error.
 */
#include "RunMessages.h"

namespace mottlex {
namespace {

// One row of the table: an outcome and what the log gets for it.
template <class TOutcome>
struct TMessageRow {
  // The key LookUp compares. Each outcome has one row, as only the first match would be returned;
  // the order of the rows does not matter.
  TOutcome outcome;
  // The rows fill this with designated initialisers, which C++ accepts only in the order the
  // members are declared, so a new row must name emptyLineFirst, showsSize, message and english in
  // that order.
  TOutcomeReport report;
};

// The width and height messages say the horizontal or vertical size is too
// large and that only 65535 pixels or less are supported; the pixel-count
// message says the same of width x height. The size is shown before a
// message only when the header gave it.
const TMessageRow<TLoadOutcome> kLoadMessages[] = {
    {TLoadOutcome::InputNotOpened, {.emptyLineFirst = true, .showsSize = false,
                                    .message = "I can not open an input file.",
                                    .english = "I can not open an input file."}},
    {TLoadOutcome::NotBitmap, {.emptyLineFirst = false, .showsSize = false,
                               .message = "Error：bmp file ではありません。",
                               .english = "Error: not a bitmap file."}},
    {TLoadOutcome::NotSupportedImage, {.emptyLineFirst = false, .showsSize = false,
                                       .message = "Error：対応している画像形式ではありません。",
                                       .english = "Error: not a supported image format."}},
    {TLoadOutcome::InputTruncated, {.emptyLineFirst = true, .showsSize = true,
                                    .message = "I can not read the whole input file.",
                                    .english = "I can not read the whole input file."}},
    {TLoadOutcome::WidthTooLarge,
     {.emptyLineFirst = false, .showsSize = false,
      .message = "横のサイズが大きすぎます。65535 ピクセル以下のみサポートしています。",
      .english = "The horizontal size is too large. Only 65535 pixels or less are supported."}},
    {TLoadOutcome::HeightTooLarge,
     {.emptyLineFirst = false, .showsSize = true,
      .message = "縦のサイズが大きすぎます。65535 ピクセル以下のみサポートしています。",
      .english = "The vertical size is too large. Only 65535 pixels or less are supported."}},
    {TLoadOutcome::TooManyPixels,
     {.emptyLineFirst = false, .showsSize = true,
      .message = "画素数が多すぎます。2147483647 ピクセル以下のみサポートしています。",
      .english = "Too many pixels. Only 2147483647 pixels or less are supported."}},
    {TLoadOutcome::NotEightBit, {.emptyLineFirst = false, .showsSize = true,
                                 .message = "Error：256mode bmp file ではありません。",
                                 .english = "Error: not a 256-colour bitmap file."}},
    {TLoadOutcome::Compressed, {.emptyLineFirst = false, .showsSize = true,
                                .message = "Error：圧縮された bmp file には対応していません。",
                                .english = "Error: compressed bitmap files are not supported."}},
    {TLoadOutcome::CorruptRle, {.emptyLineFirst = false, .showsSize = true,
                                .message = "Error：RLE8 圧縮データが壊れています。",
                                .english = "Error: the RLE8 data is corrupt."}},
    {TLoadOutcome::CorruptImage, {.emptyLineFirst = false, .showsSize = true,
                                  .message = "Error：画像データが壊れています。",
                                  .english = "Error: the image data is corrupt."}},
    {TLoadOutcome::NotGray, {.emptyLineFirst = false, .showsSize = true,
                             .message = "Error：グレースケール画像ではありません。",
                             .english = "Error: not a gray-scale image."}},
    {TLoadOutcome::Transparent, {.emptyLineFirst = false, .showsSize = true,
                                 .message = "Error：透明なピクセルを含む画像には対応していません。",
                                 .english = "Error: images with transparent pixels are not supported."}},
    {TLoadOutcome::UnsupportedSamples,
     {.emptyLineFirst = false, .showsSize = true,
      .message = "Error：1～16 bit の整数サンプル以外には対応していません。",
      .english = "Error: only integer samples of 1 to 16 bits are supported."}},
    {TLoadOutcome::FloatingPointSamples, {.emptyLineFirst = false, .showsSize = true,
                                          .message = "Error：浮動小数点のサンプルには対応していません。",
                                          .english = "Error: floating-point samples are not supported."}},
    {TLoadOutcome::UnsupportedCompression,
     {.emptyLineFirst = false, .showsSize = true,
      .message = "Error：この圧縮方式の TIFF file には対応していません。",
      .english = "Error: TIFF files in this compression are not supported."}},
    {TLoadOutcome::TurnedTooLarge,
     {.emptyLineFirst = false, .showsSize = true,
      .message = "Error：縦横を入れ替えて表示する画像が大きすぎます。"
                 "8 bit 以下なら 268435456、9～16 bit なら 134217728 ピクセル以下のみサポートしています。",
      .english = "Error: the image to be displayed with its sides swapped is too large. Only 268435456 pixels "
                 "of up to 8 bits, or 134217728 pixels of 9 to 16 bits, are supported."}},
    {TLoadOutcome::SampleAboveMaxval, {.emptyLineFirst = false, .showsSize = true,
                                       .message = "Error：maxval を超えるサンプルがあります。",
                                       .english = "Error: a sample exceeds maxval."}},
    {TLoadOutcome::SampleAboveBits, {.emptyLineFirst = false, .showsSize = true,
                                     .message = "Error：ビット数の範囲を超えるサンプルがあります。",
                                     .english = "Error: a sample exceeds the range of its bit depth."}},
    {TLoadOutcome::LossyJpeg,
     {.emptyLineFirst = false, .showsSize = false,
      .message = "Error：JPEG file には対応していません。非可逆圧縮は測るべきノイズそのものを変えてしまいます。"
                 "可逆形式 (BMP, PNG, TIFF, PGM) の元画像を測定してください。",
      .english = "Error: JPEG files are not supported. Lossy compression changes the very noise to be measured. "
                 "Measure the original image in a lossless format (BMP, PNG, TIFF, PGM)."}},
    {TLoadOutcome::RegionOutside, {.emptyLineFirst = false, .showsSize = true,
                                   .message = "Error：指定した領域が画像からはみ出しています。",
                                   .english = "Error: the given region sticks out of the image."}},
    {TLoadOutcome::RegionTooSmall,
     {.emptyLineFirst = false, .showsSize = true,
      .message = "Error：指定した領域が小さすぎます。11 x 11 ピクセル以上を指定してください。",
      .english = "Error: the given region is too small. Give at least 11 x 11 pixels."}},
    {TLoadOutcome::TileLargerThanImage,
     {.emptyLineFirst = false, .showsSize = true,
      .message = "Error：タイルの大きさが画像（または領域）を超えています。",
      .english = "Error: the tile size exceeds the image (or region)."}},
    {TLoadOutcome::TileWithoutResolution,
     {.emptyLineFirst = false, .showsSize = true,
      .message = "Error：解像度が記録されていない画像です。タイルの大きさはピクセルで指定してください。",
      .english = "Error: the image records no resolution. Give the tile size in pixels."}},
    {TLoadOutcome::TileTooSmall,
     {.emptyLineFirst = false, .showsSize = true,
      .message = "Error：タイルが小さすぎます。2 x 2 ピクセル以上を指定してください。",
      .english = "Error: the tile is too small. Give at least 2 x 2 pixels."}},
    {TLoadOutcome::TooManyTiles,
     {.emptyLineFirst = false, .showsSize = true,
      .message = "Error：タイルが多すぎます。524288 個以下になるよう、大きなタイルを指定してください。",
      .english = "Error: too many tiles. Give larger tiles, so that there are 524288 or fewer."}},
    {TLoadOutcome::Loaded, {.emptyLineFirst = false, .showsSize = true, .message = "", .english = ""}},
};

// Both texts are the same English words in these rows, so a change to one needs the same change to
// the other. Measured has a text for success, unlike Loaded above, whose texts are empty. No row
// shows a size, and all but NoNoise ask for an empty line first.
const TMessageRow<TNoiseOutcome> kNoiseMessages[] = {
    {TNoiseOutcome::ResultFileNotOpened, {.emptyLineFirst = true, .showsSize = false,
                                          .message = "I can not open an output file.",
                                          .english = "I can not open an output file."}},
    {TNoiseOutcome::ResultFileNotWritten, {.emptyLineFirst = true, .showsSize = false,
                                           .message = "I can not write an output file.",
                                           .english = "I can not write an output file."}},
    {TNoiseOutcome::NoNoise, {.emptyLineFirst = false, .showsSize = false, .message = "This image has no noise.",
                              .english = "This image has no noise."}},
    {TNoiseOutcome::Measured,
     {.emptyLineFirst = true, .showsSize = false, .message = "Success!!", .english = "Success!!"}},
};

// {1} is the scan's number, {2} its file name; the load outcome of a scan
// that cannot be measured is logged just before ScanNotMeasured.
const TMessageRow<TRepeatOutcome> kRepeatMessages[] = {
    {TRepeatOutcome::TooFewScans,
     {.emptyLineFirst = false, .showsSize = false,
      .message = "Error：繰り返しスキャンには、同じターゲットのスキャンが 2 枚以上必要です。",
      .english = "Error: repeat scans need two or more scans of the same target."}},
    {TRepeatOutcome::TooManyScans,
     {.emptyLineFirst = false, .showsSize = false, .message = "Error：繰り返しスキャンは {1} 枚までです。",
                                                   .english = "Error: at most {1} repeat scans."}},
    {TRepeatOutcome::ScanNotMeasured,
     {.emptyLineFirst = false, .showsSize = false, .message = "Error：スキャン {1} ({2}) を測定できません。",
                                                   .english = "Error: scan {1} ({2}) cannot be measured."}},
    {TRepeatOutcome::DifferentSize,
     {.emptyLineFirst = false, .showsSize = false,
      .message = "Error：スキャン {1} ({2}) のサイズ {3} がスキャン 1 の {4} と異なります。"
                 "同じターゲットを同じ設定で読み取ったスキャンを指定してください。",
      .english = "Error: the size {3} of scan {1} ({2}) differs from scan 1's {4}. "
                 "Give scans of one target read with the same settings."}},
    {TRepeatOutcome::DifferentDepth,
     {.emptyLineFirst = false, .showsSize = false,
      .message = "Error：スキャン {1} ({2}) のサンプル ({3}) がスキャン 1 ({4}) と異なります。"
                 "同じビット深度のスキャンを指定してください。",
      .english = "Error: the samples of scan {1} ({2}) ({3}) differ from scan 1's ({4}). "
                 "Give scans of one bit depth."}},
    {TRepeatOutcome::DifferentRowOrder,
     {.emptyLineFirst = false, .showsSize = false,
      .message = "Error：スキャン {1} ({2}) は行の順序がほかのスキャンと逆です (BMP は下の行から記録されます)。"
                 "同じ形式で保存したスキャンを指定してください。",
      .english = "Error: scan {1} ({2}) stores its rows in the other order (bitmaps store the bottom line first). "
                 "Give scans saved in one format."}},
};

// A note holds its two texts directly: unlike an outcome report it has no settings for an empty
// line or the image size.
struct TRepeatNoteRow {
  TRepeatNote note;
  // The Japanese wording, given out by RepeatNote. It may hold numbered marks, as may `english`.
  std::string text;
  std::string english;
};

// Only FixedLagsBelowZero has a mark: {1} is the number of places where the lag variance came out
// negative. The other notes ignore any fields they are given. The strings are built at start-up,
// so a note must not be asked for while another source file's globals are being initialised.
const TRepeatNoteRow kRepeatNotes[] = {
    {TRepeatNote::NoTemporalNoise,
     "注：スキャンの間に差がありません (同じスキャンの組など)。時間ノイズは 0、その比は NA です。",
     "Note: the scans do not differ (a scan paired with itself?). The temporal noise is 0, its ratios NA."},
    {TRepeatNote::NoFixedPattern, "注：固定パターンの分散が 0 です。その比は NA です。",
     "Note: the fixed-pattern variance is 0. Its ratios are NA."},
    {TRepeatNote::FixedPatternBelowZero,
     "注：固定パターンの分散が負になりました。固定パターンが時間ノイズに比べて小さく、偶然によるものです。"
     "0 と表示し、その比は NA です。合計 SD は時間ノイズの SD と同じになります。",
     "Note: the fixed-pattern variance came out below zero: the fixed pattern is small against the temporal noise, "
     "and chance made it so. It is shown as 0, its ratios as NA. Total SD then equals the temporal SD."},
    {TRepeatNote::FixedLagsBelowZero, "注：固定パターンのラグ分散が {1} か所で負になりました。0 と表示します。",
     "Note: the fixed-pattern lag variance came out below zero at {1} places. They are shown as 0."},
};

// `text` with {1}, {2}, ... replaced by fields[0], fields[1], ...
std::string WithFields(std::string text, const std::vector<std::string>& fields) {
  // A mark with no field, such as {3} when two fields are given, stays in the text as it is; a
  // field with no mark is dropped. An empty field just removes its mark.
  for (std::size_t i = 0; i < fields.size(); ++i) {
    std::string mark(1, '{');
    mark += std::to_string(i + 1);
    // The closing brace is part of the mark, which keeps {1} from matching the start of {10}.
    mark += '}';
    // A mark may occur more than once. The search goes on behind the inserted text, not inside it:
    // a first field that itself contains {1} would otherwise be replaced without end.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + fields[i].size())) {
      text.replace(at, mark.size(), fields[i]);
    }
  }
  return text;
}

// The array is taken by reference so that its length is deduced and the loop covers every row
// without a separate count. TOutcome is deduced from both arguments, so an outcome paired with
// another enum's table does not compile.
template <class TOutcome, std::size_t kRows>
TOutcomeReport LookUp(const TMessageRow<TOutcome> (&rows)[kRows], TOutcome outcome) {
  for (const auto& row : rows) {
    // Returned by value: the caller gets a copy it may alter.
    if (row.outcome == outcome) return row.report;
  }
  // An outcome added to its enum without a row here still compiles and ends at this line, with a
  // value-initialised report.
  return {};
}

}  // namespace

// The load texts have no marks and so need no fields. Limits such as 65535 or 524288 are written
// out in the rows, in both wordings, and do not follow a limit that is changed elsewhere.
TOutcomeReport ReportOf(TLoadOutcome outcome) { return LookUp(kLoadMessages, outcome); }

TOutcomeReport ReportOf(TNoiseOutcome outcome) { return LookUp(kNoiseMessages, outcome); }

// What the fields mean depends on the outcome. TooFewScans takes none, and TooManyScans takes the
// limit as {1}. The other rows take the scan's number and file name, and DifferentSize and
// DifferentDepth add that scan's size or samples as {3} and scan 1's as {4}. With the fields "2"
// and "b.pgm", ScanNotMeasured reads "Error: scan 2 (b.pgm) cannot be measured."
TOutcomeReport ReportOf(TRepeatOutcome outcome, const std::vector<std::string>& fields) {
  TOutcomeReport report = LookUp(kRepeatMessages, outcome);
  report.message = WithFields(report.message, fields);
  // The same fields serve both languages: numbered marks let each text use them in its own order,
  // as the English DifferentSize text does by naming {3} before {1}.
  report.english = WithFields(report.english, fields);
  return report;
}

// A note without marks can be asked for with an empty vector. For FixedLagsBelowZero the caller
// passes the count already turned into text.
std::string RepeatNote(TRepeatNote note, const std::vector<std::string>& fields) {
  for (const TRepeatNoteRow& row : kRepeatNotes) {
    if (row.note == note) return WithFields(row.text, fields);
  }
  return "";
}

// The same search and fields as in RepeatNote, but with the English wording: given the field "3",
// FixedLagsBelowZero says that the variance came out below zero at 3 places.
std::string RepeatNoteInEnglish(TRepeatNote note, const std::vector<std::string>& fields) {
  for (const TRepeatNoteRow& row : kRepeatNotes) {
    if (row.note == note) return WithFields(row.english, fields);
  }
  return "";
}

}  // namespace mottlex
