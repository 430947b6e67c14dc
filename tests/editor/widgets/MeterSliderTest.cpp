// The threshold slider in a real window: where its handle sits for a value, a
// drag and the fine mode as its listener hears them, a press beside the handle,
// and a slider with no room to move.
#include <gtest/gtest.h>

#include <cmath>

#include "WidgetRig.h"
#include "ZtParameter.h"
#include "ZtProcessor.h"

namespace
{
constexpr int kEnvThresh = 17;

class MeterSliderTest : public ::testing::Test
{
protected:
    MeterSliderTest() : host(*rig.processor), slider(rig.processor.get())
    {
        slider.setImageStrip(&rig.handle);
        slider.setBounds(20, 20, 14, 87);  // the editor's slider: travel 73
        slider.addListener(&host);
        host.addAndMakeVisible(slider);
    }
    // The middle of the handle, in host coordinates.
    juce::Point<float> Handle() const { return { 27.0f, static_cast<float>(slider.getY() + slider.getHandleY() + 7) }; }

    WidgetRig rig;
    WidgetHost host;
    ZtMeterSlider slider;
};
}  // namespace

TEST_F(MeterSliderTest, HandleSitsByTheInvertedValue)
{
    EXPECT_EQ(slider.getParameterIndex(), kEnvThresh);
    EXPECT_TRUE(slider.isInverted());
    struct Row
    {
        float value;
        int handleY;
    };
    // Value grows upward; 0.5 puts the handle at 36.5, rounded away from zero.
    for (const Row& row : { Row { 1.0f, 0 }, Row { 0.0f, 73 }, Row { 0.5f, 37 }, Row { 1.5f, 0 }, Row { -1.0f, 73 } })
    {
        slider.setValue(row.value);
        EXPECT_EQ(slider.getHandleY(), row.handleY) << row.value;
        EXPECT_FLOAT_EQ(slider.getValue(), juce::jlimit(0.0f, 1.0f, row.value));
        const juce::Image shot = RenderComponent(slider);
        EXPECT_EQ(IndexAt(shot, 7, row.handleY), kHandleIndex);
        EXPECT_EQ(IndexAt(shot, 7, row.handleY + 13), kHandleIndex);
        EXPECT_EQ(IndexAt(shot, 7, row.handleY + 14), -1);
        if (row.handleY > 0)
        {
            EXPECT_EQ(IndexAt(shot, 7, row.handleY - 1), -1);
        }
    }
    EXPECT_TRUE(host.meterEvents.empty());  // setValue calls no listener
}

TEST_F(MeterSliderTest, DragMovesTheValueAndFineModeATenthAsFast)
{
    DesktopWindow window(host);
    HostRecorder recorder(*rig.processor);
    slider.setValue(0.0f);  // handle at the bottom

    // 73 pixels up: the whole travel.
    const juce::Point<float> start = Handle();
    window.PressMouse(start);
    window.DragMouse(start.translated(0.0f, -40.0f));
    window.DragMouse(start.translated(0.0f, -73.0f));
    window.DragMouse(start.translated(0.0f, -90.0f));  // clamped at 1
    window.ReleaseMouse(start.translated(0.0f, -90.0f));
    EXPECT_FLOAT_EQ(slider.getValue(), 1.0f);
    const std::vector<std::string> expected = { "started", "changed 0.548", "changed 1.000", "changed 1.000", "ended" };
    EXPECT_EQ(host.meterEvents, expected);
    EXPECT_FLOAT_EQ(rig.processor->getParameter(kEnvThresh)->getValue(), 1.0f);
    EXPECT_EQ(recorder.Count(HostRecorder::Kind::gestureBegin, kEnvThresh), 1);
    EXPECT_EQ(recorder.Count(HostRecorder::Kind::gestureEnd, kEnvThresh), 1);

    // With Shift, or the right button, the same 73 pixels move it by a tenth.
    for (const juce::ModifierKeys mods :
         { juce::ModifierKeys(juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier),
           juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier) })
    {
        slider.setValue(0.5f);
        const juce::Point<float> from = Handle();
        window.PressMouse(from, mods);
        window.DragMouse(from.translated(0.0f, 73.0f));
        window.ReleaseMouse(from.translated(0.0f, 73.0f));
        EXPECT_NEAR(slider.getValue(), 0.4f, 1e-6f);
    }
}

TEST_F(MeterSliderTest, ShiftMidDragContinuesFromTheHandlesPlace)
{
    DesktopWindow window(host);
    slider.setValue(0.0f);
    const juce::Point<float> start = Handle();
    window.PressMouse(start);
    window.DragMouse(start.translated(0.0f, -37.0f));
    const float before = slider.getValue();
    EXPECT_NEAR(before, 37.0f / 73.0f, 1e-6f);

    // Shift goes down (no mouse event of its own): the first drag event that
    // carries it moves nothing, then the handle goes on at a tenth of the speed.
    window.PressMouse(start.translated(0.0f, -37.0f),
                      juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    window.DragMouse(start.translated(0.0f, -38.0f));
    EXPECT_FLOAT_EQ(slider.getValue(), before);
    window.DragMouse(start.translated(0.0f, -38.0f - 73.0f));
    EXPECT_NEAR(slider.getValue(), before + 0.1f, 1e-5f);
    window.ReleaseMouse(start.translated(0.0f, -38.0f - 73.0f));
    const int started = static_cast<int>(std::count(host.meterEvents.begin(), host.meterEvents.end(), "started"));
    const int ended = static_cast<int>(std::count(host.meterEvents.begin(), host.meterEvents.end(), "ended"));
    EXPECT_EQ(started, ended);
}

TEST_F(MeterSliderTest, PressBesideTheHandleDoesNothing)
{
    DesktopWindow window(host);
    slider.setValue(0.5f);  // handle 37 to 50
    const float y = static_cast<float>(slider.getY());
    for (const float at : { y + 10.0f, y + 36.0f, y + 52.0f, y + 80.0f })
    {
        window.PressMouse({ 27.0f, at });
        window.DragMouse({ 27.0f, at - 20.0f });
        window.ReleaseMouse({ 27.0f, at - 20.0f });
    }
    window.DoubleClick(Handle());  // a double click sets nothing
    EXPECT_FLOAT_EQ(slider.getValue(), 0.5f);
    const std::vector<std::string> clicks = { "started", "ended", "started", "ended" };
    EXPECT_EQ(host.meterEvents, clicks);
}

TEST_F(MeterSliderTest, ASliderNoTallerThanItsHandleDoesNotMove)
{
    slider.setBounds(20, 20, 14, 10);
    DesktopWindow window(host);
    slider.setValue(0.3f);
    EXPECT_EQ(slider.getHandleY(), 0);
    window.PressMouse({ 27.0f, 25.0f });
    window.DragMouse({ 27.0f, 5.0f });
    window.DragMouse({ 27.0f, 60.0f });
    window.ReleaseMouse({ 27.0f, 60.0f });
    EXPECT_FLOAT_EQ(slider.getValue(), 0.3f);
    EXPECT_TRUE(std::isfinite(slider.getPosition()));
    const std::vector<std::string> expected = { "started", "changed 0.300", "changed 0.300", "ended" };
    EXPECT_EQ(host.meterEvents, expected);
}

TEST_F(MeterSliderTest, ListenersAreCalledLastAddedFirstAndOnce)
{
    struct Probe : ZtMeterSlider::Listener
    {
        Probe(std::vector<std::string>& l, const char* n) : log(l), name(n) {}
        void meterSliderValueChanged(ZtMeterSlider*) override { log.push_back(std::string(name) + " changed"); }
        void meterSliderDragStarted(ZtMeterSlider*) override { log.push_back(std::string(name) + " started"); }
        void meterSliderDragEnded(ZtMeterSlider*) override { log.push_back(std::string(name) + " ended"); }
        std::vector<std::string>& log;
        const char* name;
    };
    slider.removeListener(&host);
    std::vector<std::string> log;
    Probe first(log, "first");
    Probe second(log, "second");
    slider.addListener(&first);
    slider.addListener(&second);
    slider.addListener(&first);  // once only
    slider.addListener(nullptr);
    DesktopWindow window(host);
    slider.setValue(0.0f);
    window.PressMouse(Handle());
    window.ReleaseMouse(Handle());
    const std::vector<std::string> expected = { "second started", "first started", "second ended", "first ended" };
    EXPECT_EQ(log, expected);
    slider.removeListener(&first);
    slider.removeListener(&second);
}
