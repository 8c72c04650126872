#include "XPointer.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>
#include <unistd.h>

// Loaded at run time, as the framework loads the X library itself, so the
// test program needs no extra link libraries.
namespace
{
struct XApi
{
    XApi()
    {
        auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        auto* xtst = dlopen ("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
        if (x11 == nullptr || xtst == nullptr)
            return;

        openDisplay = (Display * (*) (const char*)) dlsym (x11, "XOpenDisplay");
        rootWindow = (Window (*) (Display*)) dlsym (x11, "XDefaultRootWindow");
        warpPointer = (int (*) (Display*, Window, Window, int, int, unsigned, unsigned, int, int)) dlsym (x11, "XWarpPointer");
        sync = (int (*) (Display*, Bool)) dlsym (x11, "XSync");
        fakeButton = (int (*) (Display*, unsigned, Bool, unsigned long)) dlsym (xtst, "XTestFakeButtonEvent");

        // Without a window manager some of the atoms the framework sets on
        // its windows do not exist, and the server refuses those requests.
        // The default handler would end the process; ignore them, as the
        // framework itself does in a standalone application.
        if (auto setErrorHandler = (XErrorHandler (*) (XErrorHandler)) dlsym (x11, "XSetErrorHandler"))
            setErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

        if (openDisplay != nullptr && rootWindow != nullptr && warpPointer != nullptr && sync != nullptr
            && fakeButton != nullptr)
            display = openDisplay (nullptr);

        // A server busy with other test programs can refuse a connection for a moment.
        for (int attempt = 0; display == nullptr && openDisplay != nullptr && attempt < 50; ++attempt)
        {
            usleep (100000);
            display = openDisplay (nullptr);
        }
        if (display == nullptr)
            fprintf (stderr, "cannot reach the X display \"%s\"\n", getenv ("DISPLAY") != nullptr ? getenv ("DISPLAY") : "");
    }

    Display* (*openDisplay) (const char*) = nullptr;
    Window (*rootWindow) (Display*) = nullptr;
    int (*warpPointer) (Display*, Window, Window, int, int, unsigned, unsigned, int, int) = nullptr;
    int (*sync) (Display*, Bool) = nullptr;
    int (*fakeButton) (Display*, unsigned, Bool, unsigned long) = nullptr;
    Display* display = nullptr;
};

XApi& api()
{
    static XApi instance;
    return instance;
}
} // namespace

namespace xpointer
{
bool available()
{
    return api().display != nullptr;
}

void moveTo (int screenX, int screenY)
{
    auto& x = api();
    if (x.display == nullptr)
        return;
    x.warpPointer (x.display, 0, x.rootWindow (x.display), 0, 0, 0, 0, screenX, screenY);
    x.sync (x.display, False);
}

void setButton (bool pressed)
{
    auto& x = api();
    if (x.display == nullptr)
        return;
    x.fakeButton (x.display, 1, pressed ? True : False, 0);
    x.sync (x.display, False);
}
} // namespace xpointer
