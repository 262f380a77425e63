#include "decode/TiffFile.h"

#include <cstdio>
#include <cstring>

namespace mottlex {
namespace {

// A strip or tile of kMaxTiffBuffer bytes, with room for libtiff's rounding.
constexpr tmsize_t kLibtiffAllocationCap = static_cast<tmsize_t>(kMaxTiffBuffer + (std::uint64_t{1} << 20));

TTiffStream& StreamOf(thandle_t handle) { return *static_cast<TTiffStream*>(handle); }

tmsize_t ReadStream(thandle_t handle, void* buffer, tmsize_t count) {
  TTiffStream& stream = StreamOf(handle);
  if (count <= 0) return 0;
  const std::size_t wanted = static_cast<std::size_t>(count);
  const std::size_t got = stream.bytes.Read(buffer, wanted);
  if (got < wanted) stream.readPastEnd = true;
  return static_cast<tmsize_t>(got);
}

tmsize_t RefuseWrite(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekStream(thandle_t handle, toff_t offset, int whence) {
  TByteStream& bytes = StreamOf(handle).bytes;
  switch (whence) {
    case SEEK_SET:
      bytes.Seek(offset);
      break;
    case SEEK_CUR:
      bytes.Seek(bytes.Position() + offset);
      break;
    case SEEK_END:
      bytes.Seek(bytes.File().Size() + offset);
      break;
    default:
      return static_cast<toff_t>(-1);
  }
  return bytes.Position();
}

int CloseNothing(thandle_t) { return 0; }

toff_t SizeOfStream(thandle_t handle) { return StreamOf(handle).bytes.File().Size(); }

// The file is never mapped: every read goes through ReadStream, which notices
// a read past the end.
int MapNothing(thandle_t, void**, toff_t*) { return 0; }
void UnmapNothing(thandle_t, void*, toff_t) {}

// Returning 1 tells libtiff the message is handled, so it reaches no global
// handler and never stderr.
int DropMessage(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// The fax decoders (modules "Fax3Decode1D", "Fax3Decode2D", "Fax4Decode",
// "Fax3DecodeRLE") only warn when their data ends early or a line comes out
// short, and fill the rest with white: pixels the file does not hold.
int NoteWarning(TIFF*, void* stream, const char* module, const char*, va_list) {
  if (module != nullptr && std::strncmp(module, "Fax", 3) == 0) static_cast<TTiffStream*>(stream)->dataEndedEarly = true;
  return 1;
}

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

}  // namespace

TTiffFile::TTiffFile(std::unique_ptr<TInputFile> file) : stream_(std::move(file)) {
  SilenceGlobalHandlers();
  if (!stream_.bytes.File().IsOpen()) return;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) return;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kLibtiffAllocationCap);
  TIFFOpenOptionsSetErrorHandlerExtR(options, DropMessage, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, NoteWarning, &stream_);
  // "r": read only; strip chopping (libtiff's default) splits one large
  // uncompressed strip into small ones.
  handle_ = TIFFClientOpenExt("input", "r", &stream_, ReadStream, RefuseWrite, SeekStream, CloseNothing,
                              SizeOfStream, MapNothing, UnmapNothing, options);
  TIFFOpenOptionsFree(options);
}

TTiffFile::~TTiffFile() {
  if (handle_ != nullptr) TIFFClose(handle_);
}

std::unique_ptr<TTiffFile> TTiffFile::Reopen() const {
  return std::make_unique<TTiffFile>(stream_.bytes.File().Duplicate());
}

}  // namespace mottlex
