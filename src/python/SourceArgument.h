// What the module's callers hand in as an image: a path (str), or a 2-D
// array of uint8 or uint16 samples read in place through the buffer
// protocol, whatever its strides. An array's buffer is held here for the
// run's whole length, so the run may read it without the interpreter's lock.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <utility>

#include "decode/SampleArray.h"
#include "run/ImageSource.h"

namespace mottlex::python {

class TSourceArgument {
 public:
  // `argument` names it in TypeError and ValueError messages ("source",
  // "scans[2]"). `bits` (arrays only) says how many bits the samples use;
  // `pixelsPerMetre` (arrays only, x then y) their resolution.
  TSourceArgument(pybind11::handle value, const std::string& argument, std::optional<int> bits,
                  std::optional<std::pair<double, double>> pixelsPerMetre);

  TImageSource Source() const;
  bool IsArray() const { return buffer_.has_value(); }

 private:
  void TakeArray(pybind11::handle value, const std::string& argument, std::optional<int> bits);

  std::string path_;
  std::optional<pybind11::buffer_info> buffer_;
  TSampleArray samples_;
};

}  // namespace mottlex::python
