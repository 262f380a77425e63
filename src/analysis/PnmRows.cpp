#include "PnmRows.h"

#include "ByteStream.h"
#include "PnmHeader.h"
#include "PnmRowReaders.h"
#include "PnmScanner.h"

namespace mottlex {

TLoadResult OpenPnmRows(std::unique_ptr<InputFile> file) {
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
  result.rows = header.plain ? MakePlainPnmRows(std::move(stream), header)
                             : MakeBinaryPnmRows(std::move(stream), header);
  return result;
}

}  // namespace mottlex
