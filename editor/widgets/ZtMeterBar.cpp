#include "ZtMeterBar.h"

#include <cmath>

#include "GuiImageFiles.h"
#include "ImageStrip.h"
#include "ProductInfo.h"
#include "ZtMeterVal.h"

namespace
{
// Scale marks of the output bars: -96 dB at the bottom, 0 dB one seventh below the
// top, +3 dB at the top.
constexpr BreakpointPair kOutputScale[] = {
    { 0.0f, -96.0f },       { 1.0f / 7.0f, -48.0f }, { 2.0f / 7.0f, -24.0f }, { 3.0f / 7.0f, -12.0f },
    { 4.0f / 7.0f, -6.0f }, { 5.0f / 7.0f, -3.0f },  { 6.0f / 7.0f, 0.0f },   { 1.0f, 3.0f },
};
// The envelope input bar: 12 dB a sixth, -72 to 0 dB.
constexpr BreakpointPair kEnvInputScale[] = {
    { 0.0f, -72.0f },        { 1.0f / 6.0f, -60.0f }, { 2.0f / 6.0f, -48.0f }, { 3.0f / 6.0f, -36.0f },
    { 4.0f / 6.0f, -24.0f }, { 5.0f / 6.0f, -12.0f }, { 1.0f, 0.0f },
};
// The envelope level bar: 6 dB a sixth, -36 to 0 dB.
constexpr BreakpointPair kEnvLevelScale[] = {
    { 0.0f, -36.0f },        { 1.0f / 6.0f, -30.0f }, { 2.0f / 6.0f, -24.0f }, { 3.0f / 6.0f, -18.0f },
    { 4.0f / 6.0f, -12.0f }, { 5.0f / 6.0f, -6.0f },  { 1.0f, 0.0f },
};

template <size_t N>
constexpr BreakpointTable tableOf(const BreakpointPair (&pairs)[N])
{
    return { pairs, static_cast<int32_t>(N) };
}
}  // namespace

const MeterBarConfig kOutputMeterBarConfig = { GuiImageFiles::kOutputMeter, false, false, true, tableOf(kOutputScale) };
const MeterBarConfig kEnvInputMeterBarConfig = { GuiImageFiles::kDynMeterGreen, false, false, false,
                                                 tableOf(kEnvInputScale) };
const MeterBarConfig kEnvLevelMeterBarConfig = { GuiImageFiles::kDynMeterBlue, false, false, false,
                                                 tableOf(kEnvLevelScale) };

ZtMeterBar::ZtMeterBar(const MeterBarConfig& c, ZtMeterVal* value, ZtMeterVal* peak)
    : image(ImageStrip::LoadImageFile(getGuiImageFile(c.image))), valueHolder(value), peakHolder(peak), config(c)
{
}

juce::Range<int> ZtMeterBar::getLitRange()
{
    if (valueHolder == nullptr)
        return {};
    const float p =
        BreakpointTable::ReverseLookup(config.scale, valueHolder->getValue()) * static_cast<float>(length());
    const int edge = static_cast<int>(std::lround(p));  // halves away from zero
    return config.litFromFarEnd ? juce::Range<int>(edge, length()) : juce::Range<int>(0, edge);
}

juce::Range<int> ZtMeterBar::getPeakRange()
{
    if (!config.peakLine || peakHolder == nullptr)
        return {};
    const float p = BreakpointTable::ReverseLookup(config.scale, peakHolder->getValue()) * static_cast<float>(length());
    const int q = static_cast<int>(p);  // toward zero
    return config.litFromFarEnd ? juce::Range<int>(q, q + 1) : juce::Range<int>(q - 1, q);
}

void ZtMeterBar::drawPart(juce::Graphics& g, juce::Range<int> part) const
{
    // Only what lies on both the bar and the image: a peak at the bottom of the
    // scale puts its line just outside, and JUCE would scale an empty source.
    const int imageLength = config.horizontal ? image.getWidth() : image.getHeight();
    const juce::Range<int> drawn = part.getIntersectionWith({ 0, juce::jmin(length(), imageLength) });
    if (drawn.isEmpty())
        return;
    const int a = drawn.getStart();
    const int b = drawn.getEnd();
    if (config.horizontal)
        g.drawImage(image, a, 0, b - a, getHeight(), a, 0, b - a, image.getHeight());
    else
        g.drawImage(image, 0, getHeight() - b, getWidth(), b - a, 0, image.getHeight() - b, image.getWidth(), b - a);
}

void ZtMeterBar::paint(juce::Graphics& g)
{
    if (!image.isValid())
        return;
    drawPart(g, getLitRange());
    drawPart(g, getPeakRange());
}
