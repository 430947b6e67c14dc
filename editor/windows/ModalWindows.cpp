#include "ModalWindows.h"

namespace ZtWindows
{
namespace
{
// Deletes a window when the component it was opened from is deleted. It watches
// both and goes with whichever goes first: a window closed by the user leaves
// nothing behind on its opener.
class ClosesWithOpener : private juce::ComponentListener
{
public:
    static void Watch(juce::Component& window, juce::Component& opener) { new ClosesWithOpener(window, opener); }

private:
    ClosesWithOpener(juce::Component& w, juce::Component& o) : window(w), opener(o)
    {
        window.addComponentListener(this);
        opener.addComponentListener(this);
    }

    // Both are still whole here: a component tells its listeners first thing in
    // its destructor.
    void componentBeingDeleted(juce::Component& going) override
    {
        window.removeComponentListener(this);
        opener.removeComponentListener(this);
        juce::Component* orphan = &going == &opener ? &window : nullptr;
        delete this;
        // A modal window deleted ends its modal state: JUCE does not delete it a
        // second time, and RunModal's callback finds it gone and reports nothing.
        delete orphan;
    }

    juce::Component& window;
    juce::Component& opener;
};
}  // namespace

void RunModal(juce::Component* window, juce::Component* openedFrom, std::function<void(int)> onResult)
{
    if (openedFrom != nullptr)
        ClosesWithOpener::Watch(*window, *openedFrom);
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
