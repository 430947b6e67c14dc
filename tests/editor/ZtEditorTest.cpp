// The editor base: the tooltip window the editors of a process share, the
// preferences it applies (with their ranges), the interface scale, and the
// parameter hooks the preset manager calls.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "LogCapture.h"
#include "ProcessorRig.h"
#include "ZtEditor.h"
#include "ZtPrefsFile.h"

namespace
{
// Records what applyPreferences passes on; the scale still goes to the base.
class RecordingEditor : public ZtEditor
{
public:
    using ZtEditor::ZtEditor;
    void setKnobDragMode(int mode) override { knobDragMode = mode; }
    // Kept as 0 or 1 rather than a bool, so that -100 can still mean the setter was not called.
    void setShowValuePopups(bool show) override { showValuePopups = show ? 1 : 0; }
    void setInterfaceScale(int percent) override
    {
        interfaceScale = percent;
        // The base call has to stay: the tests also check the desktop's scale factor, which the
        // base sets.
        ZtEditor::setInterfaceScale(percent);
    }
    void setMeterUpdateMsec(int msec) override { meterUpdateMsec = msec; }

    // No case expects -100, so a setter that applyPreferences skips shows up as a mismatch.
    int knobDragMode = -100;
    int showValuePopups = -100;
    int interfaceScale = -100;
    int meterUpdateMsec = -100;
};

class ZtEditorTest : public ::testing::Test
{
protected:
    ZtEditorTest() : processor(MakeProcessor()) { Prepare(*processor, 48000.0); }
    // The desktop scale belongs to the whole process and would carry over into later tests, so it
    // goes back to 1. The stored preferences are emptied for the same reason.
    ~ZtEditorTest() override
    {
        juce::Desktop::getInstance().setGlobalScaleFactor(1.0f);
        prefs().clear();
    }
    juce::PropertiesFile& prefs() { return *processor->getPrefsFile(); }

    std::unique_ptr<Cd6Processor> processor;
};
}  // namespace

TEST_F(ZtEditorTest, EditorsShareOneTooltipWindowAndTheLastDeletesIt)
{
    // A second processor, to show that the tooltip window is shared across processors and not held
    // by each one.
    auto second = MakeProcessor();
    // The counts below are absolute, so no editor may be left over from an earlier test.
    ASSERT_EQ(ZtEditor::getLiveEditorCount(), 0);
    ASSERT_EQ(ZtEditor::getSharedTooltipWindow(), nullptr);

    auto a = std::make_unique<ZtEditor>(*processor);
    juce::TooltipWindow* shared = ZtEditor::getSharedTooltipWindow();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->getParentComponent(), nullptr);  // a window of its own, not inside an editor
    // A SafePointer turns null when its component is deleted. It lets the test see the deletion
    // itself, without touching the raw pointer once that may dangle.
    juce::Component::SafePointer<juce::TooltipWindow> watch(shared);

    auto b = std::make_unique<ZtEditor>(*second);
    EXPECT_EQ(ZtEditor::getSharedTooltipWindow(), shared);
    EXPECT_EQ(ZtEditor::getLiveEditorCount(), 2);

    a.reset();  // closing one keeps it
    EXPECT_EQ(ZtEditor::getSharedTooltipWindow(), shared);
    EXPECT_NE(watch.getComponent(), nullptr);

    b.reset();  // closing the last deletes it
    EXPECT_EQ(ZtEditor::getLiveEditorCount(), 0);
    EXPECT_EQ(ZtEditor::getSharedTooltipWindow(), nullptr);
    // The getter returning null would only show that the pointer was cleared; this shows the
    // window is really gone.
    EXPECT_EQ(watch.getComponent(), nullptr);

    // The next editor starts a new one.
    auto c = std::make_unique<ZtEditor>(*processor);
    EXPECT_NE(ZtEditor::getSharedTooltipWindow(), nullptr);
}

TEST_F(ZtEditorTest, ConstructionAndDestructionAreLogged)
{
    LogCapture log(3);
    // The editor is created and destroyed within one statement, which fixes the order of the two
    // log lines: constructor first, destructor second.
    std::make_unique<ZtEditor>(*processor).reset();
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_NE(log.Lines()[0].find("ZtEditor constructor"), std::string::npos);
    EXPECT_NE(log.Lines()[1].find("~ZtEditor"), std::string::npos);

    // One level lower, the same two events must leave no line.
    LogCapture quiet(2);
    std::make_unique<ZtEditor>(*processor).reset();
    EXPECT_TRUE(quiet.Lines().empty());
}

TEST_F(ZtEditorTest, ApplyPreferencesClampsEachSetting)
{
    struct Case
    {
        const char* what;
        // Only the keys listed here are stored; a setting left out is expected at its default.
        std::vector<std::pair<const char*, juce::var>> stored;
        int knobDragMode, showValuePopups, interfaceScale, meterUpdateMsec, logLevel;
    };
    // Drag mode is held to 0..3, the meter period to 20..500 and the log level to 0..5, so 7, 10
    // and 9 become 3, 20 and 5. The scale differs: 0 or less gives 100, not the nearest limit, and
    // anything above 200 gives 200. Text that is not a number reads as 0, which is a valid drag
    // mode but raises the period to 20.
    const Case cases[] = {
        { "nothing stored: the defaults", {}, 2, 1, 100, 50, 0 },
        { "in range",
          { { ZtPrefs::kKnobDragMode, 1 },
            { ZtPrefs::kShowValuePopups, false },
            { ZtPrefs::kInterfaceScale, 150 },
            { ZtPrefs::kMeterUpdateMsec, 120 },
            { ZtPrefs::kLogLevel, 4 } },
          1,
          0,
          150,
          120,
          4 },
        { "scale 0, drag mode 7, period 10, log level 9",
          { { ZtPrefs::kKnobDragMode, 7 },
            { ZtPrefs::kInterfaceScale, 0 },
            { ZtPrefs::kMeterUpdateMsec, 10 },
            { ZtPrefs::kLogLevel, 9 } },
          3,
          1,
          100,
          20,
          5 },
        { "below every range",
          { { ZtPrefs::kKnobDragMode, -4 },
            { ZtPrefs::kInterfaceScale, -50 },
            { ZtPrefs::kMeterUpdateMsec, -1 },
            { ZtPrefs::kLogLevel, -2 } },
          0,
          1,
          100,
          20,
          0 },
        { "above the meter period", { { ZtPrefs::kMeterUpdateMsec, 5000 } }, 2, 1, 100, 500, 0 },
        { "a scale between the offered ones", { { ZtPrefs::kInterfaceScale, 110 } }, 2, 1, 110, 50, 0 },
        // 10000 % would ask the X server for a window of 67000 x 51200 pixels.
        { "a scale above the largest offered", { { ZtPrefs::kInterfaceScale, 10000 } }, 2, 1, 200, 50, 0 },
        { "not a number",
          { { ZtPrefs::kKnobDragMode, "fast" }, { ZtPrefs::kMeterUpdateMsec, "x" } },
          0,
          1,
          100,
          20,
          0 },
    };
    // applyPreferences writes the global LogLevel in every case, so the level is saved here and
    // put back after the loop.
    const int savedLevel = LogLevel;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Removes the previous case's keys, which would otherwise stand in for this case's
        // defaults.
        prefs().clear();
        for (const auto& [key, value] : c.stored)
            prefs().setValue(key, value);
        // A new editor for each case, so its fields start at -100 again and hold nothing from the
        // case before.
        RecordingEditor editor(*processor);
        editor.setDefaultSize();
        editor.applyPreferences();
        EXPECT_EQ(editor.knobDragMode, c.knobDragMode);
        EXPECT_EQ(editor.showValuePopups, c.showValuePopups);
        EXPECT_EQ(editor.interfaceScale, c.interfaceScale);
        EXPECT_EQ(editor.meterUpdateMsec, c.meterUpdateMsec);
        EXPECT_EQ(static_cast<int>(LogLevel), c.logLevel);
        // The factor is the clamped percentage over 100: a stored 10000 is cut to 200 and must
        // give 2.0.
        EXPECT_FLOAT_EQ(juce::Desktop::getInstance().getGlobalScaleFactor(), c.interfaceScale / 100.0f);
    }
    LogLevel = savedLevel;
}

TEST_F(ZtEditorTest, InterfaceScaleSetsTheGlobalScaleAndKeepsTheSize)
{
    ZtEditor editor(*processor);
    editor.setTopLeftPosition(30, 40);
    editor.setDefaultSize();
    EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(30, 40, 670, 512));

    // Each percentage is absolute and does not build on the last: 200 after 125 gives 2.0, not
    // 2.5. Ending on 100 also covers the way back down.
    for (int percent : { 125, 200, 100 })
    {
        editor.setInterfaceScale(percent);
        EXPECT_FLOAT_EQ(juce::Desktop::getInstance().getGlobalScaleFactor(), percent / 100.0f);
        // Logical size and position stay; JUCE scales the pixels.
        EXPECT_EQ(editor.getBounds(), juce::Rectangle<int>(30, 40, 670, 512));
    }
}

TEST_F(ZtEditorTest, ApplyPresetValueTellsTheHost)
{
    ZtEditor editor(*processor);
    ZtParameter* mix = processor->getParameter(23);
    ASSERT_NE(mix, nullptr);
    RecordingListener listener;
    mix->addListener(&listener);

    editor.applyPresetValue(23, 0.25f);
    EXPECT_FLOAT_EQ(mix->getPlainValue(), 0.25f);
    ASSERT_EQ(listener.values.size(), 1u);
    // Compared with getValue and not with 0.25, because JUCE hands listeners the normalised value,
    // which need not equal the plain one.
    EXPECT_FLOAT_EQ(listener.values[0], mix->getValue());

    // Outside the list: nothing, for any index.
    const int count = processor->getNumParams();
    // Just below the list, the first two indices past its end, and one far beyond it.
    for (int index : { -1, count, count + 1, 1 << 30 })
    {
        editor.applyPresetValue(index, 1.0f);
        EXPECT_EQ(editor.getParameter(index), nullptr) << index;
    }
    // Still the single value from the valid call, so none of the four bad indices changed this
    // parameter.
    EXPECT_EQ(listener.values.size(), 1u);
    EXPECT_EQ(editor.getParameter(0), processor->getParameters()[0]);
    EXPECT_EQ(editor.getParameter(count - 1), processor->getParameters()[count - 1]);
    // The parameter belongs to the processor and outlives this local listener, so it must be
    // detached before the test returns.
    mix->removeListener(&listener);
}

TEST_F(ZtEditorTest, KeyboardFocusGoesToNoControlByDefault)
{
    ZtEditor editor(*processor);
    juce::Component child;
    child.setWantsKeyboardFocus(true);
    editor.addAndMakeVisible(child);
    // JUCE takes the focus traverser from the nearest focus container, so the editor must be one
    // for its own traverser to count.
    EXPECT_TRUE(editor.isKeyboardFocusContainer());
    const auto traverser = editor.createKeyboardFocusTraverser();
    ASSERT_NE(dynamic_cast<ZtKeyboardFocusTraverser*>(traverser.get()), nullptr);
    // With no default component, giving the editor the focus does not pass it on to a child.
    EXPECT_EQ(traverser->getDefaultComponent(&editor), nullptr);
    // The child is still listed, so it can take the focus in other ways, such as the Tab key.
    const auto all = traverser->getAllComponents(&editor);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0], &child);
}
