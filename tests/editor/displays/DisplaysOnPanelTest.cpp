// All five displays at their places on the real panel, in one real window, as the
// product editor will lay them out: the picture to look at.
#include <gtest/gtest.h>

#include "Cd6TimeResp.h"
#include "CdEqEarlyResp.h"
#include "CdEqLateResp.h"
#include "DisplayTestUtil.h"
#include "EdrComp.h"
#include "EditorHarness.h"
#include "RvbCtlComp.h"
#include "ZtCDC.h"

TEST(DisplaysOnPanel, EveryDisplayAtItsPlaceOnThePanel)
{
    ScopedGuiImageFolder art(BuiltGuiImages());
    auto processor = MakePreparedProcessor();
    // A setting that uses every part of every display.
    for (const auto& [index, value] : std::vector<std::pair<int, float>>{
             {kCdReflType, 1.0f}, {kCdWetDelay, 12.0f}, {kCdEnvEnable, 1.0f}, {kCdEnvAttack, 8.0f},
             {kCdEnvHold, 60.0f}, {kCdEnvRelease, 120.0f}, {kCdEDampHiGain, -9.0f}, {kCdLDampHiScale, 0.5f},
             {kCdLateDecay, 4.0f}})
        processor->setParamPlainValue(index, value);

    CdEqEarlyResp early(processor.get());
    CdEqLateResp late(processor.get());
    Cd6TimeResp time(processor.get());
    EdrComp decay(processor.get());
    RvbCtlComp pad(processor.get());
    const juce::Rectangle<int> editor(0, 0, 670, 512);
    juce::Component panelOnly;
    DisplayBackdrop panel(panelOnly, editor);
    const std::pair<juce::Component*, juce::Rectangle<int>> places[] = {
        {&early, {28, 139, 116, 84}}, {&late, {28, 228, 116, 84}}, {&time, {121, 61, 310, 64}},
        {&decay, {152, 150, 278, 153}}, {&pad, {33, 55, 76, 76}},
    };
    for (const auto& [display, place] : places)
    {
        panel.addAndMakeVisible(display);
        display->setBounds(place);
    }
    DesktopWindow window(panel);
    const juce::Image shot = window.Snapshot();
    SavePng(shot, "displays-on-panel");
    ASSERT_EQ(shot.getBounds(), editor);
    // The decay display paints its own black box over the panel.
    EXPECT_EQ(shot.getPixelAt(152 + 270, 150 + 2), juce::Colour(0xff000000));
    for (const auto& [display, place] : places)
        panel.removeChildComponent(display);
}
