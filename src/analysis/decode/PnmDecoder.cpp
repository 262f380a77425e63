// PGM, PPM and PBM, plain or binary: a small strict reader of our own (the
// netpbm library ends the process on a bad file). Gray samples up to maxval
// 65535; PPM pixels must all be gray; PBM bits are measured as stored
// (1 = black).
#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

#include "decode/Decoders.h"
#include "VectorClones.h"

namespace mottlex {
namespace {

// ---- The text layer: numbers, whitespace and comments -----------------------
// As in every header and in the plain (P1, P2, P3) sample data.

// Numbers larger than this read as this value, so that a long run of digits
// is too large instead of wrapping round.
constexpr std::uint32_t kPnmNumberCap = 2147483647;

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

bool IsDigit(int byte) { return byte >= '0' && byte <= '9'; }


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

// ---- The header --------------------------------------------------------------

enum class TPnmSamples {
  Bits,    // P1, P4: one bit a pixel, 1 = black, as stored
  Gray,    // P2, P5
  Colour,  // P3, P6: three samples a pixel, accepted when all pixels are gray
};

struct TPnmHeader {
  TLoadOutcome outcome = TLoadOutcome::CorruptImage;
  bool sizeRead = false;
  TPnmSamples samples = TPnmSamples::Gray;
  bool plain = false;  // decimal text samples (P1, P2, P3) rather than binary
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint32_t maxval = 1;  // 1 for the bit forms, which state none
};

constexpr std::uint32_t kLargestMaxval = 65535;

int SamplesPerPixel(const TPnmHeader& header) { return header.samples == TPnmSamples::Colour ? 3 : 1; }

// The form the magic number names; false for anything but "P1" .. "P6"
// followed by a separator.
bool ReadMagic(TPnmScanner& scanner, TPnmHeader& header) {
  if (scanner.NextByte() != 'P') return false;
  const int digit = scanner.NextByte();
  if (digit < '1' || digit > '6' || !scanner.ReadSeparator()) return false;
  const int form = digit - '0';
  header.plain = form <= 3;
  const int kind = (form - 1) % 3;
  header.samples = kind == 0 ? TPnmSamples::Bits : kind == 1 ? TPnmSamples::Gray : TPnmSamples::Colour;
  return true;
}

// Every header number must be closed by whitespace or a comment.
bool ReadField(TPnmScanner& scanner, std::uint32_t& value) {
  return scanner.ReadNumber(value) == TPnmToken::Number;
}

TPnmHeader Ending(TPnmHeader header, TLoadOutcome outcome) {
  header.outcome = outcome;
  return header;
}


// Reads the header from the start of the file. On Loaded the scanner has
// consumed the header and the one whitespace byte that ends it (or the
// comment in its place), and the size has passed CheckStreamedSize.
TPnmHeader ReadPnmHeader(TPnmScanner& scanner) {
  TPnmHeader header;  // CorruptImage, the outcome of every plain return below
  if (!ReadMagic(scanner, header)) return header;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (!ReadField(scanner, width)) return header;
  const TPnmToken heightToken = scanner.ReadNumber(height);
  if (heightToken != TPnmToken::Number && heightToken != TPnmToken::NumberAtEnd) return header;
  // Numbers are capped at 2^31 - 1, so they fit; a capped one is too large.
  header.width = static_cast<std::int32_t>(width);
  header.height = static_cast<std::int32_t>(height);
  header.sizeRead = true;
  if (const TLoadFailure size = CheckStreamedSize(width, height)) return Ending(header, *size);
  if (heightToken != TPnmToken::Number) return header;
  if (header.samples != TPnmSamples::Bits) {
    std::uint32_t maxval = 0;
    if (!ReadField(scanner, maxval) || maxval == 0 || maxval > kLargestMaxval) return header;
    header.maxval = maxval;
  }
  return Ending(header, TLoadOutcome::Loaded);
}

// Bytes a binary row takes: packed bits padded to a byte, or one or two
// bytes a sample.
std::uint64_t PnmRowBytes(const TPnmHeader& header) {
  const auto width = static_cast<std::uint64_t>(header.width);
  if (header.samples == TPnmSamples::Bits) return (width + 7) / 8;
  const std::uint64_t bytesPerSample = header.maxval < 256 ? 1 : 2;
  return width * static_cast<std::uint64_t>(SamplesPerPixel(header)) * bytesPerSample;
}

// The fewest bytes that can hold the header's samples: a file shorter than
// that is refused before any row is read.
std::uint64_t LeastPnmDataBytes(const TPnmHeader& header) {
  if (!header.plain) return PnmRowBytes(header) * static_cast<std::uint64_t>(header.height);
  const std::uint64_t samples = static_cast<std::uint64_t>(header.width) * static_cast<std::uint64_t>(header.height) *
                                static_cast<std::uint64_t>(SamplesPerPixel(header));
  // Plain bits may stand without separators; plain numbers need one between them.
  if (header.samples == TPnmSamples::Bits || samples == 0) return samples;
  return 2 * samples - 1;
}

// What the row readers report of the image.
TImageInfo PnmImageInfo(const TPnmHeader& header) {
  TImageInfo info;
  info.width = header.width;
  info.height = header.height;
  info.bitsPerSample = std::bit_width(header.maxval);
  info.maxValue = header.maxval;
  return info;
}

// ---- Binary sample rows: the hot loops --------------------------------------
// Written so that the compiler vectorises them.

// Red, green and blue samples: stores red and tells whether every pixel has
// red = green = blue, and the highest red.
struct TColourRowCheck {
  bool gray;
  std::uint16_t highest;
};

std::uint16_t SampleAt(const std::uint8_t* bytes, std::size_t index, int bytesPerSample) {
  if (bytesPerSample == 1) return bytes[index];
  return static_cast<std::uint16_t>(bytes[2 * index] << 8 | bytes[2 * index + 1]);
}

MOTTLEX_VECTOR_CLONES
std::uint16_t WidenBytes(const std::uint8_t* bytes, std::size_t count, std::uint16_t* samples) {
  std::uint8_t highest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    samples[i] = bytes[i];
    highest = std::max(highest, bytes[i]);
  }
  return highest;
}

MOTTLEX_VECTOR_CLONES
std::uint16_t JoinBigEndian(const std::uint8_t* bytes, std::size_t count, std::uint16_t* samples) {
  std::uint16_t highest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const auto sample = static_cast<std::uint16_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    samples[i] = sample;
    highest = std::max(highest, sample);
  }
  return highest;
}

// Each pixel's bits of difference between its channels, ORed together: zero
// exactly when every pixel is gray.
template <int kBytesPerSample>
TColourRowCheck CollapseChannels(const std::uint8_t* bytes, std::size_t pixels, std::uint16_t* samples) {
  std::uint16_t highest = 0;
  unsigned difference = 0;
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint16_t red = SampleAt(bytes, 3 * i, kBytesPerSample);
    const std::uint16_t green = SampleAt(bytes, 3 * i + 1, kBytesPerSample);
    const std::uint16_t blue = SampleAt(bytes, 3 * i + 2, kBytesPerSample);
    difference |= static_cast<unsigned>(red ^ green) | static_cast<unsigned>(red ^ blue);
    samples[i] = red;
    highest = std::max(highest, red);
  }
  return {difference == 0, highest};
}

MOTTLEX_VECTOR_CLONES
TColourRowCheck CollapseByteChannels(const std::uint8_t* bytes, std::size_t pixels, std::uint16_t* samples) {
  return CollapseChannels<1>(bytes, pixels, samples);
}

MOTTLEX_VECTOR_CLONES
TColourRowCheck CollapseWordChannels(const std::uint8_t* bytes, std::size_t pixels, std::uint16_t* samples) {
  return CollapseChannels<2>(bytes, pixels, samples);
}


// One- or two-byte (big-endian) gray samples; returns the highest sample.
std::uint16_t ConvertGrayRow(const std::uint8_t* bytes, std::size_t count, int bytesPerSample,
                             std::uint16_t* samples) {
  return bytesPerSample == 1 ? WidenBytes(bytes, count, samples) : JoinBigEndian(bytes, count, samples);
}

TColourRowCheck ConvertColourRow(const std::uint8_t* bytes, std::size_t pixels, int bytesPerSample,
                                 std::uint16_t* samples) {
  return bytesPerSample == 1 ? CollapseByteChannels(bytes, pixels, samples)
                             : CollapseWordChannels(bytes, pixels, samples);
}

// What refuses a colour row, told by its first pixel at fault: a colour pixel
// (NotGray) or a sample above `maxval`; nothing when there is none.
TLoadFailure FirstColourFault(const std::uint8_t* bytes, std::size_t pixels, int bytesPerSample,
                              std::uint32_t maxval) {
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint16_t red = SampleAt(bytes, 3 * i, bytesPerSample);
    if (SampleAt(bytes, 3 * i + 1, bytesPerSample) != red || SampleAt(bytes, 3 * i + 2, bytesPerSample) != red) {
      return TLoadOutcome::NotGray;
    }
    if (red > maxval) return TLoadOutcome::SampleAboveMaxval;
  }
  return {};
}

// Packed bits, most significant first, into samples 0 and 1.
void UnpackBitRow(const std::uint8_t* bytes, std::size_t count, std::uint16_t* samples) {
  for (std::size_t i = 0; i < count; ++i) samples[i] = (bytes[i / 8] >> (7 - i % 8)) & 1;
}

// ---- The two row readers ----------------------------------------------------

class TBinaryPnmRows : public TRowReader {
 public:
  TBinaryPnmRows(std::unique_ptr<TByteStream> stream, const TPnmHeader& header)
      : stream_(std::move(stream)),
        info_(PnmImageInfo(header)),
        samples_(header.samples),
        bytesPerSample_(header.maxval < 256 ? 1 : 2),
        rowBytes_(PnmRowBytes(header)) {}

  const TImageInfo& Info() const override { return info_; }

  TLoadFailure ReadRow(std::uint16_t* samples) override {
    if (stream_->Read(rowBytes_.data(), rowBytes_.size()) != rowBytes_.size()) return TLoadOutcome::InputTruncated;
    const auto width = static_cast<std::size_t>(info_.width);
    switch (samples_) {
      case TPnmSamples::Bits:
        UnpackBitRow(rowBytes_.data(), width, samples);
        return {};
      case TPnmSamples::Gray:
        return Within(ConvertGrayRow(rowBytes_.data(), width, bytesPerSample_, samples));
      case TPnmSamples::Colour: {
        const TColourRowCheck check = ConvertColourRow(rowBytes_.data(), width, bytesPerSample_, samples);
        if (check.gray && check.highest <= info_.maxValue) return {};
        return FirstColourFault(rowBytes_.data(), width, bytesPerSample_, info_.maxValue);
      }
    }
    return TLoadOutcome::CorruptImage;
  }

 private:
  TLoadFailure Within(std::uint16_t highest) const {
    if (highest > info_.maxValue) return TLoadOutcome::SampleAboveMaxval;
    return {};
  }

  std::unique_ptr<TByteStream> stream_;
  TImageInfo info_;
  TPnmSamples samples_;
  int bytesPerSample_;
  std::vector<std::uint8_t> rowBytes_;
};

class TPlainPnmRows : public TRowReader {
 public:
  TPlainPnmRows(std::unique_ptr<TByteStream> stream, const TPnmHeader& header)
      : stream_(std::move(stream)), scanner_(*stream_), info_(PnmImageInfo(header)), samples_(header.samples) {}

  const TImageInfo& Info() const override { return info_; }

  TLoadFailure ReadRow(std::uint16_t* samples) override {
    for (std::int32_t column = 0; column < info_.width; ++column) {
      const TLoadFailure failure = samples_ == TPnmSamples::Bits   ? ReadBit(samples[column])
                                   : samples_ == TPnmSamples::Gray ? ReadSample(samples[column])
                                                                   : ReadGrayPixel(samples[column]);
      if (failure) return failure;
    }
    return {};
  }

 private:
  // Plain bits are single digits, with or without whitespace between them.
  TLoadFailure ReadBit(std::uint16_t& sample) {
    const int byte = scanner_.NextSignificant();
    if (byte < 0) return TLoadOutcome::InputTruncated;
    if (byte != '0' && byte != '1') return TLoadOutcome::CorruptImage;
    sample = static_cast<std::uint16_t>(byte - '0');
    return {};
  }

  TLoadFailure ReadSample(std::uint16_t& sample) {
    std::uint32_t value = 0;
    if (const TLoadFailure failure = ReadValue(value)) return failure;
    if (value > info_.maxValue) return TLoadOutcome::SampleAboveMaxval;
    sample = static_cast<std::uint16_t>(value);
    return {};
  }

  // Red, green, blue; a colour pixel is refused before its samples are
  // checked against maxval, as the binary rows do.
  TLoadFailure ReadGrayPixel(std::uint16_t& sample) {
    std::uint32_t channels[3];
    for (std::uint32_t& channel : channels) {
      if (const TLoadFailure failure = ReadValue(channel)) return failure;
    }
    if (channels[1] != channels[0] || channels[2] != channels[0]) return TLoadOutcome::NotGray;
    if (channels[0] > info_.maxValue) return TLoadOutcome::SampleAboveMaxval;
    sample = static_cast<std::uint16_t>(channels[0]);
    return {};
  }

  TLoadFailure ReadValue(std::uint32_t& value) {
    switch (scanner_.ReadNumber(value)) {
      case TPnmToken::End:
        return TLoadOutcome::InputTruncated;
      case TPnmToken::Garbage:
        return TLoadOutcome::CorruptImage;
      case TPnmToken::Number:
      case TPnmToken::NumberAtEnd:
        break;
    }
    return {};
  }

  std::unique_ptr<TByteStream> stream_;
  TPnmScanner scanner_;
  TImageInfo info_;
  TPnmSamples samples_;
};

}  // namespace

TLoadResult OpenPnmRows(std::unique_ptr<TInputFile> file) {
  const std::uint64_t fileSize = file->Size();
  auto stream = std::make_unique<TByteStream>(std::move(file));
  TPnmScanner scanner(*stream);
  const TPnmHeader header = ReadPnmHeader(scanner);

  TLoadResult result;
  result.outcome = header.outcome;
  result.sizeRead = header.sizeRead;
  result.width = header.width;
  result.height = header.height;
  if (result.outcome != TLoadOutcome::Loaded) return result;
  // A huge size declared over a few bytes is refused here, before the run
  // sets anything up for it.
  if (scanner.Consumed() + LeastPnmDataBytes(header) > fileSize) {
    result.outcome = TLoadOutcome::InputTruncated;
    return result;
  }
  result.info = PnmImageInfo(header);
  if (header.plain) {
    result.rows = std::make_unique<TPlainPnmRows>(std::move(stream), header);
  } else {
    result.rows = std::make_unique<TBinaryPnmRows>(std::move(stream), header);
  }
  return result;
}

}  // namespace mottlex
