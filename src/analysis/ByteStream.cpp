/*
 * Serves a file's bytes in order from a 64 KiB buffer, refilled at an offset the stream keeps
 * itself. Next and Read share the buffer position, so calls to them can be mixed.
 */
#include "ByteStream.h"

#include <algorithm>
#include <cstring>

namespace mottlex {
namespace {
constexpr std::size_t kBufferSize = std::size_t{1} << 16;
}

TByteStream::TByteStream(std::unique_ptr<InputFile> file, std::uint64_t offset)
    : file_(std::move(file)), fileOffset_(offset), buffer_(kBufferSize) {}

bool TByteStream::Refill() {
  filled_ = file_->ReadAt(fileOffset_, buffer_.data(), buffer_.size());
  fileOffset_ += filled_;
  position_ = 0;
  return filled_ > 0;
}

std::size_t TByteStream::Read(void* out, std::size_t count) {
  auto* bytes = static_cast<std::uint8_t*>(out);
  std::size_t done = 0;
  while (done < count) {
    // Refilling overwrites the buffer, so it waits until every buffered byte is used; an empty
    // refill ends the loop with a short count.
    if (position_ == filled_ && !Refill()) break;
    const std::size_t step = std::min(count - done, filled_ - position_);
    std::memcpy(bytes + done, buffer_.data() + position_, step);
    position_ += step;
    done += step;
  }
  return done;
}

}  // namespace mottlex
