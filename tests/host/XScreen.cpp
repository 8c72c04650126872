#include "Screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <dlfcn.h>

// Loaded at run time, as the framework loads the X library itself, so the
// test program needs no extra link libraries.
namespace
{
struct XApi
{
    XApi()
    {
        auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (x11 == nullptr)
            return;

        // Without a window manager some of the atoms the framework sets on
        // its windows do not exist, and the server refuses those requests.
        // The default handler would end the process; ignore them, as the
        // framework itself does in a standalone application.
        if (auto setErrorHandler = (XErrorHandler (*) (XErrorHandler)) dlsym (x11, "XSetErrorHandler"))
            setErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

        auto openDisplay = (Display * (*) (const char*)) dlsym (x11, "XOpenDisplay");
        rootWindow = (Window (*) (Display*)) dlsym (x11, "XDefaultRootWindow");
        getImage = (XImage * (*) (Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int)) dlsym (x11, "XGetImage");
        sync = (int (*) (Display*, Bool)) dlsym (x11, "XSync");
        if (openDisplay != nullptr && rootWindow != nullptr && getImage != nullptr && sync != nullptr)
            display = openDisplay (nullptr);
    }

    Window (*rootWindow) (Display*) = nullptr;
    XImage* (*getImage) (Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
    int (*sync) (Display*, Bool) = nullptr;
    Display* display = nullptr;
};

XApi& api()
{
    static XApi instance;
    return instance;
}

int shiftOf (unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}
} // namespace

namespace screen
{
bool available()
{
    return api().display != nullptr;
}

std::vector<std::uint32_t> capture (int x, int y, int width, int height)
{
    auto& xa = api();
    std::vector<std::uint32_t> pixels;
    if (xa.display == nullptr)
        return pixels;

    xa.sync (xa.display, False);
    auto* image = xa.getImage (xa.display, xa.rootWindow (xa.display), x, y, (unsigned) width, (unsigned) height,
                               AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;

    const int rs = shiftOf (image->red_mask), gs = shiftOf (image->green_mask), bs = shiftOf (image->blue_mask);
    pixels.resize ((size_t) width * (size_t) height);
    for (int row = 0; row < height; ++row)
    {
        for (int column = 0; column < width; ++column)
        {
            const auto p = image->f.get_pixel (image, column, row);
            const auto r = (std::uint32_t) ((p & image->red_mask) >> rs) & 0xff;
            const auto g = (std::uint32_t) ((p & image->green_mask) >> gs) & 0xff;
            const auto b = (std::uint32_t) ((p & image->blue_mask) >> bs) & 0xff;
            pixels[(size_t) row * (size_t) width + (size_t) column] = 0xff000000u | (r << 16) | (g << 8) | b;
        }
    }
    image->f.destroy_image (image);
    return pixels;
}

// The framework's windows on X repaint by themselves.
void expose (void*) {}
} // namespace screen
