/*
 * Turns a flat fuzz input into an array of samples in memory, and builds such inputs for the seed
 * maker. Decoding cuts most header bytes down by remainder, picks a start and two steps for the
 * layout, then writes each sample both to its place in memory and to a plain list. A reader
 * walking array.first with the steps must therefore meet the list in order. The array points into
 * laid.memory, so it holds only while that vector is neither resized nor destroyed.
 */
#include "ArrayInput.h"

#include <cstring>

namespace mottlex::fuzz {
namespace {

constexpr std::size_t kHeaderBytes = 8;

// A steady array's sides: large enough to reach every size refusal.
constexpr std::int64_t kSteadyScale = 300;

std::uint16_t SampleOf(const std::uint8_t* data, std::size_t size, std::size_t index, int sampleBytes) {
  if (size == 0) return 0;
  const std::size_t at = index * static_cast<std::size_t>(sampleBytes);
  const std::uint16_t low = data[at % size];
  // The two bytes wrap separately: with 3 bytes given, 16-bit sample 1 has its low byte at 2 and
  // its high byte back at 0.
  return sampleBytes == 2 ? static_cast<std::uint16_t>(low | data[(at + 1) % size] << 8) : low;
}

}  // namespace

std::vector<std::uint8_t> EncodeArrayInput(const TArrayHeader& header, const std::vector<std::uint16_t>& samples) {
  std::vector<std::uint8_t> bytes = {header.rows, header.columns, static_cast<std::uint8_t>(header.layout),
                                     header.parameter, header.sampleBytes, header.bits, 0, 0};
  for (const std::uint16_t sample : samples) {
    bytes.push_back(static_cast<std::uint8_t>(sample));
    if (header.sampleBytes == 2) bytes.push_back(static_cast<std::uint8_t>(sample >> 8));
  }
  return bytes;
}

bool DecodeArrayInput(const std::uint8_t* data, std::size_t size, TLaidOutArray& laid) {
  if (size < kHeaderBytes) return false;
  const auto layout = static_cast<TArrayLayout>(data[2] % 6);
  const int sampleBytes = data[4] == 255 ? 3 : 1 + data[4] % 2;
  const std::uint8_t* samples = data + kHeaderBytes;
  const std::size_t sampleSize = size - kHeaderBytes;
  TSampleArray& array = laid.array;
  array.rows = data[0];
  array.columns = data[1];
  array.sampleBytes = sampleBytes;
  // Gives 0..17, so depths no 16-bit sample can have turn up too.
  array.bits = data[5] % 18;
  // No sample list is made here and the steps keep the values laid came in with; four bytes stand
  // for the whole array.
  if (layout == TArrayLayout::Steady || sampleBytes == 3) {
    laid.memory.assign(4, 0);
    laid.memory[0] = sampleSize > 0 ? samples[0] : 0;
    array.first = laid.memory.data();
    if (layout == TArrayLayout::Steady) {
      array.rows *= kSteadyScale;
      array.columns *= kSteadyScale;
    }
    return true;
  }
  const std::int64_t rows = array.rows, columns = array.columns, b = sampleBytes;
  const std::int64_t parameter = data[3] & 0x7F;
  const std::int64_t offset = data[3] >> 7;  // one byte off alignment
  std::int64_t rowStep = columns * b, columnStep = b, first = offset, length = rows * columns * b + offset;
  switch (layout) {
    case TArrayLayout::ColumnsFirst:
      rowStep = b, columnStep = rows * b;
      break;
    case TArrayLayout::Flipped:
      // For 2 x 3 one-byte samples, length is 6 and first is 5; the last sample lands at 5 - 3 - 2
      // = 0.
      rowStep = -columns * b, columnStep = -b, first = length - b;
      break;
    case TArrayLayout::PaddedSlice:
      // The order matters, since length reads the new first and rowStep. Two-byte samples, 15
      // columns, 11 rows, parameter 7 and offset 1 give a step of 44, a start of 7 and a length of
      // 491.
      rowStep = (columns + parameter % 9) * b, first = offset + (parameter % 4) * b,
      length = first + rows * rowStep;
      break;
    case TArrayLayout::SpacedColumns:
      columnStep = (1 + parameter % 4) * b, rowStep = columns * columnStep, length = offset + rows * rowStep;
      break;
    default:
      break;
  }
  // At least one byte, because an empty vector's data() may be null.
  laid.memory.assign(static_cast<std::size_t>(std::max<std::int64_t>(length, 1)), 0xA5);
  for (std::int64_t r = 0; r < rows; ++r) {
    for (std::int64_t c = 0; c < columns; ++c) {
      const std::uint16_t sample = SampleOf(samples, sampleSize, static_cast<std::size_t>(r * columns + c), sampleBytes);
      // Appended without clearing, so laid.samples must come in empty.
      laid.samples.push_back(sample);
      std::uint8_t* at = laid.memory.data() + first + r * rowStep + c * columnStep;
      // The address may be odd, so two bytes are copied rather than stored through a 16-bit
      // pointer; they land in the host's byte order.
      if (sampleBytes == 1) *at = static_cast<std::uint8_t>(sample);
      else std::memcpy(at, &sample, 2);
    }
  }
  array.first = laid.memory.data() + first;
  array.rowStep = rowStep;
  array.columnStep = columnStep;
  return true;
}

}  // namespace mottlex::fuzz
