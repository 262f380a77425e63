// Pictures stored turned or mirrored (TIFF's Orientation 1 to 8): the rows a
// reader gets are those of the picture as it is displayed, so that regions
// lie where the user sees them and "Tate" is vertical on the screen.
// Mirroring only changes the order in which rows and samples arrive, which
// the row reader describes (TImageInfo's bottomUp and mirrored); the
// orientations that swap the sides are turned in memory.
#pragma once

#include <cstdint>
#include <memory>

#include "image/RowReader.h"
#include "Outcomes.h"

namespace mottlex {

// Where the first stored row and column lie on the displayed picture; the
// values of the TIFF Orientation tag.
enum class TOrientation : std::uint16_t {
  TopLeft = 1,      // as stored
  TopRight = 2,     // mirrored left to right
  BottomRight = 3,  // turned half round
  BottomLeft = 4,   // mirrored top to bottom
  LeftTop = 5,      // the stored rows are the displayed columns, left first
  RightTop = 6,     // the stored rows are the displayed columns, right first
  RightBottom = 7,
  LeftBottom = 8,
};

// The tag's value as an orientation; a value outside 1..8 is taken as 1.
TOrientation OrientationOf(std::uint32_t tagValue);

// True for 5..8: the displayed width is the stored height.
bool SwapsSides(TOrientation orientation);

// Largest image turned in memory: its samples at one byte each up to 8 bits,
// two above.
inline constexpr std::uint64_t kMaxTurnedBytes = std::uint64_t{256} << 20;

// Nothing, or TurnedTooLarge when `orientation` swaps the sides of a stored
// width x height image with samples up to `maxValue` that kMaxTurnedBytes
// cannot hold.
TLoadFailure CheckTurnable(TOrientation orientation, std::int64_t width, std::int64_t height, std::uint32_t maxValue);

// The rows of the stored picture `stored` (top row first, each left to
// right) as the picture is displayed. Orientations 1-4 deliver the stored
// rows as they come, described by bottomUp and mirrored; 5-8 read the whole
// picture into memory at the first row (checked with CheckTurnable first)
// and deliver its columns as rows, with the resolution's sides swapped.
std::unique_ptr<TRowReader> OrientedRows(std::unique_ptr<TRowReader> stored, TOrientation orientation);

}  // namespace mottlex
