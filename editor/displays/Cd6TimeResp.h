// The time response: the dry signal as a white bar at the dry delay, the early
// reflections of the selected pattern as green bars after the wet delay, the late
// reverb as a green triangle (a 20 ms rise, then the decay), and the envelope
// gate's attack, hold and release in blue while it is on. Levels run from 0 dB at
// the top edge to -30 dB at the bottom; time from the left edge over 0.25 s or
// 2.5 s. Draws no background: the editor's panel shows through.
//
// Parameters are read without the lock; the reflection taps are copied out of
// the effect wrapper under it. Message thread only.
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

#include "RangeMap.h"

class ZtProcessor;

// The level of a linear amplitude in dB as the display draws it: -96 dB for 0
// and below, which lies under the display's bottom edge.
float GainToDisplayDb(float amplitude);

class Cd6TimeResp : public juce::Component
{
public:
    static constexpr float kShortScaleSeconds = 0.25f;
    static constexpr float kLongScaleSeconds = 2.5f;

    explicit Cd6TimeResp(ZtProcessor* processor);

    // Long: 0 to 2.5 s, else 0 to 0.25 s. No repaint: the editor repaints after it.
    void setTimeScale(bool isLong);
    bool isLongTimeScale() const { return longTimeScale != 0; }

    void paint(juce::Graphics& g) override;

    // Copies the current pattern's taps (times in s, linear gains) out of the
    // effect wrapper under the processor lock; returns how many. Both arrays hold
    // kReflectionMaxTapsOut.
    int readReflectionTaps(float* times, float* gains);

private:
    float timeX(float seconds) const;  // pixels from the left edge
    float levelY(float db) const;      // pixels from the top edge

    ZtProcessor* processor;
    RangeMap levelAxis{-30.0f, 0.0f, false};  // dB, inverted: 0 dB at the top
    RangeMap timeAxis{0.0f, kShortScaleSeconds, false};
    uint8_t longTimeScale = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Cd6TimeResp)
};
