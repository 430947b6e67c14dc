// The pixels of a top-level window as the window system shows them, child
// windows included: a plug-in's view is a native child window of the host's, so
// drawing the host's components into an image would leave it out.
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

// The window's client area now; an invalid image and a reason when it cannot be read.
juce::Image CaptureWindow(juce::ComponentPeer& peer, std::string& error);

// Empty when the window's client area lies wholly on the screen, where its pixels
// can be read; otherwise one line that gives the window's size and place and the
// screen's size (a scaled editor can outgrow a small virtual screen).
std::string WindowOffScreen(juce::ComponentPeer& peer);
