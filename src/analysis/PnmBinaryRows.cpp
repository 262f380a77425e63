/*
 * Delivers the rows of a binary PNM image straight from a byte stream. Each ReadRow fills one
 * reused buffer of fixed size, then converts it by the header's sample kind. Rows come in stream
 * order and are not counted here, so the caller must stop at the image height.
 */
#include <vector>

#include "PnmRowReaders.h"
#include "PnmSamples.h"

namespace mottlex {
namespace {

class TBinaryPnmRows : public TRowReader {
 public:
  TBinaryPnmRows(std::unique_ptr<TByteStream> stream, const TPnmHeader& header)
      : stream_(std::move(stream)),
        info_(PnmImageInfo(header)),
        samples_(header.samples),
        bytesPerSample_(header.maxval < 256 ? 1 : 2),
        rowBytes_(PnmRowBytes(header)) {}

  const TImageInfo& Info() const override { return info_; }

  TLoadOutcome ReadRow(std::uint16_t* samples) override {
    // A short read ends the row before any sample is written.
    if (stream_->Read(rowBytes_.data(), rowBytes_.size()) != rowBytes_.size()) return TLoadOutcome::InputTruncated;
    const auto width = static_cast<std::size_t>(info_.width);
    switch (samples_) {
      case TPnmSamples::Bits:
        UnpackBitRow(rowBytes_.data(), width, samples);
        return TLoadOutcome::Loaded;
      case TPnmSamples::Gray:
        return Within(ConvertGrayRow(rowBytes_.data(), width, bytesPerSample_, samples));
      case TPnmSamples::Colour: {
        const TColourRowCheck check = ConvertColourRow(rowBytes_.data(), width, bytesPerSample_, samples);
        // One test settles a good row; only a failing row is passed on to find which outcome to
        // report.
        if (check.gray && check.highest <= info_.maxValue) return TLoadOutcome::Loaded;
        return FirstColourFault(rowBytes_.data(), width, bytesPerSample_, info_.maxValue);
      }
    }
    // Every case above returns, so only a value outside the listed kinds gets here.
    return TLoadOutcome::CorruptImage;
  }

 private:
  TLoadOutcome Within(std::uint16_t highest) const {
    return highest <= info_.maxValue ? TLoadOutcome::Loaded : TLoadOutcome::SampleAboveMaxval;
  }

  std::unique_ptr<TByteStream> stream_;
  TImageInfo info_;
  TPnmSamples samples_;
  int bytesPerSample_;
  std::vector<std::uint8_t> rowBytes_;
};

}  // namespace

std::unique_ptr<TRowReader> MakeBinaryPnmRows(std::unique_ptr<TByteStream> stream, const TPnmHeader& header) {
  return std::make_unique<TBinaryPnmRows>(std::move(stream), header);
}

}  // namespace mottlex
