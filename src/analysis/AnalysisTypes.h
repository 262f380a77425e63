// Types shared by the run, the loader, the statistics stage and the window.
#pragma once

#include <cstdint>
#include <string>

namespace mottlex {

// Largest image side the tool accepts, and the fixed side of both matrices.
inline constexpr std::int32_t kMaxImageSide = 2000;
inline constexpr std::int32_t kStoreSide = 2048;
inline constexpr std::int64_t kStoreCells = std::int64_t{kStoreSide} * kStoreSide;

// The pixel store of the last loaded bitmap. Only the top-left width x height
// corner is meaningful; the rest keeps whatever earlier loads left there.
struct TGrayImage {
  std::uint8_t samples[kStoreSide][kStoreSide];
  std::int32_t width;
  std::int32_t height;
};

// The samples of the image store as exact doubles, same indexing.
struct TSampleGrid {
  double cells[kStoreSide][kStoreSide];
};

enum class TLoadOutcome {
  InputNotOpened,
  NotBitmap,
  InputTruncated,
  WidthTooLarge,
  HeightTooLarge,
  NotEightBit,
  Compressed,
  Loaded,
};

enum class TNoiseOutcome {
  ResultFileNotOpened,
  ResultFileNotWritten,
  NoNoise,
  Measured,
};

enum class TResultSlot {
  HorizontalLag1,
  HorizontalLag2,
  VerticalLag1,
  VerticalLag2,
};

// How a run talks to whoever shows it (the window, the command line, a test).
// Texts are UTF-8.
class TRunReporter {
 public:
  virtual ~TRunReporter() = default;
  virtual void AddLogLine(const std::string& text) = 0;
  virtual void SetRunCaption(const std::string& text) = 0;
  virtual void ShowImageSize(std::int32_t width, std::int32_t height) = 0;
  virtual void ShowResult(TResultSlot slot, const std::string& text) = 0;
};

}  // namespace mottlex
