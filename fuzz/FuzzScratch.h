// What the file-based fuzz targets share: a scratch folder for the input and
// the result file, and a pixel store whose untouched parts can be recognised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "image/ImageStore.h"
#include "Outcomes.h"
#include "ReferenceLayout.h"
#include "RunReporter.h"

namespace mottlex::fuzz {

inline constexpr char kInputName[] = "input.bmp";
// The same input under a name that does not say bitmap.
inline constexpr char kOtherInputName[] = "input.png";
// The result file runs write there.
inline constexpr char kResultName[] = "resultSD.csv";

// Makes a private scratch folder in the temporary folder (TMPDIR; the fuzz
// script points it into build-fuzz/) the current directory. Call once, from
// LLVMFuzzerInitialize.
void EnterScratchFolder();

void WriteScratchFile(const char* name, const void* bytes, std::size_t size);

// The result file a run writes into the scratch folder, as it stands now
// ("<missing>" when there is none).
std::string ReadResult();

// The program-sized pixel store the targets load into, painted with a marker
// value wherever the last accepted input wrote, with width and height -1.
TGrayImage& MarkedStore();
void RepaintMarkedStore();

// Row 0 and the last row of the header's size (the first rows a bottom-up or
// a top-down load writes) still hold the marker, and the size is still -1.
bool MarkedStoreIsUntouched(const TReferenceLayout& expected);

// The store holds exactly the pixel bytes of `file` that `expected` points
// at, bottom line of the picture in row 0. Remembers the corner for the next
// repaint.
void RequireStoredFromFile(const std::uint8_t* file, const TReferenceLayout& expected);

}  // namespace mottlex::fuzz
