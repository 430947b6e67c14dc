// The XY pad: one handle moves three parameters. Horizontally it shifts
// "ReflSize" and "Late Size" by the same amount (their mean follows the handle,
// their difference stays as it was at the press); vertically it sets "Late Decay",
// longest at the top. A 20 ms timer keeps the handle on the parameters' values when
// they change elsewhere. Works on normalised values; message thread only (the
// processor's operations take its lock themselves).
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "ImageStrip.h"

class ZtProcessor;

class RvbCtlComp : public juce::Component, public juce::Timer
{
public:
    static constexpr int kTimerMs = 20;
    static constexpr int kMargin = 7;  // pixels: the handle's centre stays this far inside each edge

    explicit RvbCtlComp(ZtProcessor* processor);
    ~RvbCtlComp() override;

    // Both clamp to 0..1 and do nothing for an unchanged position. With notify the
    // parameters of the moved axis are written and the host is told.
    void setX(float x, bool notify);
    void setY(float y, bool notify);
    void setPosition(float x, float y);

    float getX01() const { return x; }
    float getY01() const { return y; }
    // The handle's centre as painted, in pad pixels.
    juce::Point<int> getHandleCentre() const;

    void timerCallback() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override {}

private:
    juce::Point<float> toPad(const juce::MouseEvent& e) const;

    ZtProcessor* processor;
    ImageStrip handle;
    float x = 0.0f;  // mean of the normalised sizes, left to right
    float y = 0.0f;  // 1 - normalised "Late Decay", top to bottom
    int marginX = kMargin;
    int marginY = kMargin;
    float startSizeA = 0.0f;  // normalised "ReflSize" at the press
    float startSizeB = 0.0f;  // normalised "Late Size" at the press

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RvbCtlComp)
};
