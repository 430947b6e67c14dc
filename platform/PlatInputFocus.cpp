#include "PlatInputFocus.h"

#if defined(_WIN32)

PlatInputFocus::PlatInputFocus(uintptr_t w) : window(w) {}
PlatInputFocus::~PlatInputFocus() = default;
int PlatInputFocus::GetEventFd() const { return -1; }
bool PlatInputFocus::HasQueuedEvents() const { return false; }
bool PlatInputFocus::ReadEvents() { return false; }
bool PlatInputFocus::HoldsFocus() const { return false; }
void PlatInputFocus::NoteHolder() {}
void PlatInputFocus::Take() {}
void PlatInputFocus::GiveBack() {}
bool PlatInputFocus::IsOurs(uintptr_t) const { return false; }

#else

#include <X11/Xlib.h>

namespace
{
Display* Dpy(void* d) { return static_cast<Display*>(d); }

// A window noted earlier may be gone by the time the focus goes back to it; the
// server's error for that request is expected and dropped. The handler is the
// process's: it is swapped only around the one request and its round trip.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

class ScopedIgnoreErrors
{
public:
    explicit ScopedIgnoreErrors(Display* d) : display(d), previous(XSetErrorHandler(IgnoreError)) {}
    ~ScopedIgnoreErrors()
    {
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    ScopedIgnoreErrors(const ScopedIgnoreErrors&) = delete;
    ScopedIgnoreErrors& operator=(const ScopedIgnoreErrors&) = delete;

private:
    Display* display;
    XErrorHandler previous;
};
}  // namespace

PlatInputFocus::PlatInputFocus(uintptr_t w) : window(w)
{
    if (window == 0)
        return;
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr)
        return;
    display = d;
    {
        const ScopedIgnoreErrors quiet(d);
        // Other clients select on the same window too; the focus events are
        // delivered to each of them.
        XSelectInput(d, static_cast<Window>(window), FocusChangeMask);
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(d, static_cast<Window>(window), &root, &parent, &children, &count) != 0)
        {
            if (children != nullptr)
                XFree(children);
            embedded = parent != None && parent != root;
        }
    }
    NoteHolder();
}

PlatInputFocus::~PlatInputFocus()
{
    if (display != nullptr)
        XCloseDisplay(Dpy(display));
}

int PlatInputFocus::GetEventFd() const { return display != nullptr ? ConnectionNumber(Dpy(display)) : -1; }

bool PlatInputFocus::IsOurs(uintptr_t w) const
{
    Display* d = Dpy(display);
    // Up the tree from w: ours when our window is on the way to the root.
    Window at = static_cast<Window>(w);
    const ScopedIgnoreErrors quiet(d);
    while (at != None && at != PointerRoot)
    {
        if (at == static_cast<Window>(window))
            return true;
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(d, at, &root, &parent, &children, &count) == 0)
            return false;
        if (children != nullptr)
            XFree(children);
        if (parent == root)
            return false;
        at = parent;
    }
    return false;
}

bool PlatInputFocus::HasQueuedEvents() const { return display != nullptr && XQLength(Dpy(display)) > 0; }

bool PlatInputFocus::ReadEvents()
{
    if (display == nullptr)
        return false;
    Display* d = Dpy(display);
    bool lost = false;
    while (XPending(d) > 0)
    {
        XEvent event;
        XNextEvent(d, &event);
        // Focus moving within our window, and the pointer's share of a focus
        // change, are not a loss; neither are the events of a keyboard grab
        // starting or ending (the focus stays where it is).
        if (event.type == FocusOut && event.xfocus.detail != NotifyInferior && event.xfocus.detail != NotifyPointer &&
            (event.xfocus.mode == NotifyNormal || event.xfocus.mode == NotifyWhileGrabbed))
            lost = true;
    }
    if (!lost || HoldsFocus())
        return false;
    NoteHolder();
    return true;
}

bool PlatInputFocus::HoldsFocus() const
{
    if (display == nullptr)
        return false;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(Dpy(display), &focus, &revert);
    return IsOurs(focus);
}

void PlatInputFocus::NoteHolder()
{
    if (display == nullptr)
        return;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(Dpy(display), &focus, &revert);
    if (focus != None && focus != PointerRoot && !IsOurs(focus))
        holder = focus;
}

void PlatInputFocus::Take()
{
    if (display == nullptr)
        return;
    NoteHolder();
    Display* d = Dpy(display);
    const ScopedIgnoreErrors quiet(d);
    XSetInputFocus(d, static_cast<Window>(window), RevertToParent, CurrentTime);
}

void PlatInputFocus::GiveBack()
{
    if (display == nullptr || !embedded || holder == 0 || !HoldsFocus())
        return;
    Display* d = Dpy(display);
    const ScopedIgnoreErrors quiet(d);
    XSetInputFocus(d, static_cast<Window>(holder), RevertToParent, CurrentTime);
}

#endif
