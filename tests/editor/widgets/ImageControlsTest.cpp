// The image controls: the knob frame for a position, knob drags and returns to
// the default as the host hears them, the button frame maps drawn per state, the
// strip component and the background's click.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "WidgetRig.h"
#include "ZtBackgroundImageComponent.h"
#include "ZtImageButton.h"
#include "ZtImageStripComponent.h"
#include "ZtLookAndFeel.h"
#include "ZtParameter.h"
#include "ZtProcessor.h"
#include "ZtSlider.h"

namespace
{
// Draws the image controls into images or a real window and reads single pixels back. IndexAt
// gives a base plus the frame number, or -1 where the control painted nothing, so one pixel tells
// which frame was drawn. The knob tests also follow the value both ways between knob and
// parameter, and a HostRecorder created after the setup checks the gestures around the changes.
// The button tests first check the table from state to frame, then the same frames under a moving
// and pressing mouse.
constexpr int kOutputGain = 25;

class ImageControlsTest : public ::testing::Test
{
protected:
    // A knob set up as the product editor sets its knobs.
    std::unique_ptr<ZtImageKnob> MakeKnob(WidgetHost& host, int index)
    {
        auto knob = std::make_unique<ZtImageKnob>("", rig.processor.get(), index);
        // The range is that of a normalised parameter value, and the interval 0 leaves the knob
        // without steps.
        knob->setRange(0.0, 1.0, 0.0);
        knob->setKnobStrip(&rig.dial);
        knob->setLookAndFeel(&lookAndFeel);
        knob->addListener(&host);
        knob->setBounds(20, 20, 44, 36);
        // The host does not take ownership. The caller keeps the knob and must declare it after
        // the host, so that the knob goes first.
        host.addAndMakeVisible(*knob);
        return knob;
    }

    // Every change of index lies inside a begin/end pair, and pairs never nest.
    static void ExpectPairedGestures(const HostRecorder& host, int index)
    {
        // One flag is enough because pairs may not nest: begin, change, end passes, while begin,
        // begin fails at the second. Events of other parameters are skipped and may lie in
        // between.
        bool open = false;
        for (const HostRecorder::Event& e : host.Events())
        {
            if (e.index != index)
                continue;
            if (e.kind == HostRecorder::Kind::gestureBegin)
            {
                EXPECT_FALSE(open) << "a second begin without an end";
                open = true;
            }
            else if (e.kind == HostRecorder::Kind::gestureEnd)
            {
                EXPECT_TRUE(open) << "an end without a begin";
                open = false;
            }
            else if (e.kind == HostRecorder::Kind::change)
            {
                EXPECT_TRUE(open) << "a change outside a gesture";
            }
        }
        EXPECT_FALSE(open) << "a gesture left open";
    }

    WidgetRig rig;
    // Knobs keep only a pointer to this object. As a member of the fixture it outlives the knobs
    // that the test bodies create.
    ZtLookAndFeel lookAndFeel;
};
}  // namespace

TEST_F(ImageControlsTest, KnobShowsTheFrameOfItsPosition)
{
    struct Row
    {
        double position;
        int frame;  // trunc(position x 131), the last at 1
    };
    // 0.25 x 131 = 32.75 gives frame 32 and 0.999 x 131 = 130.87 gives 130. Position 1 would give
    // 131, one past the last frame, and is held at 130.
    const Row rows[] = { { 0.0, 0 }, { 0.25, 32 }, { 0.5, 65 }, { 0.999, 130 }, { 1.0, 130 } };
    WidgetHost host(*rig.processor);
    auto knob = MakeKnob(host, kOutputGain);
    for (const Row& row : rows)
    {
        // Without a notification the host is not called as listener, so this checks the drawing
        // alone.
        knob->setValue(row.position, juce::dontSendNotification);
        const juce::Image shot = RenderComponent(*knob);
        // Here and below, opposite corners of the 44 x 36 knob are read, which shows that the
        // frame reaches from one to the other.
        EXPECT_EQ(IndexAt(shot, 0, 0), kDialBase + row.frame) << row.position;
        EXPECT_EQ(IndexAt(shot, 43, 35), kDialBase + row.frame) << row.position;
    }
    // A position that is not a number or lies outside 0 to 1 must still give an index within the
    // strip, here 0 to 130.
    EXPECT_EQ(ZtLookAndFeel::frameForPosition(std::numeric_limits<float>::quiet_NaN(), 131), 0);
    EXPECT_EQ(ZtLookAndFeel::frameForPosition(-0.5f, 131), 0);
    EXPECT_EQ(ZtLookAndFeel::frameForPosition(2.0f, 131), 130);

    // Disabled (here through its parent) or without a strip, the knob draws nothing.
    host.setEnabled(false);
    // JUCE counts a component as enabled only if its parents are too, so switching off the host is
    // enough.
    EXPECT_EQ(IndexAt(RenderComponent(*knob), 22, 18), -1);
    host.setEnabled(true);
    knob->setKnobStrip(nullptr);
    EXPECT_EQ(IndexAt(RenderComponent(*knob), 22, 18), -1);
    knob->setLookAndFeel(nullptr);
}

TEST_F(ImageControlsTest, KnobWithoutTravelDrawsItsFirstFrame)
{
    // A range of no extent makes JUCE report the position 0 / 0.
    WidgetHost host(*rig.processor);
    auto knob = MakeKnob(host, -1);
    knob->setRange(0.5, 0.5, 0.0);
    knob->setSize(4, 3);  // smaller than a frame: scaled down
    const juce::Image shot = RenderComponent(*knob);
    // The position 0 / 0 is not a number, and frameForPosition turns that into frame 0. The pixel
    // read lies off the edges of the 4 x 3 picture.
    EXPECT_EQ(IndexAt(shot, 1, 1), kDialBase + 0);
    knob->setLookAndFeel(nullptr);
}

TEST_F(ImageControlsTest, KnobBindsToItsParameter)
{
    ZtParameter* gain = rig.processor->getParameter(kOutputGain);
    // Set before the knob is bound, so the 0.3 read below shows that setParameterIndex fetches the
    // current value itself.
    gain->setValue(0.3f);
    struct Counting : juce::Slider::Listener
    {
        void sliderValueChanged(juce::Slider*) override { ++calls; }
        int calls = 0;
    } listener;
    ZtImageKnob knob("", rig.processor.get(), -1);
    knob.setRange(0.0, 1.0, 0.0);
    knob.addListener(&listener);
    EXPECT_TRUE(knob.getTextFromValue(0.5).isEmpty());
    EXPECT_FALSE(knob.isDoubleClickReturnEnabled());

    knob.setParameterIndex(kOutputGain);
    EXPECT_FLOAT_EQ(static_cast<float>(knob.getValue()), 0.3f);
    EXPECT_TRUE(knob.isDoubleClickReturnEnabled());
    EXPECT_FLOAT_EQ(static_cast<float>(knob.getDoubleClickReturnValue()), gain->getDefaultValue());
    EXPECT_EQ(knob.getTextFromValue(0.5), gain->getTextWithUnits(0.5f));
    gain->setValue(0.7f);
    knob.updateFromParameter();
    EXPECT_FLOAT_EQ(static_cast<float>(knob.getValue()), 0.7f);
    EXPECT_EQ(listener.calls, 0);  // taking the parameter's value calls no listener

    // An index outside the list binds nothing either.
    knob.setParameterIndex(99);
    // The knob was bound to the gain until now, so its double-click return and its text have to be
    // withdrawn, not merely left unset.
    EXPECT_FALSE(knob.isDoubleClickReturnEnabled());
    EXPECT_TRUE(knob.getTextFromValue(0.5).isEmpty());
    EXPECT_EQ(knob.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ(knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    knob.removeListener(&listener);
}

TEST_F(ImageControlsTest, KnobDragIsOneGestureAsTheHostHearsIt)
{
    WidgetHost host(*rig.processor);
    auto knob = MakeKnob(host, kOutputGain);
    DesktopWindow window(host);
    HostRecorder recorder(*rig.processor);
    const float before = rig.processor->getParameter(kOutputGain)->getValue();

    // The press is at the knob's centre, 20 + 22 and 20 + 18. Window y grows downward, so the two
    // moves drag upward by 8 and then 20 pixels in all.
    window.PressMouse({ 42.0f, 38.0f });
    window.DragMouse({ 42.0f, 30.0f });
    window.DragMouse({ 42.0f, 18.0f });
    window.ReleaseMouse({ 42.0f, 18.0f });

    EXPECT_EQ(recorder.Count(HostRecorder::Kind::gestureBegin, kOutputGain), 1);
    EXPECT_EQ(recorder.Count(HostRecorder::Kind::gestureEnd, kOutputGain), 1);
    // Two drag moves have to give at least two changes; more are allowed.
    EXPECT_GE(recorder.Count(HostRecorder::Kind::change, kOutputGain), 2);
    const std::vector<HostRecorder::Event> events = recorder.Events();
    ASSERT_FALSE(events.empty());
    // With exactly one begin and one end counted above, their places at the front and back put the
    // whole drag inside a single gesture.
    EXPECT_EQ(events.front().kind, HostRecorder::Kind::gestureBegin);
    EXPECT_EQ(events.back().kind, HostRecorder::Kind::gestureEnd);
    ExpectPairedGestures(recorder, kOutputGain);
    const float after = rig.processor->getParameter(kOutputGain)->getValue();
    EXPECT_GT(after, before);  // dragged up
    EXPECT_FLOAT_EQ(after, static_cast<float>(knob->getValue()));
    knob->setLookAndFeel(nullptr);
}

TEST_F(ImageControlsTest, DoubleClickAndAltClickReturnToTheDefaultInsideAGesture)
{
    ZtParameter* gain = rig.processor->getParameter(kOutputGain);
    WidgetHost host(*rig.processor);
    auto knob = MakeKnob(host, kOutputGain);
    DesktopWindow window(host);
    const float preset = gain->getDefaultValue();

    struct Way
    {
        const char* shows;
        std::function<void(DesktopWindow&)> click;
    };
    const Way ways[] = {
        { "double click",
          [](DesktopWindow& w) {
              w.DoubleClick({ 42.0f, 38.0f });
          } },
        { "Alt-click",
          [](DesktopWindow& w) {
              w.Click({ 42.0f, 38.0f }, juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);
          } },
    };
    for (const Way& way : ways)
    {
        SCOPED_TRACE(way.shows);
        // Both parameter and knob have to leave the default before each way. After the first way
        // the knob rests on the default, and a JUCE slider set to the value it already has sends
        // no change.
        rig.processor->setParamValueNotifyingHost(kOutputGain, 0.9f);
        knob->updateFromParameter();
        // Created after the 0.9 is written, because that write lies outside any gesture and would
        // fail the pairing check.
        HostRecorder recorder(*rig.processor);
        way.click(window);
        EXPECT_FLOAT_EQ(gain->getValue(), preset);
        EXPECT_FLOAT_EQ(static_cast<float>(knob->getValue()), preset);
        // A double click contains two presses, which may open more than one gesture, so only a
        // lower limit is set here and the pairing is checked next.
        EXPECT_GE(recorder.Count(HostRecorder::Kind::gestureBegin, kOutputGain), 1);
        ExpectPairedGestures(recorder, kOutputGain);
    }
    knob->setLookAndFeel(nullptr);
}

TEST_F(ImageControlsTest, ButtonFrameMapsFollowTheStripsFrameCount)
{
    struct Row
    {
        int frames;
        bool reversed;
        int map[8];  // off: normal, over, down, disabled | on: the same
    };
    // Four frames hold normal and down for off, then for on, so over and disabled fall back to
    // normal. A reversed strip mirrors the index as frames - 1 - frame: on and down is 3 in the
    // plain strip of 4 and 0 in the reversed one.
    const Row rows[] = {
        { 2, false, { 0, 0, 1, 0, 1, 1, 1, 1 } }, { 2, true, { 1, 1, 0, 1, 0, 0, 0, 0 } },
        { 4, false, { 0, 0, 1, 0, 2, 2, 3, 2 } }, { 4, true, { 3, 3, 2, 3, 1, 1, 0, 1 } },
        { 8, false, { 0, 1, 2, 3, 4, 5, 6, 7 } }, { 8, true, { 7, 6, 5, 4, 3, 2, 1, 0 } },
        { 3, false, { 0, 0, 0, 0, 0, 0, 0, 0 } },  // left as constructed
        { 3, true, { 2, 2, 2, 2, 2, 2, 2, 2 } },
    };
    // Indexed by the number of frames, with null where the rig's strips are not used. A new row
    // with another count needs its strip entered here.
    const ImageStrip* strips[] = { nullptr, nullptr, &rig.strip2, &rig.strip3, &rig.strip4,
                                   nullptr, nullptr, nullptr,     &rig.strip8 };
    for (const Row& row : rows)
    {
        // Each row needs a new button, since the rows with 3 frames check the map a button has
        // before any fitting strip is set.
        ZtImageButton button("");
        button.setImageStrip(strips[row.frames], row.reversed);
        for (int state = 0; state < 8; ++state)
            EXPECT_EQ(button.getMappedFrame(state), row.map[state])
                << row.frames << " frames, reversed " << row.reversed << ", state " << state;
    }
}

TEST_F(ImageControlsTest, ButtonDrawsTheFrameOfItsStateInAWindow)
{
    WidgetHost host(*rig.processor);
    ZtImageButton button("");
    button.setImageStrip(&rig.strip4, false);
    button.setBounds(20, 20, 58, 32);
    host.addAndMakeVisible(button);
    DesktopWindow window(host);
    // The lambda below captures this by reference, so it has to change together with the strip, as
    // it does further down for the 2-frame strip.
    int base = kEnableBase;
    // The point is the centre of the button, 20 + 29 and 20 + 16.
    const auto frameShown = [&] { return IndexAt(window.Snapshot(), 49, 36) - base; };

    struct Row
    {
        const char* shows;
        bool toggle;
        int frame;
    };
    // Away, over, held down, disabled; off then on.
    for (const Row& row : { Row { "off", false, 0 }, Row { "on", true, 2 } })
    {
        SCOPED_TRACE(row.shows);
        button.setToggleState(row.toggle, juce::dontSendNotification);
        // The pointer starts well outside the button, so the first reading is not the over state.
        window.MoveMouse({ 200.0f, 150.0f });
        EXPECT_EQ(frameShown(), row.frame);
        window.MoveMouse({ 49.0f, 36.0f });
        EXPECT_EQ(frameShown(), row.frame);  // over looks like normal with 4 frames
        window.PressMouse({ 49.0f, 36.0f });
        // Down is the second frame of each pair: 1 when off, 3 when on.
        EXPECT_EQ(frameShown(), row.frame + 1);
        // Together with the release outside, this keeps the toggle state set for the row, on which
        // the disabled reading below depends.
        button.setClickingTogglesState(false);
        window.ReleaseMouse({ 200.0f, 150.0f });  // released outside: no click
        button.setEnabled(false);
        EXPECT_EQ(frameShown(), row.frame);
        button.setEnabled(true);
    }
    SavePng(window.Snapshot(), "widgets-button-window");

    // Reversed 2-frame strip: off shows 1 unless held down; on always shows 0.
    button.setImageStrip(&rig.strip2, true);
    base = kSelectBase;
    button.setToggleState(false, juce::dontSendNotification);
    window.MoveMouse({ 200.0f, 150.0f });
    EXPECT_EQ(frameShown(), 1);
    window.PressMouse({ 49.0f, 36.0f });
    EXPECT_EQ(frameShown(), 0);
    window.ReleaseMouse({ 200.0f, 150.0f });
    button.setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(frameShown(), 0);
}

TEST_F(ImageControlsTest, StripComponentShowsItsFrameScaledToItsBounds)
{
    ZtImageStripComponent label;
    label.setBounds(0, 0, 321, 6);
    EXPECT_EQ(IndexAt(RenderComponent(label), 100, 3), -1);  // no strip: nothing
    label.setStrip(&rig.strip2);
    // Frame 1 rather than 0, so that a component ignoring the index would be noticed.
    label.setFrameIndex(1);
    const juce::Image shot = RenderComponent(label);
    // Inside the scaled frame (its edges blend with what lies outside the source).
    EXPECT_EQ(IndexAt(shot, 20, 2), kSelectBase + 1);
    EXPECT_EQ(IndexAt(shot, 300, 3), kSelectBase + 1);
}

TEST_F(ImageControlsTest, BackgroundClickTellsTheOwnerAndTakesNoFocus)
{
    WidgetHost host(*rig.processor);
    ZtBackgroundImageComponent background(&host);
    juce::Image panel(juce::Image::ARGB, 100, 50, true);
    panel.clear(panel.getBounds(), IndexColour(5));
    background.setImage(panel);
    background.setBounds(0, 0, 300, 200);
    host.addAndMakeVisible(background);
    DesktopWindow window(host);

    window.Click({ 150.0f, 100.0f });
    // One click must give exactly one call to the owner.
    EXPECT_EQ(host.backgroundClicks, 1);
    // The argument true asks about child components as well.
    EXPECT_FALSE(background.hasKeyboardFocus(true));
    // JUCE's centred placement fits the picture keeping its aspect: 300 x 150 from y 25.
    const juce::Image shot = window.Snapshot();
    // The scale is the smaller of 300 / 100 = 3 and 200 / 50 = 4, so the picture covers y 25 to
    // 175. The four readings lie 5 pixels to either side of its top and bottom edges.
    EXPECT_EQ(IndexAt(shot, 150, 30), kStripBase + 5);
    EXPECT_EQ(IndexAt(shot, 150, 20), -1);
    EXPECT_EQ(IndexAt(shot, 150, 170), kStripBase + 5);
    EXPECT_EQ(IndexAt(shot, 150, 180), -1);
}
