// The vertical slider over the envelope meters ("Env Thresh"): an image handle
// dragged along the component's height, with a fine mode (Shift, Ctrl or the
// right button: a tenth of the speed) and its own listener interface. Message
// thread only.
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class ImageStrip;
class ZtProcessor;

class ZtMeterSlider : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // At every drag event, moved or not.
        virtual void meterSliderValueChanged(ZtMeterSlider* slider) = 0;
        virtual void meterSliderDragStarted(ZtMeterSlider* slider) = 0;
        virtual void meterSliderDragEnded(ZtMeterSlider* slider) = 0;
    };

    // The parameter this editor's slider stands for.
    static constexpr int kDefaultParameterIndex = 17;  // "Env Thresh"
    // Drag speed with a fine-mode modifier held.
    static constexpr float kFineFactor = 0.1f;

    // Bound to "Env Thresh", inverted (the value grows upward), position 0.
    explicit ZtMeterSlider(ZtProcessor* processor);

    // Not owned; the handle is its first frame.
    void setImageStrip(const ImageStrip* strip);
    // Null and a second registration are ignored. Calls run from the most recently
    // added listener to the first; one removed during the calls is skipped.
    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    // Clamped to 0..1; moves the handle without calling the listeners.
    void setValue(float value);
    float getValue() const;
    float getPosition() const { return position; }
    int getHandleY() const { return handleY; }
    bool isDragging() const { return dragging; }
    bool isInverted() const { return inverted; }
    int getParameterIndex() const { return paramIndex; }
    ZtProcessor* getProcessor() const { return processor; }

    // Off after construction: a double click then does nothing beyond the two
    // clicks. On, it sets value and calls the listeners inside a drag of its own.
    void setDoubleClickValue(bool enabled, float value);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;

private:
    // Pixels the handle's top can move; 0 or less when the component is no taller
    // than the handle.
    int travel() const { return getHeight() - handleHeight; }
    void updateHandleY();
    void notify(void (Listener::*callback)(ZtMeterSlider*));

    ZtProcessor* processor;
    int paramIndex = kDefaultParameterIndex;
    bool inverted = true;
    const ImageStrip* strip = nullptr;
    float position = 0.0f;  // 0 at the top of the travel
    int handleY = 0;
    int handleWidth = 0;
    int handleHeight = 0;
    bool dragging = false;
    int dragStartX = 0;
    int dragStartY = 0;
    float dragStartPosition = 0.0f;
    bool fine = false;
    bool doubleClickEnabled = false;
    float doubleClickValue = 0.0f;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZtMeterSlider)
};
