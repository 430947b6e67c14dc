#include "RvbCtlComp.h"

#include "GuiImageFiles.h"
#include "ProductInfo.h"
#include "ZtProcessor.h"
#include "reverb/ZtCDC.h"

namespace
{
float Clamp01(float v) { return juce::jlimit(0.0f, 1.0f, v); }

// Stops from at the end of 0..1 it passed and gives what lies beyond to other.
void HandOverExcess(float& from, float& other)
{
    if (from > 1.0f)
    {
        other += from - 1.0f;
        from = 1.0f;
    }
    else if (from < 0.0f)
    {
        other += from;
        from = 0.0f;
    }
}
}  // namespace

RvbCtlComp::RvbCtlComp(ZtProcessor* p) : processor(p), handle(getGuiImageFile(GuiImageFiles::kXyHandle), 1, 2)
{
    timerCallback();  // start on the current values
    startTimer(kTimerMs);
}

RvbCtlComp::~RvbCtlComp() { stopTimer(); }

void RvbCtlComp::timerCallback()
{
    // While the user drags the handle the mouse owns it: a value read back
    // through the parameter's natural-unit round trip can differ from the
    // dragged position in its last bit, and the next drag event would then
    // write an axis the mouse did not move.
    if (processor == nullptr || isMouseButtonDown())
        return;
    // Reads only: automation, knobs and presets move the handle, never the reverse.
    const float nx = Clamp01((processor->getParamValue(kCdReflSize) + processor->getParamValue(kCdLateSize)) / 2.0f);
    if (nx != x)
    {
        x = nx;
        repaint();
    }
    const float ny = Clamp01(1.0f - processor->getParamValue(kCdLateDecay));
    if (ny != y)
    {
        y = ny;
        repaint();
    }
}

void RvbCtlComp::setX(float newX, bool notify)
{
    const float nx = Clamp01(newX);
    if (nx == x)
        return;
    x = nx;
    if (notify && processor != nullptr)
    {
        // Both sizes move from where they were at the press; what one cannot take
        // beyond its end is handed to the other, so the mean is x while both fit.
        const float d = nx - (startSizeA + startSizeB) / 2.0f;
        float a = startSizeA + d;
        float b = startSizeB + d;
        HandOverExcess(a, b);
        HandOverExcess(b, a);
        processor->setParamValueNotifyingHost(kCdReflSize, Clamp01(a));
        processor->setParamValueNotifyingHost(kCdLateSize, Clamp01(b));
    }
    repaint();
}

void RvbCtlComp::setY(float newY, bool notify)
{
    const float ny = Clamp01(newY);
    if (ny == y)
        return;
    y = ny;
    if (notify && processor != nullptr)
        processor->setParamValueNotifyingHost(kCdLateDecay, 1.0f - ny);
    repaint();
}

void RvbCtlComp::setPosition(float newX, float newY)
{
    setX(newX, true);
    setY(newY, true);
}

juce::Point<float> RvbCtlComp::toPad(const juce::MouseEvent& e) const
{
    return { (e.position.x - (float) marginX) / (float) (getWidth() - 2 * marginX),
             (e.position.y - (float) marginY) / (float) (getHeight() - 2 * marginY) };
}

void RvbCtlComp::mouseDown(const juce::MouseEvent& e)
{
    if (processor == nullptr)
        return;
    processor->addGestureParam(kCdReflSize);
    processor->addGestureParam(kCdLateSize);
    processor->addGestureParam(kCdLateDecay);
    processor->beginParamGestures();
    startSizeA = processor->getParamValue(kCdReflSize);
    startSizeB = processor->getParamValue(kCdLateSize);
    mouseDrag(e);  // the handle jumps to the press
}

void RvbCtlComp::mouseDrag(const juce::MouseEvent& e)
{
    if (processor == nullptr)
        return;
    const juce::Point<float> p = toPad(e);
    setX(p.x, true);
    setY(p.y, true);
}

void RvbCtlComp::mouseUp(const juce::MouseEvent&)
{
    if (processor != nullptr)
        processor->endParamGestures();
}

juce::Point<int> RvbCtlComp::getHandleCentre() const
{
    return { (int) ((float) (getWidth() - 2 * marginX) * x) + marginX,
             (int) ((float) (getHeight() - 2 * marginY) * y) + marginY };
}

void RvbCtlComp::paint(juce::Graphics& g)
{
    const juce::Point<int> c = getHandleCentre();
    const int w = handle.getFrameWidth();
    const int h = handle.getFrameHeight();
    handle.drawFrame(g, 0, { c.x - w / 2, c.y - h / 2, w, h });
}
