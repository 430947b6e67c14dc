// The window system's keyboard input focus as one window of ours sees it (X11):
// whether the window holds it, taking it, and handing it back to the window that
// held it before. A host puts the editor's window inside windows of its own and
// moves the focus between its windows by itself; keys reach the editor only while
// its window holds the focus, and reach the host only while it does not.
//
// Own connection to the display, so nothing here waits on or reorders the
// requests of the toolkit's connection. Message thread only. Windows: nothing
// (the host hands keys to the plug-in's window there); every call is a no-op and
// HoldsFocus is false.
#pragma once
#include <cstdint>

class PlatInputFocus
{
public:
    // window: the native handle of our window (an X Window id).
    explicit PlatInputFocus(uintptr_t window);
    ~PlatInputFocus();
    PlatInputFocus(const PlatInputFocus&) = delete;
    PlatInputFocus& operator=(const PlatInputFocus&) = delete;

    // False when no display connection could be opened: every call does nothing.
    bool IsOpen() const { return display != nullptr; }
    uintptr_t GetWindow() const { return window; }
    // The descriptor to watch for readable events, -1 when none.
    int GetEventFd() const;
    // Events read from the connection already (by a round trip of the calls
    // below) and not yet handled: the descriptor does not show them.
    bool HasQueuedEvents() const;
    // What ReadEvents saw, as bits.
    enum EventsSeen
    {
        kLostFocus = 1,   // lost to a window that keys do not reach us through
        kFocusAbove = 2,  // the focus went to a window above ours with the pointer in ours
    };
    // Reads the events that arrived; EventsSeen bits. kLostFocus: the window lost
    // the focus since the last call and keys no longer come to it; the window
    // holding it now is noted as the one to hand the focus back to. kFocusAbove:
    // the focus was set on a window that holds ours while the pointer is in ours,
    // so keys come to us although the host meant to have them.
    int ReadEvents();

    // Keys come to the window: the focus is on it or on a window inside it, or on
    // a window holding it (or the pointer root) while the pointer is in it: the
    // server hands a key to the window under the pointer when that lies inside
    // the focus window.
    bool HoldsFocus() const;
    // Notes the window holding the focus when that is not ours.
    void NoteHolder();
    // Notes the holder, then takes the focus stamped with the server's current
    // time: a request stamped earlier (a host answering the click that led here
    // with that click's time) is ignored by the server when it arrives later.
    void Take();
    // When keys come to the window, hands the focus back to the host: to the
    // window noted last when that is not one holding ours (keys would come back
    // here through it while the pointer is over us); otherwise the host's
    // top-level window is asked to take the focus as the window manager asks it
    // (WM_TAKE_FOCUS: its toolkit then puts the focus on its own focus window);
    // a host that does not take that message gets the noted window. Nothing for
    // a top-level window (a window of its own keeps the focus the window manager
    // gave it).
    void GiveBack();

private:
    bool IsOurs(uintptr_t w) const;
    // w holds our window (is one of its ancestors).
    bool IsAboveOurs(uintptr_t w) const;
    bool PointerInOurs() const;
    // Sends WM_TAKE_FOCUS to the nearest window above ours that takes it; false
    // when none does.
    bool AskHostToTakeFocus() const;

    void* display = nullptr;  // Display*, owned
    uintptr_t window = 0;
    uintptr_t holder = 0;
    bool embedded = false;
};
