// Fuzz target: the loader on arbitrary bytes through a file. It must decide
// as the reference reading does, store exactly the pixel bytes the header
// points at when the store holds the image, hand out a row reader for every
// other accepted image, and leave the store untouched whenever it does not
// hold the image.
#include <cstdint>

#include "decode/ImageDecoder.h"
#include "FuzzScratch.h"

namespace fz = mottlex::fuzz;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fz::EnterScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fz::WriteScratchFile(fz::kInputName, data, size);
  fz::RepaintMarkedStore();
  const fz::TReferenceLayout expected = fz::ReferenceLayoutOf(data, size, size);

  const mottlex::TLoadResult result = mottlex::LoadGrayBitmap(fz::kInputName, fz::MarkedStore());

  fz::Require(result.outcome == expected.outcome, "outcome agrees with the reference reading");
  fz::Require(result.sizeRead == expected.sizeKnown, "size known at the same check");
  if (expected.sizeKnown) {
    fz::Require(result.width == expected.width && result.height == expected.height, "size agrees");
  }
  fz::Require((result.rows != nullptr) == (expected.outcome == mottlex::TLoadOutcome::Loaded && expected.streamed),
              "a row reader exactly for streamed images");
  if (expected.outcome == mottlex::TLoadOutcome::Loaded && !expected.streamed) {
    fz::RequireStoredFromFile(data, expected);
  } else {
    fz::Require(fz::MarkedStoreIsUntouched(expected), "a refused or streamed input leaves the pixel store untouched");
  }
  return 0;
}
