#include "ImageStore.h"

namespace mottlex {
namespace {

// Static storage: zero at start-up, no allocation, and pages are only mapped
// in when first touched.
TGrayImage programImage;
TSampleGrid programGrid;

}  // namespace

TGrayImage& ProgramImage() { return programImage; }
TSampleGrid& ProgramGrid() { return programGrid; }

}  // namespace mottlex
