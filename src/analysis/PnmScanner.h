// The text layer of PNM files: decimal numbers between whitespace and '#'
// comments, as in every header and in the plain (P1, P2, P3) sample data.
#pragma once

#include <cstdint>

#include "ByteStream.h"

namespace mottlex {

// Numbers larger than this read as this value, so that a long run of digits
// is too large instead of wrapping round.
inline constexpr std::uint32_t kPnmNumberCap = 2147483647;

enum class TPnmToken {
  Number,       // a number followed by one whitespace byte or a comment
  NumberAtEnd,  // a number that the end of the file closes
  End,          // the file ends before a number begins
  Garbage,      // a byte that is neither digit, whitespace nor comment
};

class TPnmScanner {
 public:
  explicit TPnmScanner(TByteStream& stream) : stream_(stream) {}

  // Reads the next number into `value` (capped at kPnmNumberCap). The byte
  // after its digits is consumed: a whitespace byte, or a whole comment up to
  // and including its line end.
  TPnmToken ReadNumber(std::uint32_t& value);

  // Skips whitespace and comments; returns the next byte (consumed) or -1 at
  // the end of the file.
  int NextSignificant();

  // Consumes one byte and tells whether it separates tokens: whitespace, or
  // a comment (consumed up to and including its line end).
  bool ReadSeparator();

  // The next byte, or -1 at the end of the file.
  int NextByte() {
    const int byte = stream_.Next();
    if (byte >= 0) ++consumed_;
    return byte;
  }

  // Bytes consumed so far: where the binary samples begin once the header
  // has been read.
  std::uint64_t Consumed() const { return consumed_; }

 private:
  // Consumes a comment's text after its '#'; false when the file ends in it.
  bool SkipComment();

  TByteStream& stream_;
  std::uint64_t consumed_ = 0;
};

// The whitespace of PNM files: space, tab, line feed, vertical tab, form
// feed and carriage return.
inline bool IsPnmWhitespace(int byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

}  // namespace mottlex
