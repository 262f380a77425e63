/*
 * Gives the file-based targets their input files and one shared pixel store in which a stray write
 * shows. EnterScratchFolder comes first, as the other functions use names relative to the current
 * directory. For each input the store is repainted, the load runs, and then either
 * MarkedStoreIsUntouched or RequireStoredFromFile judges it. The latter also records the corner
 * written, and the next repaint covers just that corner instead of the whole store.
 */
#include "FuzzScratch.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace mottlex::fuzz {
namespace {

constexpr std::uint8_t kMarker = 0x5A;

TGrayImage store;
// The corner the last accepted input wrote; the whole store at first.
std::int32_t dirtyWidth = kStoreSide;
std::int32_t dirtyHeight = kStoreSide;

std::string scratchFolder;

// Leaves nothing behind when the fuzzer ends normally.
void RemoveScratchFolder() {
  // A new scratch file name must be added here, because rmdir fails on a folder that is not empty.
  for (const char* name : {kInputName, kOtherInputName, "resultSD.csv"}) ::unlink((scratchFolder + "/" + name).c_str());
  ::rmdir(scratchFolder.c_str());
}

bool RowIsUntouched(std::int32_t row) {
  for (const std::uint8_t sample : store.samples[row]) {
    if (sample != kMarker) return false;
  }
  return true;
}

}  // namespace

void EnterScratchFolder() {
  scratchFolder = (std::filesystem::temp_directory_path() / "mottlex-fuzz-XXXXXX").string();
  // mkdtemp replaces the X's in place, so scratchFolder then holds the real path that the exit
  // handler needs.
  Require(::mkdtemp(scratchFolder.data()) != nullptr && ::chdir(scratchFolder.c_str()) == 0,
          "fuzz harness: no scratch folder");
  std::atexit(RemoveScratchFolder);
}

void WriteScratchFile(const char* name, const void* bytes, std::size_t size) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  Require(fd >= 0, "fuzz harness: cannot create a scratch file");
  const auto* p = static_cast<const char*>(bytes);
  // One write may take fewer bytes than asked, so the rest is sent again; size 0 leaves an empty
  // file.
  while (size > 0) {
    const ssize_t written = ::write(fd, p, size);
    Require(written > 0, "fuzz harness: cannot write a scratch file");
    p += written;
    size -= static_cast<std::size_t>(written);
  }
  ::close(fd);
}

std::string ReadResult() {
  std::string text;
  const int fd = ::open(kResultName, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "<missing>";
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return text;
}

TGrayImage& MarkedStore() { return store; }

// Relies on RequireStoredFromFile having run after a load that stored an image. Without it the
// corner stays 0 x 0 and old pixels remain in place of the marker.
void RepaintMarkedStore() {
  for (std::int32_t row = 0; row < dirtyHeight; ++row) {
    std::memset(store.samples[row], kMarker, static_cast<std::size_t>(dirtyWidth));
  }
  store.width = -1;
  store.height = -1;
  dirtyWidth = dirtyHeight = 0;
}

bool MarkedStoreIsUntouched(const TReferenceLayout& expected) {
  // Two rows are checked instead of the whole store to keep each input cheap. A height of 0 or
  // beyond the store leaves row 0 alone to check.
  if (store.width != -1 || store.height != -1 || !RowIsUntouched(0)) return false;
  const bool lastRowInStore = expected.sizeKnown && expected.height > 0 && expected.height <= kStoreSide;
  return !lastRowInStore || RowIsUntouched(expected.height - 1);
}

void RequireStoredFromFile(const std::uint8_t* file, const TReferenceLayout& expected) {
  Require(store.width == expected.width && store.height == expected.height, "the store has the header's size");
  for (std::int32_t fileRow = 0; fileRow < expected.height; ++fileRow) {
    // Store row 0 is the bottom line, so file row 0 of a top-down image 14 rows high belongs in
    // store row 13.
    const std::int32_t storeRow = expected.topDown ? expected.height - 1 - fileRow : fileRow;
    const std::uint8_t* source = file + expected.pixelOffset + expected.rowStride * static_cast<std::uint64_t>(fileRow);
    Require(std::memcmp(store.samples[storeRow], source, static_cast<std::size_t>(expected.width)) == 0,
            "stored pixels are the bytes the header points at, bottom line first");
  }
  // Set after the comparisons, for the next repaint to cover.
  dirtyWidth = expected.width;
  dirtyHeight = expected.height;
}

}  // namespace mottlex::fuzz
