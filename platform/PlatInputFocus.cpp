#include "PlatInputFocus.h"

#include <algorithm>

#if defined(_WIN32)

PlatInputFocus::PlatInputFocus(uintptr_t w) : window(w) {}
PlatInputFocus::~PlatInputFocus() = default;
int PlatInputFocus::GetEventFd() const { return -1; }
bool PlatInputFocus::HasQueuedEvents() const { return false; }
int PlatInputFocus::ReadEvents() { return 0; }
bool PlatInputFocus::HoldsFocus() const { return false; }
void PlatInputFocus::NoteHolder() {}
void PlatInputFocus::Take() {}
void PlatInputFocus::GiveBack() {}
bool PlatInputFocus::IsOurs(uintptr_t) const { return false; }
bool PlatInputFocus::IsAboveOurs(uintptr_t) const { return false; }
bool PlatInputFocus::PointerInOurs() const { return false; }
bool PlatInputFocus::AskHostToTakeFocus() const { return false; }

#else

#include <X11/Xatom.h>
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

// The window's parent, None when that is the root (w is a top-level window) or
// w cannot be asked (it is gone).
Window ParentBelowRoot(Display* d, Window w)
{
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &count) == 0)
        return None;
    if (children != nullptr)
        XFree(children);
    return parent == root ? None : parent;
}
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
        embedded = ParentBelowRoot(d, static_cast<Window>(window)) != None;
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
    const ScopedIgnoreErrors quiet(d);
    for (Window at = static_cast<Window>(w); at != None && at != PointerRoot; at = ParentBelowRoot(d, at))
        if (at == static_cast<Window>(window))
            return true;
    return false;
}

bool PlatInputFocus::IsAboveOurs(uintptr_t w) const
{
    Display* d = Dpy(display);
    if (static_cast<Window>(w) == DefaultRootWindow(d))
        return true;
    // Up the tree from our window: w is above it when it is on the way to the root.
    const ScopedIgnoreErrors quiet(d);
    for (Window at = ParentBelowRoot(d, static_cast<Window>(window)); at != None; at = ParentBelowRoot(d, at))
        if (at == static_cast<Window>(w))
            return true;
    return false;
}

bool PlatInputFocus::PointerInOurs() const
{
    Display* d = Dpy(display);
    // Down from the root through the windows under the pointer to the deepest one.
    const ScopedIgnoreErrors quiet(d);
    Window at = DefaultRootWindow(d);
    for (int depth = 0; depth < 64; ++depth)
    {
        Window root = None;
        Window child = None;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int buttons = 0;
        if (XQueryPointer(d, at, &root, &child, &rootX, &rootY, &x, &y, &buttons) == 0)
            return false;  // on another screen
        if (child == None)
            return IsOurs(at);
        if (child == static_cast<Window>(window))
            return true;
        at = child;
    }
    return false;
}

bool PlatInputFocus::AskHostToTakeFocus() const
{
    Display* d = Dpy(display);
    const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom takeFocus = XInternAtom(d, "WM_TAKE_FOCUS", False);
    const ScopedIgnoreErrors quiet(d);
    for (Window at = ParentBelowRoot(d, static_cast<Window>(window)); at != None; at = ParentBelowRoot(d, at))
    {
        Atom* listed = nullptr;
        int n = 0;
        if (XGetWMProtocols(d, at, &listed, &n) == 0)
            continue;
        const bool takes = std::find(listed, listed + n, takeFocus) != listed + n;
        XFree(listed);
        if (!takes)
            continue;
        // As the window manager sends it. No time of a user's event is at hand
        // here; the server's current time makes the toolkit's request one that a
        // request stamped with the click's time cannot undo.
        XEvent message {};
        message.xclient.type = ClientMessage;
        message.xclient.window = at;
        message.xclient.message_type = protocols;
        message.xclient.format = 32;
        message.xclient.data.l[0] = static_cast<long>(takeFocus);
        message.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, at, False, NoEventMask, &message);
        return true;
    }
    return false;
}
bool PlatInputFocus::HasQueuedEvents() const { return display != nullptr && XQLength(Dpy(display)) > 0; }

int PlatInputFocus::ReadEvents()
{
    if (display == nullptr)
        return 0;
    Display* d = Dpy(display);
    bool lost = false;
    bool above = false;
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
        // The server tells the windows under the pointer that the focus went to a
        // window above them this way.
        if (event.type == FocusIn && event.xfocus.detail == NotifyPointer && event.xfocus.mode == NotifyNormal)
            above = true;
    }
    int seen = 0;
    if (above && HoldsFocus())
        seen |= kFocusAbove;
    if (lost && !HoldsFocus())
    {
        NoteHolder();
        seen |= kLostFocus;
    }
    return seen;
}

bool PlatInputFocus::HoldsFocus() const
{
    if (display == nullptr)
        return false;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(Dpy(display), &focus, &revert);
    if (focus == None)
        return false;
    if (focus != PointerRoot && IsOurs(focus))
        return true;
    return (focus == PointerRoot || IsAboveOurs(focus)) && PointerInOurs();
}

void PlatInputFocus::NoteHolder()
{
    if (display == nullptr)
        return;
    Window focus = None;
    int revert = 0;
    XGetInputFocus(Dpy(display), &focus, &revert);
    if (focus != None && focus != PointerRoot && !IsOurs(focus))
        holder = focus;  // a window above ours too: GiveBack tells them apart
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
    if (display == nullptr || !embedded || !HoldsFocus())
        return;
    if (holder != 0 && !IsAboveOurs(holder))
    {
        const ScopedIgnoreErrors quiet(Dpy(display));
        XSetInputFocus(Dpy(display), static_cast<Window>(holder), RevertToParent, CurrentTime);
        return;
    }
    if (AskHostToTakeFocus() || holder == 0)
        return;
    const ScopedIgnoreErrors quiet(Dpy(display));
    XSetInputFocus(Dpy(display), static_cast<Window>(holder), RevertToParent, CurrentTime);
}

#endif
