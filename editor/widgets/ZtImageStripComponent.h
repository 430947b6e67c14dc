// Shows one frame of an image strip scaled to the whole component (the time
// display's axis label). The owner sets the strip and the frame and repaints.
// Message thread only.
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class ImageStrip;

class ZtImageStripComponent : public juce::Component
{
public:
    ZtImageStripComponent() = default;

    // Not owned; nothing is drawn without one.
    void setStrip(const ImageStrip* newStrip) { strip = newStrip; }
    const ImageStrip* getStrip() const { return strip; }
    void setFrameIndex(int index) { frameIndex = index; }
    int getFrameIndex() const { return frameIndex; }

    void paint(juce::Graphics& g) override;

private:
    const ImageStrip* strip = nullptr;
    int frameIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZtImageStripComponent)
};
