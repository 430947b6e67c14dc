// A button drawn from a strip of 2, 4 or 8 frames, one per combination of toggle
// state and mouse state. Message thread only.
#pragma once
#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

class ImageStrip;

class ZtImageButton : public juce::Button
{
public:
    // Mouse states, in the order of each half of the frame map.
    enum State
    {
        kNormal = 0,
        kOver = 1,
        kDown = 2,
        kDisabled = 3,
        kToggleOn = 4,  // added for the toggle-on half
    };
    static constexpr int kMapSize = 8;

    explicit ZtImageButton(const juce::String& name);

    // strip is not owned. Sets the frame map for a strip of 2, 4 or 8 frames (any
    // other count leaves the map as it was); reversed counts the frames from the
    // strip's end.
    void setImageStrip(const ImageStrip* strip, bool reversed);
    const ImageStrip* getImageStrip() const { return strip; }
    // The frame drawn in a state (0 to 7).
    int getMappedFrame(int state) const;
    // The state paintButton draws for these mouse flags.
    int getState(bool highlighted, bool down) const;

protected:
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    std::array<int, kMapSize> frameMap {};
    const ImageStrip* strip = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZtImageButton)
};
