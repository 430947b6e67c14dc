// A level bar drawn from a "lit" meter image up to the position of a value on a
// dB scale, with an optional one-pixel peak line. The unlit part is not drawn:
// the panel behind shows the trough. Message thread only.
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "dsp/BreakpointTable.h"

class ZtMeterVal;

// The static description of one kind of bar.
struct MeterBarConfig
{
    const char* image;      // lit bar image in the "gui" folder
    bool horizontal;        // false: grows upward; true: grows rightward
    bool litFromFarEnd;     // lit from the level to the end instead of up to it
    bool peakLine;          // draws the peak holder's line
    BreakpointTable scale;  // (position 0..1 along the bar, level in dB), rising in both
};

// Both output bars; the envelope input bar; the envelope level bar.
extern const MeterBarConfig kOutputMeterBarConfig;
extern const MeterBarConfig kEnvInputMeterBarConfig;
extern const MeterBarConfig kEnvLevelMeterBarConfig;

class ZtMeterBar : public juce::Component
{
public:
    // The holders are not owned; peakHolder may be null. A missing image is not
    // logged and leaves the bar blank. A vertical bar's image is as tall as the
    // bar: its rows are copied one to one from the bottom.
    ZtMeterBar(const MeterBarConfig& config, ZtMeterVal* valueHolder, ZtMeterVal* peakHolder);

    // The lit part [start, end) in pixels along the bar for the holder's value now,
    // measured from the bar's bottom (vertical) or left edge (horizontal).
    juce::Range<int> getLitRange();
    // The peak line [start, end), or an empty range without one.
    juce::Range<int> getPeakRange();

    void paint(juce::Graphics& g) override;

private:
    int length() const { return config.horizontal ? getWidth() : getHeight(); }
    // Copies the image's part [a, b) along the bar into the same part of the bar.
    void drawPart(juce::Graphics& g, juce::Range<int> part) const;

    juce::Image image;
    ZtMeterVal* valueHolder;
    ZtMeterVal* peakHolder;
    MeterBarConfig config;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZtMeterBar)
};
