/*
 * Puts windows made on the heap into JUCE's modal state and holds the small set-up steps they
 * share. A caller shows the window first, then calls RunModal, which returns at once; the result
 * comes later through the callback.
 */
#include "ModalWindows.h"

namespace ZtWindows
{
void RunModal(juce::Component* window, std::function<void(int)> onResult)
{
    juce::Component::SafePointer<juce::Component> alive(window);
    window->enterModalState(true, juce::ModalCallbackFunction::create([alive, onResult](int result) {
                                // JUCE calls back before it deletes the window; a window
                                // deleted by its owner first has nothing left to report.
                                if (alive != nullptr && onResult)
                                    onResult(result);
                            }),
                            true);
}

void ExitTopLevelModal(juce::Component& component, int result)
{
    if (juce::Component* top = component.getTopLevelComponent())
        top->exitModalState(result);
}

juce::Font LabelFont() { return juce::Font(15.0f, juce::Font::plain).withTypefaceStyle("Regular"); }

void AddTextButton(juce::TextButton& button, const juce::String& text, juce::Rectangle<int> bounds,
                   juce::Button::Listener* listener, juce::Component& parent)
{
    button.setButtonText(text);
    button.setBounds(bounds);
    // The button does not own its listener: a listener that goes first must remove itself, as
    // AboutComponent's destructor does.
    button.addListener(listener);
    parent.addAndMakeVisible(button);
}

void ShowDialog(juce::DialogWindow& window, juce::Component* content)
{
    // The window takes its size from the content here, so the content must have its own size
    // before this call, and the centring must follow it.
    window.setContentOwned(content, true);
    window.centreWithSize(window.getWidth(), window.getHeight());
    window.setVisible(true);
    window.setAlwaysOnTop(true);
    window.setWantsKeyboardFocus(false);
}
}  // namespace ZtWindows
