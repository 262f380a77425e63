/*
 * Cuts one fuzz input into two to four scans, and joins scans into the same form. Splitting
 * accepts any input: missing length bytes count as zero, and a length past the end is cut to what
 * remains.
 */
#include "RepeatInput.h"

#include <algorithm>

namespace mottlex::fuzz {

std::vector<TScanBytes> SplitRepeatInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  const std::size_t count = 2 + data[0] % 3;
  std::size_t at = 1;
  std::vector<std::size_t> lengths;
  for (std::size_t k = 0; k + 1 < count; ++k) {
    const std::size_t low = at < size ? data[at] : 0, high = at + 1 < size ? data[at + 1] : 0;
    lengths.push_back(low | high << 8);
    at += 2;
  }
  std::vector<TScanBytes> scans;
  for (std::size_t k = 0; k < count; ++k) {
    // The length bytes may have moved at past a short input; without the clamp the range would
    // start beyond its end.
    const std::size_t begin = std::min(at, size);
    const std::size_t end = k < lengths.size() ? std::min(begin + lengths[k], size) : size;
    scans.emplace_back(data + begin, data + end);
    at = end;
  }
  return scans;
}

TScanBytes JoinRepeatInput(const std::vector<TScanBytes>& scans) {
  // Needs two to four scans: 3 are stored as 1, read back as 2 + 1 % 3.
  TScanBytes input{static_cast<std::uint8_t>(scans.size() - 2)};
  for (std::size_t k = 0; k + 1 < scans.size(); ++k) {
    input.push_back(static_cast<std::uint8_t>(scans[k].size()));
    input.push_back(static_cast<std::uint8_t>(scans[k].size() >> 8));
  }
  for (const TScanBytes& scan : scans) input.insert(input.end(), scan.begin(), scan.end());
  return input;
}

}  // namespace mottlex::fuzz
