/*
 * Accepts a path or a two-dimensional sample array from Python and turns it into an image source
 * for the core. The constructor sorts the two cases; for an array, TakeArray checks format, shape
 * and bits and records where the samples lie. Source then hands out either the file or an opener
 * on the samples in place. Nothing is copied from an array, so the object has to outlive every
 * source made from it.
 */
#include "SourceArgument.h"

#include <bit>
#include <cstdint>

namespace py = pybind11;

namespace mottlex::python {
namespace {

std::string TypeName(py::handle value) { return py::str(py::type::handle_of(value).attr("__name__")); }

// The buffer's sample format without a mark that only says "the machine's
// byte order" ("=H", "<H" here): "B", "H", or what else it is.
std::string NativeFormat(const std::string& format) {
  const char native = std::endian::native == std::endian::big ? '>' : '<';
  // On a little-endian machine "<H" becomes "H", while ">H" is returned whole and so fails the
  // format test in TakeArray.
  if (format.size() == 2 && (format[0] == '@' || format[0] == '=' || format[0] == native)) return format.substr(1);
  return format;
}

}  // namespace

TSourceArgument::TSourceArgument(py::handle value, const std::string& argument, std::optional<int> bits,
                                 std::optional<std::pair<double, double>> pixelsPerMetre) {
  if (py::isinstance<py::str>(value)) {
    // Refused rather than ignored, so that a caller doesn't believe the file's own depth was
    // overridden.
    if (bits) throw py::value_error("bits: applies to arrays only (a file states its own)");
    if (pixelsPerMetre) throw py::value_error("resolution: applies to arrays only (a file states its own)");
    path_ = value.cast<std::string>();
    return;
  }
  TakeArray(value, argument, bits);
  // Follows TakeArray, so an unsuitable array is reported before its resolution matters.
  if (pixelsPerMetre) {
    samples_.pixelsPerMetreX = pixelsPerMetre->first;
    samples_.pixelsPerMetreY = pixelsPerMetre->second;
  }
}

void TSourceArgument::TakeArray(py::handle value, const std::string& argument, std::optional<int> bits) {
  if (!PyObject_CheckBuffer(value.ptr())) {
    throw py::type_error(argument + ": a path or a 2-D numpy array of uint8 or uint16 samples, not " +
                         TypeName(value));
  }
  // Asks for no write access, so read-only arrays are accepted too.
  py::buffer_info buffer = py::reinterpret_borrow<py::buffer>(value).request();
  const std::string format = NativeFormat(buffer.format);
  const bool eightBit = format == py::format_descriptor<std::uint8_t>::format();
  const bool sixteenBit = format == py::format_descriptor<std::uint16_t>::format();
  // Format and item size must agree, because the core reads samples by the byte size recorded
  // below.
  if ((!eightBit || buffer.itemsize != 1) && (!sixteenBit || buffer.itemsize != 2)) {
    throw py::type_error(argument + ": samples must be uint8 or uint16 in the machine's byte order, not '" +
                         buffer.format + "'");
  }
  if (buffer.ndim != 2) {
    throw py::value_error(argument + ": a 2-D array (rows, columns) is measured, not " + std::to_string(buffer.ndim) +
                          "-D");
  }
  const int largest = eightBit ? 8 : 16;
  // For uint16 samples 12 bits pass, for uint8 they are refused since 12 exceeds 8. Without `bits`
  // the full width is assumed.
  if (bits && (*bits < 1 || *bits > largest)) {
    throw py::value_error("bits: " + std::to_string(*bits) + " does not fit " + (eightBit ? "uint8" : "uint16") +
                          " samples (1 to " + std::to_string(largest) + ")");
  }
  samples_.first = buffer.ptr;
  samples_.rows = buffer.shape[0];
  samples_.columns = buffer.shape[1];
  // Strides are in bytes and signed, so slices, transposed and reversed arrays are read where they
  // lie.
  samples_.rowStep = buffer.strides[0];
  samples_.columnStep = buffer.strides[1];
  samples_.sampleBytes = static_cast<int>(buffer.itemsize);
  samples_.bits = bits.value_or(largest);
  // Comes last: a filled buffer_ is what marks the object as an array, and a failed check above
  // leaves it empty. Moving it doesn't move the samples, so the pointer taken from it stays valid.
  buffer_ = std::move(buffer);
}

TImageSource TSourceArgument::Source() const {
  if (!buffer_) return TImageSource::File(path_);
  // Captured by value so the opener doesn't refer to this object, though the pointer inside still
  // needs the buffer held here.
  const TSampleArray samples = samples_;
  return TImageSource::InMemory([samples] { return OpenSampleArray(samples); }, "array");
}

}  // namespace mottlex::python
