#pragma once

#include <cstdint>
#include <vector>

// Reads back what the display shows, as a person looking at the screen sees
// it, windows of other programs (a plug-in's embedded view) included: the X
// display on Linux (XScreen.cpp), the GDI screen on Windows
// (tests/windows/GdiScreen.cpp).
namespace screen
{
// Also makes errors the X server reports for the framework's windows harmless.
bool available();

// ARGB pixels of the screen area, row by row; empty if it cannot be read.
std::vector<std::uint32_t> capture (int x, int y, int width, int height);

// Has a window paint itself again at once, as the system asks a window that
// has just been uncovered to.
void expose (void* nativeWindow);
} // namespace screen
