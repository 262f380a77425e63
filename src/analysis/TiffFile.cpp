#include "TiffFile.h"

#include <tiffio.h>

#include <cstdio>

namespace mottlex {
namespace {

TTiffStream& StreamOf(thandle_t handle) { return *static_cast<TTiffStream*>(handle); }

tmsize_t ReadStream(thandle_t handle, void* buffer, tmsize_t count) {
  TTiffStream& stream = StreamOf(handle);
  if (count <= 0) return 0;
  const std::size_t wanted = static_cast<std::size_t>(count);
  const std::size_t got = stream.file->ReadAt(stream.position, buffer, wanted);
  stream.position += got;
  if (got < wanted) stream.readPastEnd = true;
  return static_cast<tmsize_t>(got);
}

tmsize_t RefuseWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekStream(thandle_t handle, toff_t offset, int whence) {
  TTiffStream& stream = StreamOf(handle);
  switch (whence) {
    case SEEK_SET:
      stream.position = offset;
      break;
    case SEEK_CUR:
      stream.position += offset;
      break;
    case SEEK_END:
      stream.position = stream.file->Size() + offset;
      break;
    default:
      return static_cast<toff_t>(-1);
  }
  return stream.position;
}

int CloseNothing(thandle_t) { return 0; }

toff_t SizeOfStream(thandle_t handle) { return StreamOf(handle).file->Size(); }

// The file is never mapped: every read goes through ReadStream, which notices
// a read past the end.
int MapNothing(thandle_t, void**, toff_t*) { return 0; }
void UnmapNothing(thandle_t, void*, toff_t) {}

// Returning 1 tells libtiff the message is handled, so it reaches no global
// handler and never stderr.
int DropMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// Libtiff's default global handlers print to stderr; a few paths may still
// report through them, so they are silenced too (process-wide, once).
void SilenceGlobalHandlers() {
  static const bool silenced = [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    return true;
  }();
  (void)silenced;
}

// A strip or tile of kMaxTiffBuffer bytes, with room for libtiff's rounding.
constexpr tmsize_t kLibtiffAllocationCap = static_cast<tmsize_t>(kMaxTiffBuffer + (std::uint64_t{1} << 20));

}  // namespace

TTiffFile::TTiffFile(std::unique_ptr<InputFile> file) {
  stream_.file = std::move(file);
  SilenceGlobalHandlers();
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kLibtiffAllocationCap);
  TIFFOpenOptionsSetErrorHandlerExtR(options, DropMessage, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, DropMessage, nullptr);
  // "r": read only; strip chopping (libtiff's default) splits one large
  // uncompressed strip into small ones.
  handle_ = TIFFClientOpenExt("input", "r", &stream_, ReadStream, RefuseWrite, SeekStream, CloseNothing, SizeOfStream,
                              MapNothing, UnmapNothing, options);
  TIFFOpenOptionsFree(options);
}

TTiffFile::~TTiffFile() {
  if (handle_ != nullptr) TIFFClose(handle_);
}

}  // namespace mottlex
