// The look-and-feel of the editor's knobs: a knob is one frame of its ZtSlider's
// image strip, chosen by the knob's position; everything else is LookAndFeel_V2's.
// Holds no state. Message thread only.
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class ZtLookAndFeel : public juce::LookAndFeel_V2
{
public:
    // Frame = trunc(position x frame count), the last frame at position 1, scaled
    // into (x, y, width, height). Nothing for a disabled knob, a slider that is not
    // a ZtSlider or one without a strip. The angles are not used: the strip's
    // frames hold the sweep.
    void drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float position, float startAngle,
                          float endAngle, juce::Slider& slider) override;

    // The frame drawn at position for a strip of frameCount frames.
    static int frameForPosition(float position, int frameCount);
};
