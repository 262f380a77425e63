#include "BitmapLoader.h"

#include <limits.h>

#include <algorithm>

#include "BitmapHeader.h"
#include "BitmapRows.h"
#include "InputFile.h"
#include "VectorClones.h"

namespace mottlex {
namespace {

// Rows per scattered read: two pieces each (pixels, then alignment bytes).
constexpr int kRowsPerRead = IOV_MAX / 2;

// Reads every pixel row of `layout` straight into the store rows, with the
// alignment bytes sent to a scratch buffer.
bool ReadPixelRows(const InputFile& file, const TBitmapLayout& layout, TGrayImage& image) {
  static std::uint8_t alignment[3];
  const auto width = static_cast<std::size_t>(layout.width);
  const std::size_t padding = layout.rowStride - width;
  iovec pieces[2 * kRowsPerRead];
  for (std::int32_t first = 0; first < layout.height; first += kRowsPerRead) {
    const std::int32_t last = std::min(layout.height, first + kRowsPerRead);
    int count = 0;
    for (std::int32_t row = first; row < last; ++row) {
      const std::int32_t storeRow = layout.topDown ? layout.height - 1 - row : row;
      pieces[count++] = {image.samples[storeRow], width};
      // The last row's alignment bytes may be missing from the file.
      if (padding > 0 && row + 1 < layout.height) pieces[count++] = {alignment, padding};
    }
    const std::uint64_t offset = layout.pixelOffset + layout.rowStride * static_cast<std::uint64_t>(first);
    if (!file.ReadScattered(offset, pieces, count)) return false;
  }
  return true;
}

TLoadResult ResultOf(const TBitmapLayout& layout) {
  TLoadResult result;
  result.outcome = layout.outcome;
  result.sizeRead = layout.sizeRead;
  result.width = layout.width;
  result.height = layout.height;
  return result;
}

}  // namespace

TLoadResult LoadGrayBitmap(const std::string& path, TGrayImage& image) {
  auto file = std::make_unique<InputFile>(path);
  if (!file->IsOpen()) return {};
  return LoadGrayBitmap(std::move(file), image);
}

TLoadResult LoadGrayBitmap(std::unique_ptr<InputFile> opened, TGrayImage& image) {
  const InputFile& file = *opened;

  std::uint8_t header[kHeaderBytesRead];
  const std::size_t got = file.ReadAt(0, header, sizeof header);
  TBitmapLayout layout = ReadBitmapLayout(header, got, file.Size());
  if (layout.outcome != TLoadOutcome::Loaded) return ResultOf(layout);
  if (!FitsImageStore(layout)) {
    TLoadResult result = ResultOf(layout);
    result.rows = OpenBitmapRows(std::move(opened), layout);
    return result;
  }

  if (layout.width > 0 && !ReadPixelRows(file, layout, image)) {
    // The file shrank after its size was checked.
    layout.outcome = TLoadOutcome::InputTruncated;
    return ResultOf(layout);
  }
  image.width = layout.width;
  image.height = layout.height;
  return ResultOf(layout);
}

// One flat loop over all cells, which the compiler vectorises.
MOTTLEX_VECTOR_CLONES
void FillSampleGrid(const TGrayImage& image, TSampleGrid& grid) {
  const std::uint8_t* samples = &image.samples[0][0];
  double* cells = &grid.cells[0][0];
  for (std::int64_t i = 0; i < kStoreCells; ++i) cells[i] = samples[i];
}

}  // namespace mottlex
