// The Qt application that drawing text needs, for programs without windows.
#pragma once

namespace mottlex {

// True when a Qt GUI application exists, creating one on the offscreen
// platform (no display needed) when there is no application at all. False
// when another kind of Qt application is running.
bool EnsureGuiApplication();

}  // namespace mottlex
