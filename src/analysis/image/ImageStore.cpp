#include "image/ImageStore.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <cstddef>
#include <cstdint>

#include "VectorClones.h"

namespace mottlex {
namespace {

// The huge page size of x86-64 and most arm64 Linux systems.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Static storage: zero at start-up, no allocation, and pages are only mapped
// in when first touched. Aligned to huge pages so that the whole of each
// matrix can be backed by them.
alignas(kHugePage) TGrayImage programImage;
alignas(kHugePage) TSampleGrid programGrid;

// A fresh process pays one page fault per 4 KiB page it first touches: over
// 9000 for the two matrices, most of a whole run's time. Transparent huge
// pages turn them into a few dozen faults of 2 MiB each. Only the whole huge
// pages inside the matrix are advised, so nothing around it gets mapped in.
// A hint only: where huge pages are off the kernel keeps small pages.
void AdviseHugePages([[maybe_unused]] void* start, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const auto begin = reinterpret_cast<std::uintptr_t>(start);
  const std::uintptr_t first = (begin + kHugePage - 1) / kHugePage * kHugePage;
  const std::uintptr_t last = (begin + bytes) / kHugePage * kHugePage;
  if (first < last) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

// Every run writes the whole grid, so its pages may as well be mapped in one
// call instead of one fault at a time: where huge pages are off this saves
// most of the faults' cost. Kernels before 5.14 refuse it, and the pages are
// then faulted in as they are written.
void PrefaultWritable([[maybe_unused]] void* start, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  ::madvise(start, bytes, MADV_POPULATE_WRITE);
#endif
}

// Prepared on first use, that is when the first run starts, not at program
// start-up. The image store is not prefaulted: a small image touches only a
// corner of it.
TGrayImage& PreparedImage() {
  AdviseHugePages(programImage.samples, sizeof programImage.samples);
  return programImage;
}

TSampleGrid& PreparedGrid() {
  AdviseHugePages(programGrid.cells, sizeof programGrid.cells);
  PrefaultWritable(programGrid.cells, sizeof programGrid.cells);
  return programGrid;
}

}  // namespace

TGrayImage& ProgramImage() {
  static TGrayImage& image = PreparedImage();
  return image;
}

TSampleGrid& ProgramGrid() {
  static TSampleGrid& grid = PreparedGrid();
  return grid;
}

// One flat loop over all cells, which the compiler vectorises.
MOTTLEX_VECTOR_CLONES
void FillSampleGrid(const TGrayImage& image, TSampleGrid& grid) {
  const std::uint8_t* samples = &image.samples[0][0];
  double* cells = &grid.cells[0][0];
  for (std::int64_t i = 0; i < kStoreCells; ++i) cells[i] = samples[i];
}

}  // namespace mottlex
