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
    // Reads the events that arrived. True when the window lost the focus to
    // another window since the last call and does not hold it now; that window is
    // noted as the one to hand the focus back to.
    bool ReadEvents();

    // The focus is on the window or on a window inside it.
    bool HoldsFocus() const;
    // Notes the window holding the focus when that is not ours.
    void NoteHolder();
    // Notes the holder, then takes the focus stamped with the server's current
    // time: a request stamped earlier (a host answering the click that led here
    // with that click's time) is ignored by the server when it arrives later.
    void Take();
    // When the window holds the focus, hands it to the window noted last; nothing
    // when none was noted, and nothing for a top-level window (a window of its
    // own keeps the focus the window manager gave it).
    void GiveBack();
    // The window was made inside another window (a host's), not on the desktop.
    bool IsEmbedded() const { return embedded; }
    // The window the focus goes back to, 0 when none is noted.
    uintptr_t GetHolder() const { return holder; }

private:
    bool IsOurs(uintptr_t w) const;

    void* display = nullptr;  // Display*, owned
    uintptr_t window = 0;
    uintptr_t holder = 0;
    bool embedded = false;
};
