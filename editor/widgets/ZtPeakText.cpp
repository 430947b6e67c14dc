/*
 * Keeps the highest level seen since the last reset and shows it as text, while a separate
 * invisible control passes clicks on to the editor. Levels enter through showPeak, which drops
 * those that do not beat the stored peak; resetPeak puts peak, text and font back together.
 */
#include "ZtPeakText.h"

#include <cmath>
#include <cstdio>

#include "ZtEditor.h"

namespace
{
// Below this magnitude a level reads "0" (so -0.04 never shows as "-0.0").
constexpr float kZeroBelow = 0.05f;
// From this magnitude on the readout drops its decimal ("%.1f" would round to 10.0).
constexpr float kWholeFrom = 9.95f;
}  // namespace

// ---------------------------------------------------------------- ZtPeakText

ZtPeakText::ZtPeakText(BitmapFont* font, BitmapFont* over) : ZtStaticText(font), normalFont(font), overFont(over)
{
    setHorizontalJustification(kJustifyCentre);
    setVerticalJustification(kJustifyCentre);
    resetPeak();
}

void ZtPeakText::resetPeak()
{
    peak = kResetPeak;
    setText("-96");
    setFont(normalFont);
    repaint();
}

juce::String ZtPeakText::formatPeak(float x)
{
    const float magnitude = std::fabs(x);
    if (magnitude < kZeroBelow)
        return "0";
    char buffer[128];
    // 9.94 gives "9.9", 9.96 gives "10" and -12.3 gives "-12".
    std::snprintf(buffer, sizeof buffer, magnitude < kWholeFrom ? "%.1f" : "%.0f", static_cast<double>(x));
    return buffer;
}

void ZtPeakText::showPeak(float x)
{
    // The negated test also drops NaN, which x <= peak would let through to become a peak that no
    // later level could beat.
    if (!(x > peak))
        return;
    peak = x;
    if (x > 0.0f)
    {
        setFont(overFont);
        repaint();
    }
    setText(formatPeak(x));
}

void ZtPeakText::mouseDown(const juce::MouseEvent&) { resetPeak(); }

// ---------------------------------------------------------------- ZtPeakResetCtl

ZtPeakResetCtl::ZtPeakResetCtl(ZtEditor* o, int i) : owner(o), id(i) {}

void ZtPeakResetCtl::paint(juce::Graphics&) {}

void ZtPeakResetCtl::mouseDown(const juce::MouseEvent&)
{
    if (owner != nullptr)
        owner->resetPeaks(id);
}
