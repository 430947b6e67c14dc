// Prepares a bare X server (Xvfb, no window manager) for JUCE's windows: the
// editor tests and the screenshot command of caldrine-host run on one.
#pragma once

// JUCE looks up the window manager's atoms (WM_STATE, WM_PROTOCOLS, ...) without
// creating them and then passes them to the server unchecked; on a display where
// no window manager ever ran they do not exist, and the first window's property
// request fails with BadAtom, which ends the process. Interning them first, on a
// connection kept open until exit so the server does not reset and drop them,
// gives JUCE the atoms a desktop always has.
//
// JUCE also reads the live pointer position (tooltips, its polling of mouse
// moves) while tests inject their mouse events through the window's peer; the
// real pointer is parked in the screen's bottom-right corner, where no test window
// lies, so it never enters one. Returns false when no display opens.
bool PrepareDisplayForJuce();
