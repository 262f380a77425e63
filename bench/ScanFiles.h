// The large scan-like files of the benchmark programs: 16-bit noise around a
// mid gray, the same for every program that asks for the same spread.
#pragma once

#include <cstdint>
#include <vector>

namespace mottlex::bench {

// side x side levels drawn from a normal distribution around 30000 with
// `spread` (fixed seed), clamped to 16 bits, row after row.
std::vector<std::uint16_t> ScanNoise(std::uint32_t side, double spread);

// The samples as a 16-bit TIFF in strips of 16 rows, compressed by
// `compression` (a libtiff COMPRESSION_ number; 1 is none).
std::vector<std::uint8_t> ScanTiff(const std::vector<std::uint16_t>& samples, std::uint32_t side,
                                   std::uint16_t compression = 1);

}  // namespace mottlex::bench
