#pragma once

// Moves the display's real pointer and presses its first button, so that the
// window system delivers the mouse events to the framework as it does for a
// user. Works on any X server (the tests run under Xvfb).
namespace xpointer
{
// Also makes errors the server reports for the framework's windows harmless.
bool available();
void moveTo (int screenX, int screenY);
void setButton (bool pressed);
} // namespace xpointer
