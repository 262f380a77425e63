// The analysis done the plain way, as the yardstick of the benchmarks: the
// bitmap read one byte at a time through a buffered stdio stream, the full
// grid converted, then the 21 separate passes over the grid with double sums
// of LiteralMeasureNoise, its lines formatted with printf. Same results as the tool, byte for byte,
// on the well-formed 8-bit bitmaps it is used on here.
#pragma once

#include <string>

#include "image/ImageStore.h"
#include "Outcomes.h"
#include "RunReporter.h"

namespace mottlex::literal {

// Reads width, height and bit depth from the header, skips to byte 1078 and
// stores the pixel rows. False when the file cannot be opened or is refused.
bool LoadGrayBitmap(const std::string& path, TGrayImage& image);

// Every cell of the grid from the sample at the same place.
void FillSampleGrid(const TGrayImage& image, TSampleGrid& grid);

// One pass per statistic over the grid; "resultSD.csv" in the current
// directory, the four ratios to `reporter`.
TNoiseOutcome MeasureNoise(const TSampleGrid& grid, int width, int height, TRunReporter& reporter);

// Load, fill and measure, with the run's log lines and captions.
void RunAnalysis(const std::string& path, TRunReporter& reporter, TGrayImage& image, TSampleGrid& grid);

}  // namespace mottlex::literal
