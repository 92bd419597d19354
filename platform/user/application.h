// Start and end of the Qt side of the layer, for the program's main and for tests.
#pragma once

namespace platform {

// Creates the QApplication. Without QT_QPA_PLATFORM the X11 platform is chosen when a display
// is there, else the offscreen one. Returns false when Qt could not start. Calling it again
// while the application exists does nothing and returns true.
bool initialise(int& argc, char** argv);
// Destroys every window, timer and queued message, then the QApplication.
void shutdown();
// True on the offscreen platform (no real screen).
bool headless();

} // namespace platform
