#include "ZtLookAndFeel.h"

#include "ImageStrip.h"
#include "ZtSlider.h"

int ZtLookAndFeel::frameForPosition(float position, int frameCount)
{
    // A knob whose range has no extent reports a position of NaN (0 / 0): show
    // its first frame instead of converting NaN to an int.
    if (!(position > 0.0f) || frameCount <= 0)
        return 0;
    const int frame = static_cast<int>(position * static_cast<float>(frameCount));
    return juce::jmin(frame, frameCount - 1);
}

void ZtLookAndFeel::drawRotarySlider(juce::Graphics& g, int x, int y, int width, int height, float position, float,
                                     float, juce::Slider& slider)
{
    if (!slider.isEnabled())
        return;
    const auto* knob = dynamic_cast<const ZtSlider*>(&slider);
    const ImageStrip* strip = knob != nullptr ? knob->getKnobStrip() : nullptr;
    if (strip == nullptr)
        return;
    strip->drawFrame(g, frameForPosition(position, strip->getFrameCount()), { x, y, width, height });
}
