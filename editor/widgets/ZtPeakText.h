// The numeric peak readouts above the output bars, and the invisible click area
// over them that asks the editor to reset them. Message thread only.
#pragma once
#include "ZtStaticText.h"

class ZtEditor;

// Shows the highest level seen since the last reset, in dB: one decimal below
// 10 dB of magnitude, none from there on; the over font from the first peak above
// 0 dB until the next reset. A click resets it.
class ZtPeakText : public ZtStaticText
{
public:
    // The level a reset readout shows, in dB.
    static constexpr float kResetPeak = -96.0f;

    // Neither font is owned. Centred both ways; starts reset.
    ZtPeakText(BitmapFont* font, BitmapFont* overFont);

    // Peak -96, text "-96", the normal font.
    virtual void resetPeak();
    // Nothing unless level is above the peak shown.
    void showPeak(float levelDb);
    float getPeak() const { return peak; }

    // The text showPeak shows for a level.
    static juce::String formatPeak(float levelDb);

    void mouseDown(const juce::MouseEvent& e) override;

private:
    BitmapFont* normalFont;
    BitmapFont* overFont;
    float peak = kResetPeak;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZtPeakText)
};

// Draws nothing; a press calls the owner's resetPeaks with the id.
class ZtPeakResetCtl : public juce::Component
{
public:
    ZtPeakResetCtl(ZtEditor* owner, int id);

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    int getId() const { return id; }

private:
    ZtEditor* owner;
    int id;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZtPeakResetCtl)
};
