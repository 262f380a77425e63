// The profile plot as a file.
#include <QPainter>

#include "ProfilePlot.h"
#include "SavePicture.h"

namespace mottlex {

std::string SaveProfilePlot(const TNoiseProfile& profile, const std::string& path, int width, int height) {
  return SavePicture(path, width, height, "plot", "Noise profile",
                     [&](QPainter& painter, const QRect& area) { PaintProfilePlot(painter, area, profile); });
}

}  // namespace mottlex
