#pragma once

#include <cstdint>
#include <vector>

// Reads back what the X display shows, as a person looking at the screen sees
// it, windows of other programs (a plug-in's embedded view) included.
namespace xscreen
{
// Also makes errors the server reports for the framework's windows harmless.
bool available();

// ARGB pixels of the screen area, row by row; empty if it cannot be read.
std::vector<std::uint32_t> capture (int x, int y, int width, int height);
} // namespace xscreen
