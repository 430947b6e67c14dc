// The editor base in a real window: mouse and key events arrive as a user's do,
// the keyboard focus goes to no control when the window is focused, the shared
// tooltip window shows tips at once, the interface scale resizes the real window,
// and what the preset manager applies reaches the host.
#include <gtest/gtest.h>

#include "EditorHarness.h"
#include "ZtEditor.h"
#include "ZtLog.h"
#include "ZtParameter.h"

namespace
{
// A control that wants the keyboard focus and records its keys.
class KeyProbe : public juce::Component
{
public:
    KeyProbe() { setWantsKeyboardFocus(true); }
    bool keyPressed(const juce::KeyPress& key) override
    {
        keys.add(key);
        return true;
    }
    void mouseDown(const juce::MouseEvent&) override { grabKeyboardFocus(); }
    void mouseDoubleClick(const juce::MouseEvent&) override { ++doubleClicks; }
    juce::Array<juce::KeyPress> keys;
    int doubleClicks = 0;
};

// A ZtEditor with a few stock JUCE controls, to see events reach them.
class ProbeEditor : public ZtEditor
{
public:
    explicit ProbeEditor(ZtProcessor& p) : ZtEditor(p)
    {
        button.setTooltip("probe tip");
        button.onClick = [this] { ++clicks; };
        slider.setSliderStyle(juce::Slider::LinearHorizontal);
        slider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
        slider.setRange(0.0, 100.0);
        slider.setVelocityBasedMode(false);
        addAndMakeVisible(button);
        addAndMakeVisible(slider);
        addAndMakeVisible(keys);
        setDefaultSize();
    }
    void resized() override
    {
        button.setBounds(20, 20, 100, 30);
        slider.setBounds(20, 80, 210, 24);
        keys.setBounds(20, 130, 60, 30);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff323e44)); }
    bool keyPressed(const juce::KeyPress& key) override
    {
        editorKeys.add(key);
        return true;
    }

    juce::TextButton button{"probe"};
    juce::Slider slider;
    KeyProbe keys;
    int clicks = 0;
    juce::Array<juce::KeyPress> editorKeys;
};

class EditorWindowTest : public ::testing::Test
{
protected:
    EditorWindowTest() : processor(MakePreparedProcessor()), editor(*processor) {}
    ~EditorWindowTest() override { juce::Desktop::getInstance().setGlobalScaleFactor(1.0f); }

    std::unique_ptr<Cd6Processor> processor;
    ProbeEditor editor;
};
}  // namespace

TEST_F(EditorWindowTest, OpensInARealWindowOfTheDefaultSize)
{
    DesktopWindow window(editor);
    ASSERT_TRUE(window.IsShown());
    EXPECT_EQ(editor.getWidth(), 670);
    EXPECT_EQ(editor.getHeight(), 512);
    EXPECT_EQ(window.Peer().getBounds().getWidth(), 670);
    EXPECT_EQ(window.Peer().getBounds().getHeight(), 512);
    const juce::Image shot = window.Snapshot();
    EXPECT_EQ(shot.getWidth(), 670);
    EXPECT_EQ(shot.getPixelAt(600, 400), juce::Colour(0xff323e44));
    SavePng(shot, "editor-window-probe");
}

TEST_F(EditorWindowTest, MouseEventsReachControlsThroughThePeer)
{
    DesktopWindow window(editor);
    window.Click({70.0f, 35.0f});
    EXPECT_EQ(editor.clicks, 1);
    window.Click({300.0f, 300.0f});  // the background: no control
    EXPECT_EQ(editor.clicks, 1);

    // Press at the left end, drag to the middle, release: the value follows.
    window.PressMouse({20.0f + 6.0f, 92.0f});
    window.DragMouse({60.0f, 92.0f});
    window.DragMouse({125.0f, 92.0f});
    EXPECT_TRUE(editor.slider.isMouseButtonDown());
    window.ReleaseMouse({125.0f, 92.0f});
    EXPECT_FALSE(editor.slider.isMouseButtonDown());
    EXPECT_NEAR(editor.slider.getValue(), 50.0, 3.0);

    const double before = editor.slider.getValue();
    window.Wheel({125.0f, 92.0f}, 0.5f);
    EXPECT_GT(editor.slider.getValue(), before);

    // Two clicks one after another stay two clicks; a double click is one.
    window.Click({50.0f, 145.0f});
    window.Click({50.0f, 145.0f});
    EXPECT_EQ(editor.keys.doubleClicks, 0);
    window.DoubleClick({50.0f, 145.0f});
    EXPECT_EQ(editor.keys.doubleClicks, 1);
}

TEST_F(EditorWindowTest, FocusingTheWindowFocusesNoControl)
{
    DesktopWindow window(editor);
    window.Focus();
    editor.grabKeyboardFocus();
    PumpMessages(20);
    EXPECT_FALSE(editor.keys.hasKeyboardFocus(false));
    EXPECT_FALSE(editor.button.hasKeyboardFocus(false));

    // A key with no focused control reaches the editor.
    EXPECT_TRUE(window.PressKey(juce::KeyPress('a')));
    ASSERT_EQ(editor.editorKeys.size(), 1);
    EXPECT_TRUE(editor.keys.keys.isEmpty());

    // Clicking the control focuses it; then its keys go to it, modifiers included.
    window.Click({50.0f, 145.0f});
    ASSERT_TRUE(PumpUntil([this] { return editor.keys.hasKeyboardFocus(false); }, 2000));
    EXPECT_TRUE(window.TypeText("12"));
    EXPECT_TRUE(window.PressKey(juce::KeyPress(juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0)));
    ASSERT_EQ(editor.keys.keys.size(), 3);
    EXPECT_EQ(editor.keys.keys[0].getTextCharacter(), '1');
    EXPECT_EQ(editor.keys.keys[2].getKeyCode(), juce::KeyPress::upKey);
    EXPECT_TRUE(editor.keys.keys[2].getModifiers().isShiftDown());
    EXPECT_EQ(editor.editorKeys.size(), 1);
}

TEST_F(EditorWindowTest, TheSharedTooltipWindowShowsTheTip)
{
    DesktopWindow window(editor);
    juce::TooltipWindow* tips = ZtEditor::getSharedTooltipWindow();
    ASSERT_NE(tips, nullptr);
    window.MoveMouse({60.0f, 30.0f});
    window.MoveMouse({62.0f, 31.0f});
    // JUCE checks the mouse on a timer; with no delay the tip is up at its next checks.
    ASSERT_TRUE(PumpUntil([tips] { return tips->isVisible(); }, 3000));
    EXPECT_EQ(tips->getTipFor(editor.button), "probe tip");
    SavePng(RenderComponent(*tips), "editor-window-tooltip");
    window.LeaveWindow();
}

TEST_F(EditorWindowTest, InterfaceScaleResizesTheRealWindow)
{
    DesktopWindow window(editor);
    editor.setInterfaceScale(150);
    PumpMessages(50);
    // The component keeps its size; the window on the screen is one and a half times as big.
    EXPECT_EQ(editor.getWidth(), 670);
    EXPECT_EQ(editor.getHeight(), 512);
    EXPECT_EQ(window.Peer().getBounds().getWidth(), 1005);
    EXPECT_EQ(window.Peer().getBounds().getHeight(), 768);

    // A click lands on the same control at any scale.
    window.Click({70.0f, 35.0f});
    EXPECT_EQ(editor.clicks, 1);
    editor.setInterfaceScale(100);
    EXPECT_FLOAT_EQ(juce::Desktop::getInstance().getGlobalScaleFactor(), 1.0f);
}

TEST_F(EditorWindowTest, PresetValuesReachTheHostAndTheBypassSwitch)
{
    DesktopWindow window(editor);
    HostRecorder host(*processor);
    ZtParameter* mix = processor->getParameter(23);
    editor.applyPresetValue(23, 0.25f);
    editor.applyPresetValue(0, 0.0f);  // "Enable" off: the host's bypass goes on
    editor.applyPresetValue(processor->getNumParams(), 1.0f);
    const std::vector<std::string> expected = {
        "change 23 " + juce::String(mix->getValue()).toStdString(),
        "change 0 0",
        "bypass 1",
    };
    EXPECT_EQ(host.Describe(), expected);
    EXPECT_EQ(host.Count(HostRecorder::Kind::gestureBegin), 0);
}


TEST_F(EditorWindowTest, AHugeStoredScaleKeepsTheWindowWithinTheLargestOfferedScale)
{
    // Applied as stored, the X server's allocation failure would end the process.
    DesktopWindow window(editor);
    const int savedLevel = LogLevel;
    processor->setInterfaceScaleSetting(10000);
    editor.applyPreferences();
    LogLevel = savedLevel;
    PumpMessages(50);
    EXPECT_EQ(window.Peer().getBounds().getWidth(), 1340);
    EXPECT_EQ(window.Peer().getBounds().getHeight(), 1024);
    processor->getPrefsFile()->clear();
}

TEST_F(EditorWindowTest, AGestureReachesTheHostAroundItsChanges)
{
    DesktopWindow window(editor);
    HostRecorder host(*processor);
    processor->addGestureParam(23);
    processor->beginParamGestures();
    processor->setParamValueNotifyingHost(23, 0.5f);
    processor->endParamGestures();
    const std::vector<std::string> expected = {"begin 23", "change 23 0.5", "end 23"};
    EXPECT_EQ(host.Describe(), expected);
    EXPECT_EQ(host.Count(HostRecorder::Kind::change, 23), 1);
}
