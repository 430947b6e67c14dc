// The About window's logo: a decaying train of reflections over the product name.
#include "ArtGen.h"
#include "ArtStyle.h"

namespace artgen
{
juce::Image drawLogo()
{
    auto image = blankImage(kLogoWidth, kLogoHeight);
    juce::Graphics g(image);
    const auto& font = PixelFont::regular();

    // The emblem: a direct sound and its reflections, each weaker than the last,
    // standing on a faint floor line with their mirror images below it.
    const float floorY = 50.0f;
    const int bars = 19;
    const float firstX = 52.0f;
    const float pitch = 8.0f;
    for (int i = 0; i < bars; ++i)
    {
        const float t = (float) i / (float) (bars - 1);
        // A gentle wobble keeps the train from looking like a ruler.
        const float wobble = 1.0f + 0.18f * std::sin((float) i * 2.3f);
        const float height = i == 0 ? 40.0f : juce::jmax(2.0f, 32.0f * std::exp(-3.2f * t) * wobble);
        const auto colour = i == 0 ? juce::Colour(0xfff4f8fa) : palette::blue.interpolatedWith(palette::green, t);
        const juce::Rectangle<float> bar(firstX + pitch * (float) i, floorY - height, 4.0f, height);
        g.setColour(colour.withAlpha(0.25f));
        g.fillRect(bar.expanded(1.0f, 1.0f).withBottom(floorY));
        g.setGradientFill(juce::ColourGradient(colour, 0.0f, bar.getY(), colour.withMultipliedBrightness(0.7f), 0.0f,
                                               floorY, false));
        g.fillRect(bar);
        g.setGradientFill(juce::ColourGradient(colour.withAlpha(0.28f), 0.0f, floorY + 2.0f, colour.withAlpha(0.0f),
                                               0.0f, floorY + 2.0f + height * 0.45f, false));
        g.fillRect(bar.withY(floorY + 2.0f).withHeight(height * 0.45f));
    }
    g.setGradientFill(juce::ColourGradient(palette::blue.withAlpha(0.0f), 30.0f, floorY, palette::blue.withAlpha(0.5f),
                                           127.0f, floorY, true));
    g.fillRect(30.0f, floorY, 194.0f, 1.0f);

    // The name, four pixels to the font pixel, and the maker's line below it.
    const float scale = 4.0f;
    const juce::String name = "CALDRINE";
    const int nameWidth = (int) scale * font.textWidth(name);
    const int sixWidth = (int) scale * font.textWidth("6");
    const int gap = 10;
    const int x = (kLogoWidth - nameWidth - gap - sixWidth) / 2;
    const float y = 64.0f;
    auto namePath = font.textPath(name, (float) x, y, 1, scale);
    auto sixPath = font.textPath("6", (float) (x + nameWidth + gap), y, 1, scale);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.fillPath(namePath, juce::AffineTransform::translation(1.0f, 2.0f));
    g.fillPath(sixPath, juce::AffineTransform::translation(1.0f, 2.0f));
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffffffff), 0.0f, y, juce::Colour(0xffa7b6be), 0.0f, y + 28.0f,
                                           false));
    g.fillPath(namePath);
    g.setGradientFill(juce::ColourGradient(palette::blue.brighter(0.35f), 0.0f, y, palette::blueDeep.brighter(0.3f), 0.0f,
                                           y + 28.0f, false));
    g.fillPath(sixPath);

    const auto& tiny = PixelFont::tiny();
    const juce::String line = "ZENTRAVO  STEREO REVERB";
    g.setColour(palette::legendDim.brighter(0.3f));
    tiny.drawTextCentred(g, line, kLogoWidth / 2, 101, 2);
    return image;
}
} // namespace artgen
