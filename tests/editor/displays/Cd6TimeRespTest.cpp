// The time response in a real window: the dry bar, the reflection bars, the
// late triangle and the envelope, on both time axes; goldens.
#include <gtest/gtest.h>

#include <cmath>

#include "Cd6TimeResp.h"
#include "DisplayTestUtil.h"
#include "EarlyReflections.h"
#include "EditorHarness.h"
#include "ZtCDC.h"

namespace
{
constexpr int kWidth = 310;
constexpr int kHeight = 64;
const juce::Colour kWhite(0xffffffff);
const juce::Colour kGreen(0xff95ff9c);
// The envelope's outline (at least about three quarters covered), not its fill,
// the white dry bar or the green parts.
bool IsEnvelopeLine(juce::Colour c) { return c.getBlue() > 0xc0 && c.getRed() > 0x70 && c.getGreen() + 0x10 < c.getBlue(); }

using Params = std::vector<std::pair<int, float>>;

// Milliseconds at which the short axis puts a time on the centre of pixel column x.
float MsAtColumnCentre(int x) { return ((float) x + 0.5f) / (float) kWidth * 250.0f; }

juce::Image Show(Cd6Processor& p, const Params& values, bool longScale = false, const char* png = nullptr)
{
    for (const auto& [index, value] : values)
        p.setParamPlainValue(index, value);
    const juce::Image shot =
        ShownDisplay<Cd6TimeResp>(p, kWidth, kHeight, [longScale](Cd6TimeResp& d) { d.setTimeScale(longScale); }).shot;
    if (png != nullptr)
        SavePng(shot, png);
    return shot;
}
}  // namespace

TEST(Cd6TimeResp, GainToDisplayDbGivesMinus96ForSilence)
{
    EXPECT_FLOAT_EQ(GainToDisplayDb(1.0f), 0.0f);
    EXPECT_NEAR(GainToDisplayDb(0.5f), -6.0206f, 1e-4f);
    EXPECT_FLOAT_EQ(GainToDisplayDb(0.0f), -96.0f);
    EXPECT_FLOAT_EQ(GainToDisplayDb(-0.5f), -96.0f);
}

TEST(Cd6TimeRespWindow, TheDryBarStandsAtTheDryDelayUpToTheDryLevel)
{
    struct Case
    {
        const char* what;
        Params values;
        juce::Rectangle<int> bar;  // the fully white pixels; empty: no bar
    };
    // "Wet Mix" 0.5: the dry level is -6.02 dB, 12.8 pixels below the top edge.
    const Case cases[] = {
        {"dry delay 0 stays visible at x = 0.75", {{kCdDryDelay, 0.0f}, {kCdWetMix, 0.5f}}, {0, 13, 1, 51}},
        {"dry delay on column 124", {{kCdDryDelay, MsAtColumnCentre(124)}, {kCdWetMix, 0.5f}}, {124, 13, 1, 51}},
        // 1 - 0.25 is -2.5 dB: 5.3 pixels down.
        {"wet mix 0.25 raises it", {{kCdDryDelay, MsAtColumnCentre(200)}, {kCdWetMix, 0.25f}}, {200, 6, 1, 58}},
        {"wet mix 1 leaves no dry signal", {{kCdDryDelay, MsAtColumnCentre(124)}, {kCdWetMix, 1.0f}}, {}},
    };
    for (const Case& c : cases)
    {
        auto processor = MakePreparedProcessor();
        const juce::Image shot = Show(*processor, c.values);
        EXPECT_EQ(MatchingBounds(shot, IsColour(kWhite)), c.bar) << c.what;
    }
}

TEST(Cd6TimeRespWindow, AnechoicDrawsOneBarAtTheWetDelay)
{
    auto processor = MakePreparedProcessor();
    // Late mix 0: the early part has the whole wet level, the late triangle none.
    const juce::Image shot = Show(*processor,
                                  {{kCdReflType, 0.0f}, {kCdWetDelay, MsAtColumnCentre(80)}, {kCdWetMix, 1.0f},
                                   {kCdLateMix, 0.0f}, {kCdEnvEnable, 0.0f}},
                                  false, "time-anechoic");
    // Both taps at time 0 with gain 1: a bar up to 0 dB, the top edge.
    const juce::Rectangle<int> green = MatchingBounds(shot, IsColour(kGreen));
    EXPECT_EQ(green, juce::Rectangle<int>(80, 0, 1, 64));
    float times[kReflectionMaxTapsOut];
    float gains[kReflectionMaxTapsOut];
    Cd6TimeResp display(processor.get());
    ASSERT_EQ(display.readReflectionTaps(times, gains), 2);
    EXPECT_EQ(times[0], 0.0f);
    EXPECT_EQ(times[1], 0.0f);
}

TEST(Cd6TimeRespWindow, ReflectionBarsStandForThePositiveTapsOnly)
{
    struct Case
    {
        const char* what;
        float type;
        int taps;  // of both channels
    };
    const Case cases[] = {
        {"Ping-pong: six taps, all positive", 12.0f, 6},
        {"Hall2: a measured pattern with negative taps", 2.0f, 94},
    };
    for (const Case& c : cases)
    {
        auto processor = MakePreparedProcessor();
        // Only the bars: no dry signal, no late part, no envelope.
        const juce::Image shot = Show(*processor, {{kCdReflType, c.type}, {kCdWetDelay, 10.0f}, {kCdWetMix, 1.0f},
                                                   {kCdLateMix, 0.0f}, {kCdEnvEnable, 0.0f}});
        float times[kReflectionMaxTapsOut];
        float gains[kReflectionMaxTapsOut];
        Cd6TimeResp display(processor.get());
        const int n = display.readReflectionTaps(times, gains);
        ASSERT_EQ(n, c.taps) << c.what;

        // A bar 1.5 pixels wide covers at least one pixel of the bottom row by three quarters.
        auto barNear = [&](float x)
        {
            return CountMatching(shot, [](juce::Colour p) { return p.getGreen() >= 0xc0; },
                                 {(int) std::floor(x) - 1, kHeight - 1, 3, 1}) > 0;
        };
        auto column = [&](int i) { return (10.0f / 1000.0f + times[i]) / 0.25f * (float) kWidth; };
        auto onScreen = [&](int i) { return column(i) >= 1.0f && column(i) < (float) kWidth - 1.0f; };
        int positive = 0;
        for (int i = 0; i < n; ++i)
        {
            if (gains[i] > 0.0f)
            {
                ++positive;
                if (onScreen(i) && GainToDisplayDb(gains[i]) > -30.0f)
                {
                    EXPECT_TRUE(barNear(column(i))) << c.what << " tap " << i << " at " << column(i) << " gain " << gains[i];
                }
                continue;
            }
            bool alone = true;  // no drawn tap within three pixels
            for (int j = 0; j < n; ++j)
                if (gains[j] > 0.0f && std::fabs(column(j) - column(i)) < 3.0f)
                    alone = false;
            if (alone && onScreen(i))
            {
                EXPECT_FALSE(barNear(column(i))) << c.what << " tap " << i << " gain " << gains[i];
            }
        }
        if (c.type == 12.0f)
        {
            EXPECT_EQ(positive, 6);
        }
        else
        {
            EXPECT_LT(positive, n);
        }
    }
}

TEST(Cd6TimeRespWindow, WetMixZeroPushesTheWetPartBelowTheBottom)
{
    auto processor = MakePreparedProcessor();
    const juce::Image shot = Show(*processor, {{kCdWetMix, 0.0f}, {kCdEnvEnable, 0.0f}, {kCdReflType, 12.0f}});
    // Only the dry bar (at 0 dB: the full height, over columns 0 and 1) is left.
    EXPECT_EQ(CountMatching(shot, [](juce::Colour c) { return c != kGoldenBackdrop; }, {2, 0, kWidth - 2, kHeight}), 0);
    EXPECT_EQ(MatchingBounds(shot, IsColour(kWhite)), juce::Rectangle<int>(0, 0, 1, 64));
}

TEST(Cd6TimeRespWindow, TheEnvelopeIsDrawnOnlyWhileTheGateIsOn)
{
    const Params envelope = {{kCdEnvAttack, 20.0f}, {kCdEnvHold, 50.0f}, {kCdEnvRelease, 100.0f}};
    auto processor = MakePreparedProcessor();
    Params off = envelope;
    off.push_back({kCdEnvEnable, 0.0f});
    const juce::Image without = Show(*processor, off);
    EXPECT_EQ(CountMatching(without, IsEnvelopeLine), 0);

    Params on = envelope;
    on.push_back({kCdEnvEnable, 1.0f});
    const juce::Image with = Show(*processor, on);
    // The hold line along the top edge, from 20 ms to 70 ms.
    const juce::Rectangle<int> top = MatchingBounds(with, IsEnvelopeLine, {0, 0, kWidth, 1});
    EXPECT_NEAR(top.getX(), 20.0f / 250.0f * kWidth, 2.0f);
    // The release line starts there and widens the row by its thickness.
    EXPECT_NEAR(top.getRight(), 70.0f / 250.0f * kWidth, 3.0f);
    // The release reaches the bottom edge at 170 ms.
    const juce::Rectangle<int> bottom = MatchingBounds(with, IsEnvelopeLine, {0, 62, kWidth, 2});
    EXPECT_NEAR(bottom.getRight(), 170.0f / 250.0f * kWidth, 3.0f);
}

TEST(Cd6TimeRespWindow, GoldenImagesOnBothAxes)
{
    struct Setting
    {
        const char* name;
        bool longScale;
        Params values;
    };
    const Setting settings[] = {
        {"time-default", false, {}},
        {"time-envelope-hall1", false,
         {{kCdReflType, 1.0f}, {kCdWetDelay, 20.0f}, {kCdDryDelay, 5.0f}, {kCdEnvEnable, 1.0f},
          {kCdEnvAttack, 10.0f}, {kCdEnvHold, 60.0f}, {kCdEnvRelease, 120.0f}}},
        {"time-long-pingpong", true,
         {{kCdReflType, 12.0f}, {kCdWetDelay, 150.0f}, {kCdLateDecay, 2.0f}, {kCdLateMix, 0.7f},
          {kCdEnvEnable, 0.0f}}},
    };
    for (const Setting& s : settings)
    {
        auto processor = MakePreparedProcessor();
        ExpectMatchesGolden(Show(*processor, s.values, s.longScale), s.name);

        const bool longScale = s.longScale;
        SavePanelView<Cd6TimeResp>(*processor, {121, 61, kWidth, kHeight}, s.name,
                                   [longScale](Cd6TimeResp& d) { d.setTimeScale(longScale); });
    }
}
