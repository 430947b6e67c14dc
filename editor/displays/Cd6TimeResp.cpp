#include "Cd6TimeResp.h"

#include <algorithm>
#include <cmath>

#include "EarlyReflections.h"  // kReflectionMaxTapsOut
#include "PlatCriticalSection.h"
#include "ZtCDC.h"
#include "ZtProcessor.h"

namespace
{
constexpr float kSilenceDisplayDb = -96.0f;
constexpr float kLateRiseSeconds = 0.02f;   // the late part builds up over 20 ms
constexpr float kLineThickness = 1.5f;      // pixels: outlines and bars
constexpr float kMinDryBarX = 0.75f;        // a dry delay of 0 still shows its bar inside the edge
constexpr juce::uint32 kGreen = 0xff95ff9c;
constexpr juce::uint32 kGreenFill = 0x4c95ff9c;  // the green at alpha 0.3
constexpr juce::uint32 kBlue = 0xff95cdff;
constexpr juce::uint32 kBlueFill = 0x4c95cdff;
constexpr juce::uint32 kDryWhite = 0xffffffff;
}  // namespace

float GainToDisplayDb(float amplitude)
{
    return amplitude > 0.0f ? (float) (20.0 * std::log10((double) amplitude)) : kSilenceDisplayDb;
}

Cd6TimeResp::Cd6TimeResp(ZtProcessor* p) : processor(p)
{
    levelAxis.setInverted(true);
    setTimeScale(false);
}

void Cd6TimeResp::setTimeScale(bool isLong)
{
    longTimeScale = isLong ? 1 : 0;
    timeAxis = RangeMap(0.0f, isLong ? kLongScaleSeconds : kShortScaleSeconds, false);
}

float Cd6TimeResp::timeX(float seconds) const { return (float) getWidth() * timeAxis.toNormalised(seconds); }

float Cd6TimeResp::levelY(float db) const { return (float) getHeight() * levelAxis.toNormalised(db); }

int Cd6TimeResp::readReflectionTaps(float* times, float* gains)
{
    // Host automation on the audio thread waits on this lock: only the two
    // records are read and the pattern's taps copied under it.
    PlatScopedLock hold(processor->getLock());
    auto* wrapper = dynamic_cast<ZtCDC*>(processor->getEffectWrapper());
    return wrapper != nullptr ? wrapper->GetReflectionTaps(times, gains) : 0;
}

void Cd6TimeResp::paint(juce::Graphics& g)
{
    if (processor == nullptr)
        return;
    const float h = (float) getHeight();

    const bool envelopeShown = processor->getParamPlainValue(kCdEnvEnable) != 0.0f;
    const float wetDelay = processor->getParamPlainValue(kCdWetDelay) / 1000.0f;  // ms to s
    const float lateDecay = processor->getParamPlainValue(kCdLateDecay);           // s
    const float lateMix = processor->getParamPlainValue(kCdLateMix);
    const float wetMix = processor->getParamPlainValue(kCdWetMix);

    // The picture reads both mixes as linear amplitudes (the reverb mixes with
    // equal power): the bars and the triangle show the share, not the exact level.
    const float wet = GainToDisplayDb(wetMix);
    const float dry = GainToDisplayDb(1.0f - wetMix);
    const float early = wet + GainToDisplayDb(1.0f - lateMix);
    const float late = wet + GainToDisplayDb(lateMix);

    const float d = timeX(wetDelay);
    const float r = timeX(kLateRiseSeconds);
    const float k = timeX(lateDecay);
    const float y = levelY(late);

    // From the whole axis (30 dB) below the late level up to it, and back down at
    // the wet delay plus the decay time.
    juce::Path shape;
    shape.startNewSubPath(d, h + y);
    shape.lineTo(d + r, y);
    shape.lineTo(d + k, h + y);
    shape.lineTo(d, h + y);
    g.setColour(juce::Colour(kGreenFill));
    g.fillPath(shape);

    if (envelopeShown)
    {
        const float a = timeX(processor->getParamPlainValue(kCdEnvAttack) / 1000.0f);
        const float b = a + timeX(processor->getParamPlainValue(kCdEnvHold) / 1000.0f);
        const float c = b + timeX(processor->getParamPlainValue(kCdEnvRelease) / 1000.0f);
        shape.startNewSubPath(0.0f, h);
        shape.lineTo(a, 0.0f);
        shape.lineTo(b, 0.0f);
        shape.lineTo(c, h);
        g.setColour(juce::Colour(kBlueFill));
        g.fillPath(shape);
        g.setColour(juce::Colour(kBlue));
        g.drawLine(0.0f, h, a, 0.0f, kLineThickness);
        g.drawLine(a, 0.0f, b, 0.0f, kLineThickness);
        g.drawLine(b, 0.0f, c, h, kLineThickness);
    }
    else
    {
        g.setColour(juce::Colour(kGreen));
        g.drawLine(d, h + y, d + r, y, kLineThickness);
        g.drawLine(d + r, y, d + k, h + y, kLineThickness);
    }

    float times[kReflectionMaxTapsOut];
    float gains[kReflectionMaxTapsOut];
    const int taps = readReflectionTaps(times, gains);
    g.setColour(juce::Colour(kGreen));
    for (int i = 0; i < taps; ++i)
    {
        const float x = d + timeX(times[i]);
        const float ty = levelY(GainToDisplayDb(gains[i]) + early);
        if (h > ty)
            g.drawLine(x, h, x, ty, kLineThickness);
    }

    const float x = std::max(kMinDryBarX, timeX(processor->getParamPlainValue(kCdDryDelay) / 1000.0f));
    const float ty = levelY(dry);
    g.setColour(juce::Colour(kDryWhite));
    if (h > ty)
        g.drawLine(x, h, x, ty, kLineThickness);
}
