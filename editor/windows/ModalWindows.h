// Running the plug-in's small windows without a modal loop: JUCE 7 plug-ins have
// none, so each window is made on the heap, put into its modal state with a
// callback and deleted by JUCE once the callback has run.
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ZtWindows
{
// The background of the system's dialogs: JUCE's azure.
constexpr juce::uint32 kDialogBackground = 0xfff0ffff;
// The fill of their content components.
constexpr juce::uint32 kContentFill = 0xff323e44;

// Puts window (on the desktop, visible) into its modal state; onResult runs with
// the modal result when it leaves it, then JUCE deletes the window.
//
// openedFrom is the component the window was opened from (the editor's menu bar,
// a window of this module): when it is deleted, so is the window, at once. A host
// that closes the editor thus takes every window opened from it away; nothing the
// window's OK would do happens, as after its Cancel, and onResult is not run, for
// what it would report to is gone. Null: a window of its own.
void RunModal(juce::Component* window, juce::Component* openedFrom, std::function<void(int result)> onResult);

// Ends the modal state of the top-level window that holds component.
void ExitTopLevelModal(juce::Component& component, int result);

// The system's plain label font: height 15, style "Regular".
juce::Font LabelFont();

// Gives button its text and bounds, listens to it and shows it in parent.
void AddTextButton(juce::TextButton& button, const juce::String& text, juce::Rectangle<int> bounds,
                   juce::Button::Listener* listener, juce::Component& parent);

// Takes content (owned), sizes the window to it, centres it on the screen, shows
// it always on top, and leaves the keyboard focus to the content's controls.
void ShowDialog(juce::DialogWindow& window, juce::Component* content);
}  // namespace ZtWindows
