// How one fuzz input holds several scans for the repeat-scan target: byte 0
// gives their number (2 + byte % 3), then every scan but the last its length
// in two bytes (low byte first); the scans' bytes follow in order, the last
// taking whatever remains. The seed maker joins scans the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mottlex::fuzz {

using TScanBytes = std::vector<std::uint8_t>;

std::vector<TScanBytes> SplitRepeatInput(const std::uint8_t* data, std::size_t size);
TScanBytes JoinRepeatInput(const std::vector<TScanBytes>& scans);

}  // namespace mottlex::fuzz
