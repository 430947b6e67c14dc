// The XY pad in a real window: the handle on the parameters, presses and drags
// through the window's peer (the sizes' hand-over, only moved axes written, the
// gestures the host hears), the timer following automation; goldens.
#include <gtest/gtest.h>

#include "ArtFiles.h"
#include "DisplayTestUtil.h"
#include "EditorHarness.h"
#include "RvbCtlComp.h"
#include "ZtParameter.h"
#include "reverb/ZtCDC.h"

namespace
{
constexpr int kSide = 76;  // the pad's place in the editor is 76 x 76
constexpr float kTravel = (float) (kSide - 2 * RvbCtlComp::kMargin);

// The pixel of a pad position, the inverse of the pad's mouse mapping.
juce::Point<float> PixelOf(float x, float y)
{
    return { RvbCtlComp::kMargin + x * kTravel, RvbCtlComp::kMargin + y * kTravel };
}

struct Pad : ShownDisplay<RvbCtlComp>
{
    explicit Pad(Cd6Processor& p) : ShownDisplay<RvbCtlComp>(p, kSide, kSide), pad(display) {}
    RvbCtlComp& pad;
};

// Sets the three parameters as automation does (no notification) and lets the
// pad's timer catch up.
void Automate(Cd6Processor& p, RvbCtlComp& pad, float reflSize, float lateSize, float lateDecay)
{
    p.getParameter(kCdReflSize)->setValue(reflSize);
    p.getParameter(kCdLateSize)->setValue(lateSize);
    p.getParameter(kCdLateDecay)->setValue(lateDecay);
    const float x = juce::jlimit(0.0f, 1.0f, (p.getParamValue(kCdReflSize) + p.getParamValue(kCdLateSize)) / 2.0f);
    const float y = juce::jlimit(0.0f, 1.0f, 1.0f - p.getParamValue(kCdLateDecay));
    EXPECT_TRUE(PumpUntil([&] { return pad.getX01() == x && pad.getY01() == y; }, 1000));
}

// The parameters written, in order, from event `from` on.
std::vector<int> ChangedIndices(const HostRecorder& host, size_t from = 0)
{
    std::vector<int> out;
    const auto events = host.Events();
    for (size_t i = from; i < events.size(); ++i)
        if (events[i].kind == HostRecorder::Kind::change)
            out.push_back(events[i].index);
    return out;
}
}  // namespace

TEST(RvbCtlCompWindow, HorizontalMovesHandTheOverflowBetweenTheSizes)
{
    struct Case
    {
        const char* what;
        float reflSize, lateSize;  // normalised, at the press
        float toX;
        float wantRefl, wantLate;
    };
    const Case cases[] = {
        { "late size overflows: its surplus goes to the reflections", 0.2f, 0.8f, 0.9f, 0.8f, 1.0f },
        { "to the right edge both are full", 0.2f, 0.8f, 1.0f, 1.0f, 1.0f },
        { "to the left edge both are empty", 0.2f, 0.8f, 0.0f, 0.0f, 0.0f },
        { "both fit: the difference stays", 0.3f, 0.5f, 0.6f, 0.5f, 0.7f },
        { "reflections overflow below 0", 0.1f, 0.5f, 0.1f, 0.0f, 0.2f },
    };
    for (const Case& c : cases)
    {
        auto processor = MakePreparedProcessor();
        Pad shown(*processor);
        Automate(*processor, shown.pad, c.reflSize, c.lateSize, 0.5f);
        HostRecorder host(*processor);

        const float startX = shown.pad.getX01();
        const juce::Point<float> press = PixelOf(startX, 0.5f);
        shown.window->PressMouse(press);
        // The press lands on the handle (at most a rounding step away from it).
        const size_t afterPress = host.Events().size();
        shown.window->DragMouse(PixelOf(c.toX, 0.5f));
        shown.window->ReleaseMouse(PixelOf(c.toX, 0.5f));

        EXPECT_NEAR(processor->getParamValue(kCdReflSize), c.wantRefl, 1e-4f) << c.what;
        EXPECT_NEAR(processor->getParamValue(kCdLateSize), c.wantLate, 1e-4f) << c.what;
        EXPECT_NEAR(processor->getParamValue(kCdLateDecay), 0.5f, 1e-6f) << c.what;
        // One gesture over all three, begun at the press and ended at the release.
        const auto heard = host.Describe();
        ASSERT_GE(heard.size(), 6u) << c.what;
        EXPECT_EQ(std::vector<std::string>(heard.begin(), heard.begin() + 3),
                  (std::vector<std::string> { "begin 2", "begin 10", "begin 9" }))
            << c.what;
        EXPECT_EQ(std::vector<std::string>(heard.end() - 3, heard.end()),
                  (std::vector<std::string> { "end 2", "end 10", "end 9" }))
            << c.what;
        // The drag writes the sizes as a pair, the reflections first; the decay never.
        const std::vector<int> changed = ChangedIndices(host, afterPress);
        ASSERT_FALSE(changed.empty()) << c.what;
        for (size_t i = 0; i < changed.size(); ++i)
            EXPECT_EQ(changed[i], i % 2 == 0 ? kCdReflSize : kCdLateSize) << c.what;
    }
}

TEST(RvbCtlCompWindow, OnlyTheMovedAxisIsWritten)
{
    auto processor = MakePreparedProcessor();
    Pad shown(*processor);
    Automate(*processor, shown.pad, 0.5f, 0.5f, 0.5f);
    const juce::Point<float> centre = PixelOf(0.5f, 0.5f);
    shown.window->PressMouse(centre);

    HostRecorder host(*processor);
    shown.window->DragMouse(centre + juce::Point<float>(0, -20));  // up: longer decay
    EXPECT_EQ(ChangedIndices(host), std::vector<int> { kCdLateDecay });
    EXPECT_NEAR(processor->getParamValue(kCdLateDecay), 0.5f + 20.0f / kTravel, 1e-5f);

    // The pad's 20 ms timer gets to run between drag events, as on a slow
    // machine: reading the values back must not move the axis the mouse keeps.
    PumpMessages(60);
    host.Clear();
    shown.window->DragMouse(centre + juce::Point<float>(15, -20));  // right only
    EXPECT_EQ(ChangedIndices(host), (std::vector<int> { kCdReflSize, kCdLateSize }));

    host.Clear();
    shown.window->DragMouse(centre + juce::Point<float>(15, -20));  // not moved
    shown.window->ReleaseMouse(centre + juce::Point<float>(15, -20));
    EXPECT_EQ(ChangedIndices(host), std::vector<int> {});
}

TEST(RvbCtlCompWindow, PressesAtTheCornersAndBeyond)
{
    struct Case
    {
        const char* what;
        juce::Point<float> press;
        float x, y;   // pad position after the press
        float decay;  // normalised "Late Decay"
    };
    const Case cases[] = {
        { "(7, 7) is the top left: longest decay", { 7, 7 }, 0.0f, 0.0f, 1.0f },
        { "(69, 69) is the bottom right", { 69, 69 }, 1.0f, 1.0f, 0.0f },
        { "(0, 0) clamps to (7, 7)", { 0, 0 }, 0.0f, 0.0f, 1.0f },
    };
    for (const Case& c : cases)
    {
        auto processor = MakePreparedProcessor();
        Pad shown(*processor);
        Automate(*processor, shown.pad, 0.5f, 0.5f, 0.5f);
        shown.window->PressMouse(c.press);
        EXPECT_EQ(shown.pad.getX01(), c.x) << c.what;
        EXPECT_EQ(shown.pad.getY01(), c.y) << c.what;
        EXPECT_NEAR(processor->getParamValue(kCdLateDecay), c.decay, 1e-6f) << c.what;
        EXPECT_NEAR((processor->getParamValue(kCdReflSize) + processor->getParamValue(kCdLateSize)) / 2.0f, c.x, 1e-5f)
            << c.what;
        shown.window->ReleaseMouse(c.press);
    }
}

TEST(RvbCtlCompWindow, AutomationMovesTheHandleWithoutWriting)
{
    auto processor = MakePreparedProcessor();
    Pad shown(*processor);
    Automate(*processor, shown.pad, 0.5f, 0.5f, 1.0f);
    EXPECT_EQ(shown.pad.getY01(), 0.0f);
    HostRecorder host(*processor);
    processor->getParameter(kCdLateDecay)->setValue(0.25f);
    // Within a few timer periods (20 ms each).
    EXPECT_TRUE(PumpUntil([&] { return std::fabs(shown.pad.getY01() - 0.75f) < 1e-6f; }, 200));
    EXPECT_TRUE(host.Describe().empty());
}

TEST(RvbCtlCompWindow, TheHandleIsFrameZeroCentredOnThePosition)
{
    ScopedGuiImageFolder folder(BuiltTestModeGuiImages());
    struct Case
    {
        const char* name;
        float refl, late, decay;
        juce::Point<int> centre;
    };
    // Centre = travel x position truncated, plus the margin: 62 x 0.5 + 7 = 38.
    const Case cases[] = {
        { "xy-centre", 0.5f, 0.5f, 0.5f, { 38, 38 } },
        { "xy-small-long", 0.1f, 0.2f, 0.9f, { 16, 13 } },
    };
    for (const Case& c : cases)
    {
        auto processor = MakePreparedProcessor();
        Pad shown(*processor);
        Automate(*processor, shown.pad, c.refl, c.late, c.decay);
        EXPECT_EQ(shown.pad.getHandleCentre(), c.centre) << c.name;
        const juce::Image shot = shown.window->Snapshot();
        SavePng(shot, juce::String(c.name) + "-testmode");
        EXPECT_EQ(MatchingBounds(shot, IsTestModePixel(artgen::kHandleRed, 0)),
                  juce::Rectangle<int>(c.centre.x - 7, c.centre.y - 7, 14, 14))
            << c.name;
        EXPECT_EQ(CountMatching(shot, IsTestModePixel(artgen::kHandleRed, 1)), 0) << c.name;
        ExpectMatchesGolden(shot, c.name);
        SavePanelView<RvbCtlComp>(*processor, { 33, 55, kSide, kSide }, c.name);
    }
}
