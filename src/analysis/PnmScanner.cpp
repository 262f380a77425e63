/*
 * Splits a byte stream into numbers, whitespace and comments. Every read goes through NextByte,
 * which keeps the count of consumed bytes right; nothing is put back, so the byte that ends a
 * number is gone once ReadNumber returns. A negative byte means the end of the file and counts as
 * neither digit nor whitespace.
 */
#include "PnmScanner.h"

namespace mottlex {
namespace {

bool IsDigit(int byte) { return byte >= '0' && byte <= '9'; }

}  // namespace

bool TPnmScanner::SkipComment() {
  for (;;) {
    const int byte = NextByte();
    if (byte < 0) return false;
    if (byte == '\n' || byte == '\r') return true;
  }
}

bool TPnmScanner::ReadSeparator() {
  const int byte = NextByte();
  return IsPnmWhitespace(byte) || (byte == '#' && SkipComment());
}

int TPnmScanner::NextSignificant() {
  for (;;) {
    const int byte = NextByte();
    if (byte == '#') {
      if (!SkipComment()) return -1;
    } else if (!IsPnmWhitespace(byte)) {
      return byte;
    }
  }
}

TPnmToken TPnmScanner::ReadNumber(std::uint32_t& value) {
  int byte = NextSignificant();
  if (byte < 0) return TPnmToken::End;
  if (!IsDigit(byte)) return TPnmToken::Garbage;
  std::uint64_t number = 0;
  do {
    number = number * 10 + static_cast<std::uint64_t>(byte - '0');
    // Capping at each digit keeps the next sum below 2^31 * 10, far inside 64 bits, however many
    // digits follow.
    if (number > kPnmNumberCap) number = kPnmNumberCap;
    byte = NextByte();
  } while (IsDigit(byte));
  value = static_cast<std::uint32_t>(number);
  if (byte < 0) return TPnmToken::NumberAtEnd;
  if (IsPnmWhitespace(byte)) return TPnmToken::Number;
  // A comment right after the digits ends the number; its line end is then
  // the whitespace byte that closes a header.
  if (byte == '#') return SkipComment() ? TPnmToken::Number : TPnmToken::NumberAtEnd;
  return TPnmToken::Garbage;
}

}  // namespace mottlex
