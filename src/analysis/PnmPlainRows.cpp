/*
 * Reads PNM samples written as decimal text and delivers them one image row per call. Each ReadRow
 * picks a token reader by sample kind, takes as many tokens as the row needs from the scanner and
 * stops at the first that fails. Line breaks in the text carry no meaning: the place in the stream
 * is the only thing that moves between calls, so rows come in file order, from a stream that
 * stands just past the header.
 */
#include "PnmRowReaders.h"
#include "PnmScanner.h"

namespace mottlex {
namespace {

class TPlainPnmRows : public TRowReader {
 public:
  TPlainPnmRows(std::unique_ptr<TByteStream> stream, const TPnmHeader& header)
      : stream_(std::move(stream)), scanner_(*stream_), info_(PnmImageInfo(header)), samples_(header.samples) {}

  const TImageInfo& Info() const override { return info_; }

  TLoadOutcome ReadRow(std::uint16_t* samples) override {
    for (std::int32_t column = 0; column < info_.width; ++column) {
      const TLoadOutcome outcome = samples_ == TPnmSamples::Bits ? ReadBit(samples[column])
                                   : samples_ == TPnmSamples::Gray ? ReadSample(samples[column])
                                                                   : ReadGrayPixel(samples[column]);
      if (outcome != TLoadOutcome::Loaded) return outcome;
    }
    return TLoadOutcome::Loaded;
  }

 private:
  // Plain bits are single digits, with or without whitespace between them.
  TLoadOutcome ReadBit(std::uint16_t& sample) {
    const int byte = scanner_.NextSignificant();
    if (byte < 0) return TLoadOutcome::InputTruncated;
    if (byte != '0' && byte != '1') return TLoadOutcome::CorruptImage;
    sample = static_cast<std::uint16_t>(byte - '0');
    return TLoadOutcome::Loaded;
  }

  TLoadOutcome ReadSample(std::uint16_t& sample) {
    std::uint32_t value = 0;
    const TLoadOutcome outcome = ReadValue(value);
    if (outcome != TLoadOutcome::Loaded) return outcome;
    // This test must come before the cast: a header's maxval is at most 65535, so what passes fits
    // 16 bits, while 65536 cast unchecked would become 0.
    if (value > info_.maxValue) return TLoadOutcome::SampleAboveMaxval;
    sample = static_cast<std::uint16_t>(value);
    return TLoadOutcome::Loaded;
  }

  // Red, green, blue; a colour pixel is refused before its samples are
  // checked against maxval, as the binary rows do.
  TLoadOutcome ReadGrayPixel(std::uint16_t& sample) {
    std::uint32_t channels[3];
    for (std::uint32_t& channel : channels) {
      const TLoadOutcome outcome = ReadValue(channel);
      if (outcome != TLoadOutcome::Loaded) return outcome;
    }
    if (channels[1] != channels[0] || channels[2] != channels[0]) return TLoadOutcome::NotGray;
    if (channels[0] > info_.maxValue) return TLoadOutcome::SampleAboveMaxval;
    sample = static_cast<std::uint16_t>(channels[0]);
    return TLoadOutcome::Loaded;
  }

  TLoadOutcome ReadValue(std::uint32_t& value) {
    switch (scanner_.ReadNumber(value)) {
      case TPnmToken::End:
        return TLoadOutcome::InputTruncated;
      case TPnmToken::Garbage:
        return TLoadOutcome::CorruptImage;
      case TPnmToken::Number:
      // The last sample may end with the file, with no whitespace after it; a further read would
      // then give End.
      case TPnmToken::NumberAtEnd:
        break;
    }
    return TLoadOutcome::Loaded;
  }

  // Declared before scanner_, which keeps a reference to the object owned here: members are
  // initialised in this order, so *stream_ is valid when scanner_ binds to it.
  std::unique_ptr<TByteStream> stream_;
  TPnmScanner scanner_;
  TImageInfo info_;
  TPnmSamples samples_;
};

}  // namespace

std::unique_ptr<TRowReader> MakePlainPnmRows(std::unique_ptr<TByteStream> stream, const TPnmHeader& header) {
  return std::make_unique<TPlainPnmRows>(std::move(stream), header);
}

}  // namespace mottlex
