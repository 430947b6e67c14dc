// Meter holders on an injected clock, the bars' lit heights and peak line as
// drawn from the test-mode images, the peak readouts and the reset area.
#include <gtest/gtest.h>

#include "WidgetRig.h"
#include "ZtMeterBar.h"
#include "ZtMeterVal.h"
#include "ZtPeakText.h"

namespace
{
// A clock the test sets by hand, in seconds.
struct ManualClock
{
    double now = 100.0;
    ZtMeterClock Clock()
    {
        return [this] { return now; };
    }
};

constexpr float kSilence = -144.0f;  // what the effect reports for no signal

// Lit rows of a vertical bar image, counted from its bottom, that show lit.
int LitRowsFromBottom(const juce::Image& shot, int lit)
{
    int rows = 0;
    for (int y = shot.getHeight() - 1; y >= 0 && IndexAt(shot, 5, y) == lit; --y)
        ++rows;
    return rows;
}
}  // namespace

TEST(MeterHolderTest, PlainHolderTakesValidReadingsAndReportsChanges)
{
    ZtMeterVal holder(-96.0f);
    EXPECT_FLOAT_EQ(holder.getValue(), -96.0f);
    EXPECT_FALSE(holder.takeChanged());
    holder.setValue(-10.0f, false);  // invalid: ignored
    EXPECT_FLOAT_EQ(holder.getValue(), -96.0f);
    EXPECT_FALSE(holder.takeChanged());
    holder.setValue(-10.0f, true);
    EXPECT_TRUE(holder.takeChanged());
    EXPECT_FALSE(holder.takeChanged());  // read and cleared
    holder.setValue(-10.0f, true);       // same value: no change
    EXPECT_FALSE(holder.takeChanged());
    holder.reset();
    EXPECT_FLOAT_EQ(holder.getValue(), -96.0f);
    EXPECT_TRUE(holder.takeChanged());
}

TEST(MeterHolderTest, ValidHolderDropsToItsFloor200msAfterTheLastReading)
{
    ManualClock clock;
    ZtValidMeterVal holder(-96.0f, false, clock.Clock());
    holder.setValue(-20.0f, true);
    ASSERT_TRUE(holder.takeChanged());
    struct Step
    {
        double at;  // seconds after the reading
        float reads;
    };
    for (const Step& step :
         { Step { 0.1, -20.0f }, Step { 0.1999, -20.0f }, Step { 0.2001, -96.0f }, Step { 5.0, -96.0f } })
    {
        clock.now = 100.0 + step.at;
        holder.setValue(kSilence, false);  // the timer's invalid readings
        EXPECT_FLOAT_EQ(holder.getValue(), step.reads) << step.at;
    }
    EXPECT_TRUE(holder.takeChanged());
    EXPECT_FALSE(holder.isValid());

    // A fresh reading restarts the period; reset drops at once.
    holder.setValue(-30.0f, true);
    clock.now += 0.15;
    holder.setValue(-31.0f, true);
    clock.now += 0.15;
    EXPECT_FLOAT_EQ(holder.getValue(), -31.0f);
    holder.reset();
    EXPECT_FLOAT_EQ(holder.getValue(), -96.0f);

    // Without a performance counter time stays 0 and readings never expire.
    ZtValidMeterVal frozen(-96.0f, false, [] { return 0.0; });
    frozen.setValue(-5.0f, true);
    EXPECT_FLOAT_EQ(frozen.getValue(), -5.0f);
}

TEST(MeterHolderTest, PeakHolderHoldsHalfASecondThenFalls24dBPerSecond)
{
    ManualClock clock;
    ZtPeakIndMeterVal peak(-96.0f, false, 24.0f, clock.Clock());
    peak.setValue(kSilence, true);  // below the floor: not a peak
    EXPECT_EQ(peak.getState(), ZtPeakIndMeterVal::kIdle);
    EXPECT_FLOAT_EQ(peak.getValue(), -96.0f);

    peak.setValue(-6.0f, true);
    EXPECT_EQ(peak.getState(), ZtPeakIndMeterVal::kHolding);
    clock.now += 0.5;  // not more than the hold yet
    peak.setValue(-30.0f, true);
    EXPECT_FLOAT_EQ(peak.getValue(), -6.0f);
    clock.now += 0.1;  // the fall starts at the first read after the hold
    EXPECT_FLOAT_EQ(peak.getValue(), -6.0f);
    EXPECT_EQ(peak.getState(), ZtPeakIndMeterVal::kFalling);
    clock.now += 0.5;
    EXPECT_NEAR(peak.getValue(), -18.0f, 1e-4f);
    clock.now += 3.25;  // 3.75 s from the start of the fall: the floor
    EXPECT_NEAR(peak.getValue(), -96.0f, 1e-4f);
    clock.now += 1.0;
    EXPECT_FLOAT_EQ(peak.getValue(), -96.0f);
    EXPECT_EQ(peak.getState(), ZtPeakIndMeterVal::kIdle);

    // A reading that reaches the falling value starts a new hold there.
    peak.setValue(-10.0f, true);
    clock.now += 0.6;
    peak.getValue();
    clock.now += 0.25;
    EXPECT_NEAR(peak.getValue(), -16.0f, 1e-4f);  // fallen to -16
    peak.setValue(-16.0f, true);
    EXPECT_EQ(peak.getState(), ZtPeakIndMeterVal::kHolding);
    clock.now += 0.4;
    EXPECT_NEAR(peak.getValue(), -16.0f, 1e-4f);
    peak.reset();
    EXPECT_FLOAT_EQ(peak.getValue(), -96.0f);
    EXPECT_EQ(peak.getState(), ZtPeakIndMeterVal::kIdle);

    // Lower is peak (the envelope level): a lower reading is the new peak.
    ZtPeakIndMeterVal low(0.0f, true, 24.0f, clock.Clock());
    low.setValue(-12.0f, true);
    EXPECT_FLOAT_EQ(low.getValue(), -12.0f);
    low.setValue(-3.0f, true);
    EXPECT_FLOAT_EQ(low.getValue(), -12.0f);
}

namespace
{
class MeterBarTest : public ::testing::Test
{
protected:
    WidgetRig rig;
};
}  // namespace

TEST_F(MeterBarTest, LitHeightFollowsTheScale)
{
    struct Row
    {
        const char* shows;
        const MeterBarConfig* config;
        int height;
        float level;
        int lit;        // rows from the bottom
        int litColour;  // what the test-mode image draws
    };
    const Row rows[] = {
        { "-12 dB lies at 3/7: round(72.43)", &kOutputMeterBarConfig, 169, -12.0f, 72, kOutputMeterLit },
        { "-9 dB at 84.5 rounds away from zero", &kOutputMeterBarConfig, 169, -9.0f, 85, kOutputMeterLit },
        { "+6 dB clamps to the top", &kOutputMeterBarConfig, 169, 6.0f, 169, kOutputMeterLit },
        { "silence lights nothing", &kOutputMeterBarConfig, 169, kSilence, 0, kOutputMeterLit },
        { "envelope input -30 dB: 3.5/6 of 73", &kEnvInputMeterBarConfig, 73, -30.0f, 43, kEnvInputMeterLit },
        { "envelope level -40 dB: below -36", &kEnvLevelMeterBarConfig, 73, -40.0f, 0, kEnvLevelMeterLit },
        { "envelope level -18 dB: half", &kEnvLevelMeterBarConfig, 73, -18.0f, 37, kEnvLevelMeterLit },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.shows);
        ZtMeterVal value(-96.0f);
        value.setValue(row.level, true);
        ZtMeterBar bar(*row.config, &value, nullptr);
        bar.setBounds(0, 0, 11, row.height);
        EXPECT_EQ(bar.getLitRange(), juce::Range<int>(0, row.lit));
        const juce::Image shot = RenderComponent(bar);
        EXPECT_EQ(LitRowsFromBottom(shot, row.litColour), row.lit);
        if (row.lit < row.height)
        {
            EXPECT_EQ(IndexAt(shot, 5, row.height - 1 - row.lit), -1);  // the unlit part is not drawn
        }
    }
}

TEST_F(MeterBarTest, RowsAreCopiedFromTheImagesBottomAndThePeakLineIsOnePixel)
{
    MeterBarConfig rowsConfig = kOutputMeterBarConfig;
    rowsConfig.image = kRowMeterFile;
    ZtMeterVal value(-96.0f);
    ZtMeterVal peak(-96.0f);
    value.setValue(-12.0f, true);
    peak.setValue(0.0f, true);  // 6/7 of 169 = 144.86: the line is row 143 from the bottom
    ZtMeterBar bar(rowsConfig, &value, &peak);
    bar.setBounds(0, 0, 11, 169);
    EXPECT_EQ(bar.getPeakRange(), juce::Range<int>(143, 144));
    const juce::Image shot = RenderComponent(bar);
    for (int r = 0; r < 72; ++r)
        ASSERT_EQ(IndexAt(shot, 5, 168 - r), kMeterRowBase + r) << "row " << r;
    EXPECT_EQ(IndexAt(shot, 0, 168 - 71), kMeterRowBase + 71);
    EXPECT_EQ(IndexAt(shot, 10, 168 - 71), kMeterRowBase + 71);
    EXPECT_EQ(IndexAt(shot, 5, 168 - 72), -1);
    EXPECT_EQ(IndexAt(shot, 5, 168 - 142), -1);
    EXPECT_EQ(IndexAt(shot, 5, 168 - 143), kMeterRowBase + 143);
    EXPECT_EQ(IndexAt(shot, 5, 168 - 144), -1);
    SavePng(shot, "widgets-meter-rows");

    // The output bar in its own image: the same line, in its lit colour.
    ZtMeterBar output(kOutputMeterBarConfig, &value, &peak);
    output.setBounds(0, 0, 11, 169);
    const juce::Image outShot = RenderComponent(output);
    EXPECT_EQ(IndexAt(outShot, 5, 25), kOutputMeterLit);
    EXPECT_EQ(IndexAt(outShot, 5, 24), -1);
    EXPECT_EQ(IndexAt(outShot, 5, 26), -1);

    // A peak at the bottom of the scale puts its line just below the bar.
    peak.reset();
    value.setValue(kSilence, true);
    EXPECT_EQ(bar.getPeakRange(), juce::Range<int>(-1, 0));
    const juce::Image empty = RenderComponent(bar);
    for (int y = 0; y < 169; ++y)
        ASSERT_EQ(IndexAt(empty, 5, y), -1) << y;

    // Bars without the flag or without a peak holder draw no line.
    ZtMeterBar noHolder(kOutputMeterBarConfig, &value, nullptr);
    ZtMeterBar noFlag(kEnvInputMeterBarConfig, &value, &peak);
    EXPECT_TRUE(noHolder.getPeakRange().isEmpty());
    EXPECT_TRUE(noFlag.getPeakRange().isEmpty());
}

TEST_F(MeterBarTest, HorizontalAndFarEndBarsLightTheirPart)
{
    MeterBarConfig across = kEnvLevelMeterBarConfig;
    across.horizontal = true;
    across.litFromFarEnd = true;
    ZtMeterVal value(0.0f);
    value.setValue(-18.0f, true);  // half way
    ZtMeterBar bar(across, &value, nullptr);
    bar.setBounds(0, 0, 73, 11);
    EXPECT_EQ(bar.getLitRange(), juce::Range<int>(37, 73));
    // The image is 11 wide: only its columns from 37 on would be copied, and
    // there are none, so nothing is drawn and nothing is read outside it.
    const juce::Image shot = RenderComponent(bar);
    EXPECT_EQ(IndexAt(shot, 50, 5), -1);
}

TEST_F(MeterBarTest, AMissingImageLeavesTheBarBlank)
{
    MeterBarConfig missing = kOutputMeterBarConfig;
    missing.image = "no-such-meter.png";
    ZtMeterVal value(-96.0f);
    value.setValue(0.0f, true);
    ZtMeterBar bar(missing, &value, &value);
    bar.setBounds(0, 0, 11, 169);
    const juce::Image shot = RenderComponent(bar);
    EXPECT_EQ(IndexAt(shot, 5, 168), -1);
}

TEST_F(MeterBarTest, PeakReadoutShowsTheHighestLevelSinceItsReset)
{
    struct Row
    {
        const char* shows;
        float level;
        const char* text;
        bool over;
    };
    const Row rows[] = {
        { "one decimal", -3.26f, "-3.3", false },
        { "no decimal from 10 dB of magnitude", -12.4f, "-12", false },
        { "just above 0 dB reads 0 in the over font", 0.04f, "0", true },
        { "just below 0 dB reads 0 in the normal font", -0.04f, "0", false },
        { "9.96 rounds to 10", 9.96f, "10", true },
        { "silence keeps -96", kSilence, "-96", false },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.shows);
        ZtPeakText readout(&rig.blue, &rig.red);
        readout.setBounds(0, 0, 24, 15);
        readout.showPeak(row.level);
        EXPECT_EQ(readout.getText(), row.text);
        EXPECT_EQ(readout.getFont(), row.over ? &rig.red : &rig.blue);
        readout.showPeak(row.level - 1.0f);  // lower: nothing changes
        EXPECT_EQ(readout.getText(), row.text);
    }

    // Drawn centred both ways; the over font is the red one.
    ZtPeakText readout(&rig.blue, &rig.red);
    readout.setBounds(0, 0, 24, 15);
    readout.showPeak(1.5f);  // "1.5": 6 + 3 + 6 = 15 pixels, from x 4, y 0
    const juce::Image shot = RenderComponent(readout);
    EXPECT_EQ(IndexAt(shot, 4, 0), kRedGlyphBase + ('1' - 32));
    EXPECT_EQ(IndexAt(shot, 10, 5), kRedGlyphBase + ('.' - 32));
    EXPECT_EQ(IndexAt(shot, 3, 5), -1);
    readout.resetPeak();
    EXPECT_EQ(readout.getText(), "-96");
    EXPECT_EQ(readout.getFont(), &rig.blue);
    EXPECT_FLOAT_EQ(readout.getPeak(), -96.0f);
}

TEST_F(MeterBarTest, ClicksResetTheReadoutAndAskTheEditorToReset)
{
    WidgetHost host(*rig.processor);
    ZtPeakText readout(&rig.blue, &rig.red);
    ZtPeakResetCtl resetArea(&host, 0);
    readout.setBounds(20, 20, 24, 15);
    resetArea.setBounds(100, 20, 65, 15);
    host.addAndMakeVisible(readout);
    host.addAndMakeVisible(resetArea);
    DesktopWindow window(host);

    readout.showPeak(2.0f);
    window.Click({ 30.0f, 27.0f });
    EXPECT_EQ(readout.getText(), "-96");
    EXPECT_EQ(readout.getFont(), &rig.blue);

    window.Click({ 130.0f, 27.0f });
    EXPECT_EQ(host.resetIds, std::vector<int> { 0 });
    // The area draws nothing: the white of the host shows through.
    const juce::Image shot = window.Snapshot();
    EXPECT_EQ(shot.getPixelAt(130, 27), juce::Colours::white);
}
