// The damping response displays' common base: a curve of a damping filter's
// magnitude over a 96-point logarithmic frequency grid (20 Hz to 20 kHz), its
// fill, and three handles (low, mid, high) that drag the five bound parameters
// inside one host change gesture per drag. A subclass names the five parameters,
// sets the vertical axis and computes the curve from the effect.
//
// Geometry, in component pixels: a 96 x 64 plot with a 10-pixel margin on every
// side (the editor gives each display 116 x 84). Message thread only.
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <vector>

#include "ImageStrip.h"
#include "RangeMap.h"
#include "dsp/LogFreqGrid.h"

class ZtProcessor;

class CdEqResp : public juce::Component, public juce::Timer
{
public:
    static constexpr int kGridPoints = 96;
    static constexpr float kGridLowHz = 20.0f;
    static constexpr float kGridHighHz = 20000.0f;
    static constexpr int kMargin = 10;     // pixels around the plot
    static constexpr int kPlotWidth = 96;  // one pixel column per grid point
    static constexpr int kPlotHeight = 64;
    static constexpr int kHandleCount = 3;         // 0 low, 1 mid, 2 high
    static constexpr int kHandleReach = 8;         // a press hits a handle within [-8, 8) pixels of its centre
    static constexpr float kMidHandleHz = 640.0f;  // the mid band has no frequency of its own
    static constexpr juce::uint32 kCurveColour = 0xff95ff9c;

    explicit CdEqResp(ZtProcessor* processor);
    ~CdEqResp() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;

    // Refills the response (one value per grid point, in the y axis' unit) from the
    // current parameter values; takes the processor lock for the effect's part.
    virtual void computeResponse() = 0;

    // Whether index is one of the five parameters this display shows.
    bool isBoundParameter(int index) const;
    // Frees and rebuilds the grid, its phasors and the response at the processor's rate.
    void setupGrid();
    // The editor's timer asks at every tick: when the processor's rate is not the
    // grid's (a window opened before the host prepared has none), rebuild the grid
    // and repaint, since no parameter change would. True when it did.
    bool followSampleRate();

    // Read-outs for the editor's tests and benchmarks.
    const LogFreqGrid& getGrid() const { return grid; }
    const float* getResponse() const { return response.data(); }
    juce::Point<int> getHandlePosition(int handle) const { return { handleX[handle], handleY[handle] }; }
    bool isDragging() const { return dragging; }

    // The unused timer of the display framework: never started.
    void timerCallback() override {}

protected:
    // Order: low frequency, low value, mid value, high frequency, high value.
    enum Slot
    {
        kLowFreq = 0,
        kLowValue,
        kMidValue,
        kHighFreq,
        kHighValue,
        kSlotCount
    };

    // The subclass's five parameters (in slot order) and its vertical axis.
    void bind(const int32_t (&indices)[kSlotCount], const RangeMap& valueAxis);

    int32_t paramIndex[kSlotCount] = { -1, -1, -1, -1, -1 };
    ZtProcessor* processor;
    std::vector<float> response;  // kGridPoints values
    LogFreqGrid grid {};
    std::vector<float> phasors;  // kGridPoints pairs (cos w, -sin w)
    RangeMap yAxis;
    RangeMap xAxis { kGridLowHz, kGridHighHz, true };

private:
    bool gridIsStale() const;
    float handleFrequency(int handle) const;
    int valueSlot(int handle) const;

    int32_t offsetX = 0;  // handle centre minus mouse position at the press
    int32_t offsetY = 0;
    bool dragging = false;
    int32_t draggedHandle = 0;
    ImageStrip handleImages[kHandleCount];
    int32_t handleX[kHandleCount] = {};
    int32_t handleY[kHandleCount] = {};
    juce::Image fill;  // the plot's fill, redrawn at each paint

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CdEqResp)
};
