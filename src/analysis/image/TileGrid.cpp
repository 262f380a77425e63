/*
 * Turns a tile size given as text into a count of whole tiles on an image. The text is parsed
 * without knowledge of the image, so a size in millimetres stays in millimetres until TileGridOf
 * has the resolution. Limits that depend on the image are therefore checked there, and each
 * refusal comes back as a value in the variant.
 */
#include "image/TileGrid.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "output/FixedDecimal.h"

namespace mottlex {
namespace {

constexpr double kDefaultTileMillimetres = 1.27;  // 0.05 inch
constexpr double kDefaultTilePixels = 64;

bool AllDigits(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Only `text` is lowered, so `ending` must be given in lower case; "1.27MM" then matches "mm".
bool EndsWith(const std::string& text, const std::string& ending) {
  if (text.size() < ending.size()) return false;
  for (std::size_t i = 0; i < ending.size(); ++i) {
    const unsigned char c = text[text.size() - ending.size() + i];
    if (std::tolower(c) != ending[i]) return false;
  }
  return true;
}

// "12" or "1.27": digits, with one decimal point between digits when
// `decimals`; read without the locale.
std::optional<double> NumberOf(const std::string& text, bool decimals) {
  const std::size_t point = text.find('.');
  if (point == std::string::npos) {
    // Checking the characters first keeps out forms that from_chars would take, such as "1e3" or
    // "inf".
    if (!AllDigits(text)) return std::nullopt;
  } else if (!decimals || !AllDigits(text.substr(0, point)) || !AllDigits(text.substr(point + 1))) {
    return std::nullopt;
  }
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits too many for a double end here as an error, not as infinity.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<TTileSize> UnsignedTileSize(const std::string& text) {
  if (EndsWith(text, "mm")) {
    const std::optional<double> value = NumberOf(text.substr(0, text.size() - 2), true);
    if (value) return TTileSize{TTileUnit::Millimetres, *value};
    return std::nullopt;
  }
  const std::string digits = EndsWith(text, "px") ? text.substr(0, text.size() - 2) : text;
  const std::optional<double> value = NumberOf(digits, false);
  if (value) return TTileSize{TTileUnit::Pixels, *value};
  return std::nullopt;
}

// Zero means the file states none for that direction, so the other direction's value stands in.
double StatedResolution(double own, double other) { return own > 0 ? own : other; }

// A side in pixels from millimetres, or nothing when it would be absurdly
// large (the caller then finds it larger than the image).
double PixelsOf(double millimetres, double pixelsPerMetre) {
  // At 11811 pixels per metre, 1.27 mm gives 14.99997, which rounds to 15.
  return std::round(millimetres * pixelsPerMetre / 1000.0);
}

}  // namespace

TTileSize DefaultTileSize(const TImageInfo& info) {
  if (info.pixelsPerMetreX > 0 || info.pixelsPerMetreY > 0) return {TTileUnit::Millimetres, kDefaultTileMillimetres};
  return {TTileUnit::Pixels, kDefaultTilePixels};
}

std::variant<TTileSize, TTileSizeProblem> ParseTileSize(const std::string& text) {
  // The sign is taken off before parsing so that "-64" is reported as negative while "-abc" is
  // still malformed. "-0" counts as negative, because that test comes before the one for zero.
  const bool negative = !text.empty() && text[0] == '-';
  const std::optional<TTileSize> size = UnsignedTileSize(negative ? text.substr(1) : text);
  if (!size) return TTileSizeProblem::Malformed;
  if (negative) return TTileSizeProblem::Negative;
  if (size->value == 0) return TTileSizeProblem::Zero;
  // A size in millimetres passes here however small; TileGridOf refuses it once it is known in
  // pixels.
  if (size->unit == TTileUnit::Pixels && size->value < kMinTileSide) return TTileSizeProblem::BelowMinimum;
  return *size;
}

std::string TileSizeProblemText(TTileSizeProblem problem) {
  switch (problem) {
    case TTileSizeProblem::Zero: return "a tile size of zero holds no pixels";
    case TTileSizeProblem::Negative: return "a tile size cannot be negative";
    case TTileSizeProblem::BelowMinimum:
      return "a tile must be at least " + std::to_string(kMinTileSide) + " pixels a side";
    case TTileSizeProblem::Malformed: break;
  }
  return "a tile size is whole pixels or millimetres, e.g. 64, 64px or 1.27mm";
}

std::string TileSizeText(const TTileSize& size) {
  switch (size.unit) {
    case TTileUnit::Millimetres: {
      std::string text = FixedDecimal(size.value, 6);
      // "1.270000" becomes "1.27", and "2.000000" becomes "2." and then loses its point below.
      text.erase(text.find_last_not_of('0') + 1);
      if (text.back() == '.') text.pop_back();
      return text + " mm";
    }
    case TTileUnit::Pixels: return FixedDecimal(size.value, 0) + " px";
    case TTileUnit::Automatic: break;
  }
  return "default";
}

// With 15 columns, 10 rows and pixels left over on both sides, this is 10 + 15 + 1 = 26.
std::int64_t TTileGrid::PartialTiles() const {
  const std::int64_t right = rightOver > 0 ? rows : 0;
  const std::int64_t bottom = bottomOver > 0 ? columns : 0;
  return right + bottom + (rightOver > 0 && bottomOver > 0 ? 1 : 0);
}

std::variant<TTileGrid, TLoadOutcome> TileGridOf(const TTileSize& asked, const TImageInfo& info) {
  const TTileSize size = asked.unit == TTileUnit::Automatic ? DefaultTileSize(info) : asked;
  double width = size.value, height = size.value;
  if (size.unit == TTileUnit::Millimetres) {
    if (info.pixelsPerMetreX <= 0 && info.pixelsPerMetreY <= 0) return TLoadOutcome::TileWithoutResolution;
    width = PixelsOf(size.value, StatedResolution(info.pixelsPerMetreX, info.pixelsPerMetreY));
    height = PixelsOf(size.value, StatedResolution(info.pixelsPerMetreY, info.pixelsPerMetreX));
  }
  // Compared as doubles before the casts below, so a huge size cannot overflow them; the negated
  // form also refuses a NaN.
  if (!(width <= info.width && height <= info.height)) return TLoadOutcome::TileLargerThanImage;
  // This also keeps zero away from the divisions below, as a small millimetre size can round to 0.
  if (width < kMinTileSide || height < kMinTileSide) return TLoadOutcome::TileTooSmall;
  TTileGrid grid;
  grid.tileWidth = static_cast<std::int32_t>(width);
  grid.tileHeight = static_cast<std::int32_t>(height);
  // A width of 1000 with 64-pixel tiles gives 15 columns and leaves 40 pixels over.
  grid.columns = info.width / grid.tileWidth;
  grid.rows = info.height / grid.tileHeight;
  grid.rightOver = info.width % grid.tileWidth;
  grid.bottomOver = info.height % grid.tileHeight;
  // 2-pixel tiles on a 2000 x 2000 image would make 1000000 tiles, above the limit of 524288.
  if (grid.Tiles() > kMaxTiles) return TLoadOutcome::TooManyTiles;
  return grid;
}

}  // namespace mottlex
