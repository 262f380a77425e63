/*
 * Log lines are written at once, while the sizes and results are only kept as text until
 * PrintFields writes them together. A later value for a field replaces the earlier one, and a
 * field that was never set prints its starting text.
 */
#include "ConsoleReporter.h"

namespace mottlex {

void TConsoleReporter::AddLogLine(const std::string& text) { out_ << text << '\n' << std::flush; }

// The caption only matters to a button; a terminal has none.
void TConsoleReporter::SetRunCaption(const std::string&) {}

void TConsoleReporter::ShowImageSize(std::int32_t width, std::int32_t height) {
  width_ = std::to_string(width);
  height_ = std::to_string(height);
}

// Nothing is printed here, so slots may arrive in any order without changing the order of the
// output.
void TConsoleReporter::ShowResult(TResultSlot slot, const std::string& text) {
  switch (slot) {
    case TResultSlot::HorizontalLag1: horizontalLag1_ = text; break;
    case TResultSlot::HorizontalLag2: horizontalLag2_ = text; break;
    case TResultSlot::VerticalLag1: verticalLag1_ = text; break;
    case TResultSlot::VerticalLag2: verticalLag2_ = text; break;
  }
}

void TConsoleReporter::PrintFields() const {
  out_ << "Image Size X: " << width_ << '\n'
       << "Image Size Y: " << height_ << '\n'
       << "Stdev - Hori.: " << horizontalLag1_ << '\n'
       << "Stdev - Hori2: " << horizontalLag2_ << '\n'
       << "Stdev - Vert.: " << verticalLag1_ << '\n'
       << "Stdev - Vert2: " << verticalLag2_ << '\n'
       << std::flush;
}

}  // namespace mottlex
