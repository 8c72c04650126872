/*
 * Captures a rectangle of the screen through GDI as 32-bit pixels, reports whether any screen
 * exists, and makes a native window repaint. capture copies from the screen device context into a
 * top-down DIB section selected into a memory context, then releases the GDI objects in reverse
 * order; if a context, the bitmap or the blit fails, it returns an empty vector.
 */
#include "Screen.h"

#include <windows.h>

namespace screen
{
bool available()
{
    return GetSystemMetrics (SM_CXSCREEN) > 0 && GetSystemMetrics (SM_CYSCREEN) > 0;
}

std::vector<std::uint32_t> capture (int x, int y, int width, int height)
{
    std::vector<std::uint32_t> pixels;
    HDC screenDc = GetDC (nullptr);
    if (screenDc == nullptr)
        return pixels;

    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC memoryDc = CreateCompatibleDC (screenDc);
    HBITMAP bitmap = CreateDIBSection (screenDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (memoryDc != nullptr && bitmap != nullptr)
    {
        auto previous = SelectObject (memoryDc, bitmap);
        // CAPTUREBLT also copies layered windows drawn over the area.
        if (BitBlt (memoryDc, 0, 0, width, height, screenDc, x, y, SRCCOPY | CAPTUREBLT))
        {
            // The bits are read directly, so pending GDI drawing must finish first.
            GdiFlush();
            const auto* row = static_cast<const std::uint32_t*> (bits);
            pixels.resize ((size_t) width * (size_t) height);
            // BI_RGB leaves the top byte unset, so alpha is forced opaque: 0x00336699 becomes
            // 0xff336699.
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = 0xff000000u | (row[i] & 0x00ffffffu);
        }
        // The original bitmap goes back before DeleteObject, since a bitmap still selected into a
        // context is not deleted.
        SelectObject (memoryDc, previous);
    }
    if (bitmap != nullptr)
        DeleteObject (bitmap);
    if (memoryDc != nullptr)
        DeleteDC (memoryDc);
    ReleaseDC (nullptr, screenDc);
    return pixels;
}

void expose (void* nativeWindow)
{
    // RDW_UPDATENOW paints before returning, so a capture taken right after sees the new frame.
    RedrawWindow (static_cast<HWND> (nativeWindow), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}
} // namespace screen
