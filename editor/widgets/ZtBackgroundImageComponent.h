// The editor's background picture. A click on it tells the editor (which commits
// and unfocuses the value field being edited) and takes no keyboard focus itself.
// Message thread only.
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class ZtEditor;

class ZtBackgroundImageComponent : public juce::ImageComponent
{
public:
    // owner is not owned; it outlives the component (it is the component's parent).
    explicit ZtBackgroundImageComponent(ZtEditor* owner);

    void mouseDown(const juce::MouseEvent& e) override;

private:
    ZtEditor* owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZtBackgroundImageComponent)
};
