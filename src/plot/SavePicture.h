// A drawing as a file: PNG through an image, SVG through Qt's SVG generator,
// drawn in memory and written by the durable writer (output/DurableFile.h).
// Every drawing of the module (profile, tile map, noise against level) is
// written here, so that each needs only its painting routine.
#pragma once

#include <functional>
#include <string>

class QPainter;
class QRect;

namespace mottlex {

using TPaintRoutine = std::function<void(QPainter& painter, const QRect& area)>;

// Writes what `paint` draws into a width x height picture at `path`, PNG or
// SVG by the file's ending (.png, .svg); `what` names the drawing in the
// messages ("plot", "tile map"), `title` is the SVG's. Needs no display.
// Returns an empty string, or what went wrong, naming the file (when it
// cannot be written: "cannot write FILE: " and the system's reason, as for
// every other file the program writes).
std::string SavePicture(const std::string& path, int width, int height, const std::string& what,
                        const std::string& title, const TPaintRoutine& paint);

}  // namespace mottlex
