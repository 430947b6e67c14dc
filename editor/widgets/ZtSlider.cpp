/*
 * Ties a slider to one parameter of the processor, looked up by index at each use, so no pointer
 * to it is kept. Values flow here from parameter to slider, and silently: telling the listeners
 * would make a mere refresh look like a user's move.
 */
#include "ZtSlider.h"

#include "ZtParameter.h"
#include "ZtProcessor.h"

ZtSlider::ZtSlider(const juce::String& name, ZtProcessor* p, int index) : juce::Slider(name), processor(p)
{
    setPopupMenuEnabled(false);
    setParameterIndex(index);
}

ZtParameter* ZtSlider::boundParameter() const
{
    // The index is tested first, so a negative one never reaches the processor.
    return processor != nullptr && paramIndex >= 0 ? processor->getParameter(paramIndex) : nullptr;
}

void ZtSlider::setParameterIndex(int index)
{
    paramIndex = index;
    ZtParameter* param = boundParameter();
    if (param == nullptr)
    {
        // The slider keeps its last value; only the double-click return is switched off.
        setDoubleClickReturnValue(false, 0.0);
        return;
    }
    // Alt held on a single click does what a double click does.
    setDoubleClickReturnValue(true, param->getDefaultValue(), juce::ModifierKeys::altModifier);
    setValue(param->getValue(), juce::dontSendNotification);
}

void ZtSlider::updateFromParameter()
{
    if (ZtParameter* param = boundParameter())
        setValue(param->getValue(), juce::dontSendNotification);
}

juce::String ZtSlider::getTextFromValue(double value)
{
    ZtParameter* param = boundParameter();
    return param != nullptr ? param->getTextWithUnits(static_cast<float>(value)) : juce::String();
}

ZtImageKnob::ZtImageKnob(const juce::String& name, ZtProcessor* p, int index) : ZtSlider(name, p, index)
{
    setSliderStyle(juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
}
