#include "ZtMeterSlider.h"

#include <cmath>

#include "ImageStrip.h"

namespace
{
// Shift, Ctrl (Cmd on macOS) or the right button slow the drag down.
constexpr int kFineModifiers = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::commandModifier |
                               juce::ModifierKeys::popupMenuClickModifier;
}  // namespace

ZtMeterSlider::ZtMeterSlider(ZtProcessor* p) : processor(p) {}

// GCC (12 and later) takes ListenerList's iterator, which registers itself in the
// list while a call runs and removes itself on return, for a dangling pointer.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
void ZtMeterSlider::notify(void (Listener::*callback)(ZtMeterSlider*))
{
    listeners.call([this, callback](Listener& l) { (l.*callback)(this); });
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

void ZtMeterSlider::setImageStrip(const ImageStrip* newStrip)
{
    strip = newStrip;
    handleWidth = strip != nullptr ? strip->getFrameWidth() : 0;
    handleHeight = strip != nullptr ? strip->getFrameHeight() : 0;
    updateHandleY();
    repaint();
}

void ZtMeterSlider::addListener(Listener* listener)
{
    if (listener != nullptr)
        listeners.add(listener);  // ignores a second registration
}

void ZtMeterSlider::removeListener(Listener* listener) { listeners.remove(listener); }

void ZtMeterSlider::setValue(float value)
{
    const float v = juce::jlimit(0.0f, 1.0f, value);
    position = inverted ? 1.0f - v : v;
    updateHandleY();
    repaint();
}

float ZtMeterSlider::getValue() const { return inverted ? 1.0f - position : position; }

void ZtMeterSlider::setDoubleClickValue(bool enabled, float value)
{
    doubleClickEnabled = enabled;
    doubleClickValue = value;
}

void ZtMeterSlider::updateHandleY()
{
    // Halves away from zero; with no travel the handle sits at the top.
    handleY = static_cast<int>(std::lround(static_cast<float>(juce::jmax(0, travel())) * position));
}

void ZtMeterSlider::resized()
{
    position = juce::jlimit(0.0f, 1.0f, position);
    updateHandleY();
}

void ZtMeterSlider::paint(juce::Graphics& g)
{
    if (strip == nullptr || !strip->getImage().isValid())
        return;
    g.drawImage(strip->getImage(), 0, handleY, handleWidth, handleHeight, strip->getFrameX(0), strip->getFrameY(0),
                handleWidth, handleHeight);
}

void ZtMeterSlider::mouseDown(const juce::MouseEvent& e)
{
    // JUCE passes no second press while a button is held; the flag keeps the
    // started/ended calls paired all the same, since the host asserts on a
    // gesture begun twice.
    if (dragging)
        return;
    const juce::Point<int> p = e.position.roundToInt();
    if (!juce::Rectangle<int>(0, handleY, handleWidth, handleHeight).contains(p))
        return;
    dragging = true;
    dragStartX = p.x;
    dragStartY = p.y;
    dragStartPosition = position;
    // The mode the drag starts in, so that a drag begun with Shift held is fine
    // from its first pixel instead of restarting at its first event.
    fine = (e.mods.getRawFlags() & kFineModifiers) != 0;
    notify(&Listener::meterSliderDragStarted);
}

void ZtMeterSlider::mouseDrag(const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    const juce::Point<int> p = e.position.roundToInt();
    const bool nowFine = (e.mods.getRawFlags() & kFineModifiers) != 0;
    if (nowFine != fine)
    {
        // Continue from where the handle is, so it does not jump when the modifier
        // goes down or up mid-drag.
        dragStartX = p.x;
        dragStartY = p.y;
        dragStartPosition = position;
        fine = nowFine;
    }
    // A component no taller than its handle has no travel: the handle stays put.
    if (travel() > 0)
    {
        const float speed = fine ? kFineFactor : 1.0f;
        position = juce::jlimit(0.0f, 1.0f,
                                dragStartPosition + static_cast<float>(p.y - dragStartY) * speed /
                                                        static_cast<float>(travel()));
    }
    updateHandleY();
    notify(&Listener::meterSliderValueChanged);
    repaint();
}

void ZtMeterSlider::mouseUp(const juce::MouseEvent&)
{
    if (!dragging)
        return;
    dragging = false;
    notify(&Listener::meterSliderDragEnded);
}

void ZtMeterSlider::mouseDoubleClick(const juce::MouseEvent&)
{
    if (!doubleClickEnabled || dragging)
        return;
    setValue(doubleClickValue);
    notify(&Listener::meterSliderDragStarted);
    notify(&Listener::meterSliderValueChanged);
    notify(&Listener::meterSliderDragEnded);
}
