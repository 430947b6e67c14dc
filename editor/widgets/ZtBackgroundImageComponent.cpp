/*
 * Forwards each mouse press on a centred picture to the owner, and drops it when there is none.
 */
#include "ZtBackgroundImageComponent.h"

#include "ZtEditor.h"

ZtBackgroundImageComponent::ZtBackgroundImageComponent(ZtEditor* o) : owner(o)
{
    setImagePlacement(juce::RectanglePlacement::centred);
    setMouseClickGrabsKeyboardFocus(false);
}

void ZtBackgroundImageComponent::mouseDown(const juce::MouseEvent&)
{
    if (owner != nullptr)
        owner->backgroundClicked();
}
