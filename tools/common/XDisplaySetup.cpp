/*
 * Runs the X set-up once per process: after the first success, later calls return true without
 * touching the display.
 */
#include "XDisplaySetup.h"

#include <X11/Xlib.h>

bool PrepareDisplayForJuce()
{
    static Display* keptOpen = nullptr;
    if (keptOpen != nullptr)
        return true;
    keptOpen = XOpenDisplay(nullptr);
    // The pointer stays null here, so a later call tries again.
    if (keptOpen == nullptr)
        return false;
    const char* const names[] = {
        "WM_PROTOCOLS", "WM_TAKE_FOCUS",       "WM_DELETE_WINDOW", "_NET_WM_PING",         "WM_CHANGE_STATE",
        "WM_STATE",     "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",    "_NET_WM_STATE_HIDDEN",
    };
    // False lets the server create a missing atom.
    for (const char* name : names)
        XInternAtom(keptOpen, name, False);
    const int screen = DefaultScreen(keptOpen);
    XWarpPointer(keptOpen, None, RootWindow(keptOpen, screen), 0, 0, 0, 0, DisplayWidth(keptOpen, screen) - 1,
                 DisplayHeight(keptOpen, screen) - 1);
    // Xlib only queues the warp; this waits until the server has handled it.
    XSync(keptOpen, False);
    return true;
}
