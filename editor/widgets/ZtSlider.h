// A JUCE Slider bound to one host parameter by index: its value is the
// parameter's normalised value (the owner sets the range 0 to 1), its double-click
// value the parameter's default, its value text the parameter's text. ZtImageKnob
// is the rotary knob on it, drawn by ZtLookAndFeel from the knob's image strip.
// Message thread only.
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class ImageStrip;
class ZtParameter;
class ZtProcessor;

class ZtSlider : public juce::Slider
{
public:
    ZtSlider(const juce::String& name, ZtProcessor* processor, int parameterIndex);

    // Binds the slider; a negative index, or one outside the processor's list,
    // binds none. A bound slider returns to the parameter's default on a double
    // click or an Alt-click, and takes the parameter's value without telling its
    // listeners.
    void setParameterIndex(int index);
    int getParameterIndex() const { return paramIndex; }
    // Takes the parameter's normalised value without notifying the listeners.
    void updateFromParameter();

    // Not owned; null until the owner sets it (then the knob draws nothing).
    void setKnobStrip(const ImageStrip* strip) { knobStrip = strip; }
    const ImageStrip* getKnobStrip() const { return knobStrip; }

    // The parameter's text with units at value; empty for an unbound slider.
    juce::String getTextFromValue(double value) override;

private:
    ZtParameter* boundParameter() const;

    const ImageStrip* knobStrip = nullptr;
    ZtProcessor* processor;
    int paramIndex = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZtSlider)
};

class ZtImageKnob : public ZtSlider
{
public:
    // Rotary with vertical drag, no text box.
    ZtImageKnob(const juce::String& name, ZtProcessor* processor, int parameterIndex);
};
