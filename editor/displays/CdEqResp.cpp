/*
 * Draws a damping curve with its fill and handles, and turns mouse drags on those handles into
 * parameter changes. A paint rebuilds the grid if the sample rate moved, has the subclass refill
 * the response, then draws the curve, the fill and the handles from it and from the parameters.
 * The handle centres stored by that paint are what a later press is tested against. Press, drag
 * and release share the dragging state, which keeps gesture begin and end paired.
 */
#include "CdEqResp.h"

#include <cmath>

#include "GuiImageFiles.h"
#include "ProductInfo.h"
#include "ZtProcessor.h"

namespace
{
constexpr float kFillOpacity = 0.3f;
constexpr float kCurveThickness = 2.0f;  // pixels
}  // namespace

// The subclass must still call bind in its own constructor: until then the parameter indices are
// -1 and the vertical axis is unset.
CdEqResp::CdEqResp(ZtProcessor* p) : processor(p)
{
    handleImages[0].loadSquareFrames(getGuiImageFile(GuiImageFiles::kDisplayHandle05));
    handleImages[1].loadSquareFrames(getGuiImageFile(GuiImageFiles::kDisplayHandle06));
    handleImages[2].loadSquareFrames(getGuiImageFile(GuiImageFiles::kDisplayHandle07));
    setupGrid();
}

CdEqResp::~CdEqResp() = default;

void CdEqResp::setupGrid()
{
    grid.sampleRate = processor != nullptr ? (float) processor->getSampleRate() : 0.0f;
    grid.lowFrequency = kGridLowHz;
    grid.highFrequency = kGridHighHz;
    grid.numPoints = kGridPoints;
    std::vector<float>(2 * kGridPoints, 0.0f).swap(phasors);
    // Reads the rate stored above, so the grid fields must be filled first. Each point takes two
    // floats, hence the doubled vector size.
    FillLogFreqPhasors(phasors.data(), kGridPoints, grid.sampleRate, grid.lowFrequency, grid.highFrequency);
    // 1.0 is what a late curve shows while no late core has answered yet.
    std::vector<float>(kGridPoints, 1.0f).swap(response);
}

bool CdEqResp::gridIsStale() const
{
    // Both sides are compared as float because the grid stores a float; a double that float cannot
    // hold exactly would otherwise look stale at every check.
    return processor != nullptr && (float) processor->getSampleRate() != grid.sampleRate;
}

// Paint calls setupGrid directly instead of this, as the repaint here would request another paint
// from inside one.
bool CdEqResp::followSampleRate()
{
    if (!gridIsStale())
        return false;
    setupGrid();
    repaint();
    return true;
}

void CdEqResp::bind(const int32_t (&indices)[kSlotCount], const RangeMap& valueAxis)
{
    // The order must be that of Slot, since handleFrequency and valueSlot pick parameters by slot.
    for (int i = 0; i < kSlotCount; ++i)
        paramIndex[i] = indices[i];
    yAxis = valueAxis;
}

bool CdEqResp::isBoundParameter(int index) const
{
    for (int32_t bound : paramIndex)
        if (bound == index)
            return true;
    return false;
}

float CdEqResp::handleFrequency(int handle) const
{
    if (handle == 1)
        return kMidHandleHz;
    return processor->getParamPlainValue(paramIndex[handle == 0 ? kLowFreq : kHighFreq]);
}

int CdEqResp::valueSlot(int handle) const { return handle == 0 ? kLowValue : handle == 1 ? kMidValue : kHighValue; }

void CdEqResp::paint(juce::Graphics& g)
{
    if (processor == nullptr)
        return;
    // The host may change the rate between two ticks of the editor's timer.
    if (gridIsStale())
        setupGrid();
    computeResponse();

    const juce::Colour colour(kCurveColour);
    g.setColour(colour);
    // Points at or above half the sample rate would alias: they are not drawn.
    const int n = LogFreqGrid::CountBelowNyquist(grid);

    juce::Path curve;
    for (int i = 0; i < n; ++i)
    {
        const float x = (float) (i + kMargin + 1);
        // Normalised 1 lands on y 10 and 0 on y 74; on a linear -24 to 0 dB axis, -12 dB gives 0.5
        // and y 42.
        const float y = (1.0f - yAxis.toNormalised(response[(size_t) i])) * (float) kPlotHeight + (float) kMargin;
        if (i == 0)
            curve.startNewSubPath(x, y);
        else
            curve.lineTo(x, y);
    }
    g.strokePath(curve,
                 juce::PathStrokeType(kCurveThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    if (!fill.isValid())
        fill = juce::Image(juce::Image::ARGB, kPlotWidth, kPlotHeight, true);
    else
        fill.clear(fill.getBounds());
    {
        juce::Graphics fg(fill);
        fg.setColour(colour);
        for (int i = 0; i < n; ++i)
        {
            // Truncated toward zero; a value below the axis gives no column.
            const int h = (int) (yAxis.toNormalised(response[(size_t) i]) * (float) kPlotHeight);
            if (h > 0)
                fg.fillRect(i, kPlotHeight - h, 1, h);
        }
    }
    g.setOpacity(kFillOpacity);
    g.drawImageAt(fill, kMargin, kMargin);
    // Restores full opacity so that the fill's 0.3 does not carry over to the handles.
    g.setOpacity(1.0f);

    for (int handle = 0; handle < kHandleCount; ++handle)
    {
        const float f = handleFrequency(handle);
        const float v = processor->getParamValue(paramIndex[valueSlot(handle)]);
        handleX[handle] = (int32_t) std::lround(xAxis.toNormalised(f) * (float) kPlotWidth) + kMargin;
        // The height comes from the parameter, not from the response, so a handle need not lie on
        // the curve.
        handleY[handle] = (int32_t) std::lround((1.0f - v) * (float) kPlotHeight) + kMargin;
        const ImageStrip& image = handleImages[handle];
        const int w = image.getFrameWidth();
        const int h = image.getFrameHeight();
        image.drawFrame(g, 0, { handleX[handle] - w / 2, handleY[handle] - h / 2, w, h });
    }
}

void CdEqResp::mouseDown(const juce::MouseEvent& e)
{
    if (processor == nullptr)
        return;
    for (int handle = 0; handle < kHandleCount; ++handle)
    {
        // Where handles overlap, the first in low, mid, high order takes the press. A centre at x
        // 58 accepts 50 to 65.
        if (e.x < handleX[handle] - kHandleReach || e.x >= handleX[handle] + kHandleReach ||
            e.y < handleY[handle] - kHandleReach || e.y >= handleY[handle] + kHandleReach)
            continue;
        dragging = true;
        draggedHandle = handle;
        // Frequency before value, in the order the drag writes them.
        if (handle == 0)
            processor->addGestureParam(paramIndex[kLowFreq]);
        if (handle == 2)
            processor->addGestureParam(paramIndex[kHighFreq]);
        processor->addGestureParam(paramIndex[valueSlot(handle)]);
        processor->beginParamGestures();
        // Keeps the grab point: pressing at x 61 on a centre at 58 stores -3, so the handle does
        // not jump to the mouse.
        offsetX = handleX[handle] - e.x;
        offsetY = handleY[handle] - e.y;
        return;
    }
}

void CdEqResp::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging || processor == nullptr)
        return;
    // Inverts the paint's mapping: a handle centre at x 58 gives 48 / 96 = 0.5, about 632 Hz on
    // the logarithmic axis. The mid handle ignores this value and moves only vertically.
    const float f = xAxis.toValue((float) (e.x + offsetX - kMargin) / (float) kPlotWidth);
    const float v = yAxis.toValue(1.0f - (float) (e.y + offsetY - kMargin) / (float) kPlotHeight);
    // The records clamp: a low handle stops where the low band ends, and so on.
    if (draggedHandle == 0)
        processor->setParamPlainValueNotifyingHost(paramIndex[kLowFreq], f);
    if (draggedHandle == 2)
        processor->setParamPlainValueNotifyingHost(paramIndex[kHighFreq], f);
    processor->setParamPlainValueNotifyingHost(paramIndex[valueSlot(draggedHandle)], v);
    repaint();
}

void CdEqResp::mouseUp(const juce::MouseEvent&)
{
    // A press beside every handle began no gesture: ending one here would close
    // an edit the preset manager never opened, or another control's gestures.
    const bool wasDragging = dragging;
    dragging = false;
    if (wasDragging && processor != nullptr)
        processor->endParamGestures();
}
