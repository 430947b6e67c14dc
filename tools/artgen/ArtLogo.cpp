// The About window's logo: a decaying train of reflections over the product name.
#include "ArtGen.h"
#include "ArtStyle.h"

#include <cmath>

namespace artgen
{
juce::Image drawLogo()
{
    auto image = blankImage(kLogoWidth, kLogoHeight);
    juce::Graphics g(image);

    // The name, four pixels to the font pixel; the emblem spans the same width.
    const float scale = 4.0f;
    const int gap = 10;
    const int x = (kLogoWidth - productNameWidth(scale, gap)) / 2;
    const int right = x + productNameWidth(scale, gap);
    const float y = 64.0f;

    // The emblem: a direct sound and its reflections, each weaker than the last,
    // standing on a faint floor line with their mirror images below it.
    const float floorY = 50.0f;
    const int bars = 19;
    const float barWidth = 4.0f;
    const float firstX = (float) x;
    const float pitch = ((float) right - barWidth - firstX) / (float) (bars - 1);
    for (int i = 0; i < bars; ++i)
    {
        const float t = (float) i / (float) (bars - 1);
        // A gentle wobble keeps the train from looking like a ruler.
        const float wobble = 1.0f + 0.18f * std::sin((float) i * 2.3f);
        const float height = i == 0 ? 40.0f : juce::jmax(2.0f, std::round(32.0f * std::exp(-3.2f * t) * wobble));
        const auto colour = i == 0 ? juce::Colour(0xfff4f8fa) : palette::blue.interpolatedWith(palette::green, t);
        const juce::Rectangle<float> bar(std::round(firstX + pitch * (float) i), floorY - height, barWidth, height);
        g.setColour(colour.withAlpha(0.25f));
        g.fillRect(bar.expanded(1.0f, 1.0f).withBottom(floorY));
        g.setGradientFill(juce::ColourGradient(colour, 0.0f, bar.getY(), colour.withMultipliedBrightness(0.7f), 0.0f,
                                               floorY, false));
        g.fillRect(bar);
        g.setGradientFill(juce::ColourGradient(colour.withAlpha(0.28f), 0.0f, floorY + 2.0f, colour.withAlpha(0.0f),
                                               0.0f, floorY + 2.0f + height * 0.45f, false));
        g.fillRect(bar.withY(floorY + 2.0f).withHeight(height * 0.45f));
    }
    const float middle = (float) (x + right) * 0.5f;
    g.setGradientFill(juce::ColourGradient(palette::blue.withAlpha(0.5f), middle, floorY, palette::blue.withAlpha(0.0f),
                                           (float) right + 12.0f, floorY, true));
    g.fillRect((float) x - 12.0f, floorY, (float) (right - x) + 24.0f, 1.0f);

    // The name and the maker's line below it.
    drawProductName(g, (float) x, y, scale, gap, { 1.0f, 2.0f });

    const auto& tiny = PixelFont::tiny();
    const juce::String line = "ZENTRAVO  STEREO REVERB";
    g.setColour(palette::legendDim.brighter(0.3f));
    tiny.drawTextCentred(g, line, kLogoWidth / 2, 101, 2);
    return image;
}
} // namespace artgen
