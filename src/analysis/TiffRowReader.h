// Gray samples from the decoded rows of a Tiff image: 8-bit samples widened,
// 16-bit ones as they are, RGB pixels reduced to their one gray value.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ImageRows.h"
#include "TiffFile.h"
#include "TiffRowSource.h"

namespace mottlex {

class TTiffRowReader final : public TRowReader {
 public:
  // `samplesPerPixel` is 1 (gray) or 3 (RGB, contiguous); `source` reads `file`.
  TTiffRowReader(std::unique_ptr<TTiffFile> file, const TImageInfo& info, int samplesPerPixel,
                 std::unique_ptr<TTiffRowSource> source);

  const TImageInfo& Info() const override { return info_; }
  TLoadOutcome ReadRow(std::uint16_t* samples) override;

 private:
  TLoadOutcome ReadRgbRow(std::uint16_t* samples);
  const std::uint8_t* RowBytes() const { return reinterpret_cast<const std::uint8_t*>(row_.data()); }

  std::unique_ptr<TTiffFile> file_;  // outlives source_, which reads it
  TImageInfo info_;
  int samplesPerPixel_;
  std::unique_ptr<TTiffRowSource> source_;
  // One decoded row, unless it goes straight to the samples; held as 16-bit
  // words so that 16-bit samples are read as what they are.
  std::vector<std::uint16_t> row_;
};

}  // namespace mottlex
