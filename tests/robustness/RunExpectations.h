// What the command-line companion prints and leaves behind on each way out
// of a run, written out independently of the core's own message table.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "CliProcess.h"

namespace mottlex::robustness {

namespace Message {
inline const std::string kStart = "I am working...";
inline const std::string kInputNotOpened = "I can not open an input file.";
inline const std::string kNotBitmap = "Error：bmp file ではありません。";
inline const std::string kNotSupportedImage = "Error：対応している画像形式ではありません。";
inline const std::string kTruncated = "I can not read the whole input file.";
inline const std::string kWidth = "横のサイズが大きすぎます。65535 ピクセル以下のみサポートしています。";
inline const std::string kHeight = "縦のサイズが大きすぎます。65535 ピクセル以下のみサポートしています。";
inline const std::string kTooManyPixels = "画素数が多すぎます。2147483647 ピクセル以下のみサポートしています。";
inline const std::string kNotEightBit = "Error：256mode bmp file ではありません。";
inline const std::string kCompressed = "Error：圧縮された bmp file には対応していません。";
inline const std::string kCorruptRle = "Error：RLE8 圧縮データが壊れています。";
inline const std::string kCorruptImage = "Error：画像データが壊れています。";
inline const std::string kNotGray = "Error：グレースケール画像ではありません。";
inline const std::string kAboveMaxval = "Error：maxval を超えるサンプルがあります。";
inline const std::string kUnsupportedSamples = "Error：1～16 bit の整数サンプル以外には対応していません。";
inline const std::string kFirstPageOnly = "複数ページの TIFF file です。最初のページのみ測定します。";
inline const std::string kOutputNotOpened = "I can not open an output file.";
inline const std::string kOutputNotWritten = "I can not write an output file.";
inline const std::string kSuccess = "Success!!";
inline const std::string kNoNoise = "This image has no noise.";
inline const std::string kTransparent = "Error：透明なピクセルを含む画像には対応していません。";
inline const std::string kLossyJpeg =
    "Error：JPEG file には対応していません。非可逆圧縮は測るべきノイズそのものを変えてしまいます。"
    "可逆形式 (BMP, PNG, TIFF, PGM) の元画像を測定してください。";
}  // namespace Message

// Exit statuses of mottlex-cli.
inline constexpr int kExitMeasured = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitInvalidOp = 3;

// The bytes an earlier run left in "resultSD.csv"; every failing run must
// leave them exactly so.
inline const std::string kEarlierResult = "0,12.34567,1.000,4000000\r\nTate\r\nearlier run\r\n";

// The log of a run: the start line, then `lines`.
std::vector<std::string> LogOf(const std::vector<std::string>& lines);

// The log lines after the start line for a run ending with this message:
// the input, output and success messages come after an empty line.
std::vector<std::string> MessageLines(const std::string& message);

// The number of CR LF terminated lines of a result file; -1 if its bytes are
// not all such lines.
int ResultLineCount(const std::string& contents);

std::string ReadResultFile(const std::filesystem::path& directory);

}  // namespace mottlex::robustness
