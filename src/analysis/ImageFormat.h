// Which decoder an input file goes to, told by its first bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mottlex {

enum class TImageFormat {
  Bitmap,  // "BM", and every file no other format claims: the bitmap loader
           // refuses those with its own message
  Png,
  Tiff,
  Pnm,   // PBM, PGM, PPM, plain or binary
  Jpeg,  // refused: lossy
};

// Bytes looked at; fewer may be given for a short file.
inline constexpr std::size_t kSignatureBytes = 8;

TImageFormat SniffImageFormat(const std::uint8_t* bytes, std::size_t available);

}  // namespace mottlex
