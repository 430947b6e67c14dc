/*
 * Paints the shared look of the images with plain JUCE fills, back to front, so the order of the
 * calls inside each recipe decides what stays visible. Shadows and rims go down first, faces and
 * letters cover their middles, and thin highlights come last. Most edge colours are translucent
 * and blend with whatever is already there. The functions keep no state between calls but leave
 * the colour or fill of the Graphics changed, so a caller must set its own before drawing more.
 */
#include "ArtStyle.h"

namespace artgen
{
void drawWindow(juce::Graphics& g, juce::Rectangle<int> area, juce::Colour fill)
{
    // The four strips below form a ring around area without sharing a pixel, since translucent
    // colours would show a darker or lighter spot where they overlapped. A 10 x 10 area gives a 12
    // x 12 outer and strips of 12, 11, 11 and 10 pixels, which is exactly the 44 pixels of the
    // ring. The top right and bottom left corners go to the dark strips.
    const auto outer = area.expanded(1);
    // The bevel: dark above and left, light below and right.
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    g.fillRect(outer.withHeight(1));
    g.fillRect(outer.withTrimmedTop(1).withWidth(1));
    g.setColour(juce::Colours::white.withAlpha(0.10f));
    g.fillRect(outer.withTrimmedLeft(1).withTrimmedTop(outer.getHeight() - 1));
    g.fillRect(outer.withTrimmedTop(1).withTrimmedBottom(1).withTrimmedLeft(outer.getWidth() - 1));

    g.setGradientFill(juce::ColourGradient(fill.brighter(0.15f), 0.0f, (float) area.getY(), fill,
                                           0.0f, (float) area.getBottom(), false));
    g.fillRect(area);
    // Inner shadow: the window looks set into the panel.
    g.setColour(juce::Colours::black.withAlpha(0.45f));
    g.fillRect(area.withHeight(1));
    g.setColour(juce::Colours::black.withAlpha(0.2f));
    g.fillRect(area.withTrimmedTop(1).withHeight(1));
}

void drawPlate(juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto r = area.toFloat();
    // Soft shadow under the plate.
    g.setColour(juce::Colours::black.withAlpha(0.25f));
    // The shadow reaches 2.5 pixels below the plate and half a pixel to each side, so a clip set
    // to area would cut it off.
    g.fillRoundedRectangle(r.translated(0.0f, 2.0f).expanded(0.5f), 5.0f);
    g.setGradientFill(juce::ColourGradient(palette::plate.brighter(0.12f), 0.0f, r.getY(),
                                           palette::plate.darker(0.1f), 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle(r, 4.0f);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    // A one-pixel stroke is centred on its path, so insetting by half a pixel makes it fill the
    // outermost pixel row instead of blurring over two. The highlight at 1.5 fills the next row
    // inward.
    g.drawRoundedRectangle(r.reduced(0.5f), 4.0f, 1.0f);
    g.setColour(juce::Colours::white.withAlpha(0.07f));
    g.drawRoundedRectangle(r.reduced(1.5f), 3.0f, 1.0f);
}

void drawButtonFace(juce::Graphics& g, juce::Rectangle<float> area, float corner, bool pressed)
{
    // The pressed gradient runs the other way, darker at the top than at the bottom, which makes
    // the face look hollow.
    const auto top = pressed ? juce::Colour(0xff262f34) : juce::Colour(0xff4a5961);
    const auto bottom = pressed ? juce::Colour(0xff30393f) : juce::Colour(0xff2c353a);
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.fillRoundedRectangle(area, corner);
    const auto face = area.reduced(1.0f);
    g.setGradientFill(juce::ColourGradient(top, 0.0f, face.getY(), bottom, 0.0f, face.getBottom(), false));
    // One less than the outer radius, because the face is inset by one pixel; this keeps the dark
    // rim equally wide around the corners.
    g.fillRoundedRectangle(face, corner - 1.0f);
    if (! pressed)
    {
        g.setColour(juce::Colours::white.withAlpha(0.16f));
        // Only the straight part between the rounded corners gets the line. With a width of 40 and
        // a corner of 4, the face is 38 wide and the line starts 3 pixels in and runs for 32.
        g.fillRect(face.getX() + corner - 1.0f, face.getY(), face.getWidth() - 2.0f * (corner - 1.0f), 1.0f);
    }
    else
    {
        g.setColour(juce::Colours::black.withAlpha(0.35f));
        g.fillRect(face.getX() + corner - 1.0f, face.getY(), face.getWidth() - 2.0f * (corner - 1.0f), 1.0f);
    }
}

void drawLamp(juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, bool lit)
{
    if (lit)
    {
        g.setGradientFill(juce::ColourGradient(colour.withAlpha(0.45f), centre.x, centre.y,
                                               colour.withAlpha(0.0f), centre.x + radius * 2.6f, centre.y, true));
        // The diameter of 5.2 radii is twice the gradient's 2.6, so the glow fades to nothing
        // exactly at the edge of the ellipse and leaves no visible ring. A lamp of radius 5
        // therefore needs 13 pixels of room around its centre.
        g.fillEllipse(juce::Rectangle<float>(radius * 5.2f, radius * 5.2f).withCentre(centre));
    }
    g.setColour(juce::Colours::black.withAlpha(0.7f));
    g.fillEllipse(juce::Rectangle<float>(radius * 2.0f + 2.0f, radius * 2.0f + 2.0f).withCentre(centre));
    const auto body = lit ? colour : colour.withMultipliedBrightness(0.28f).withMultipliedSaturation(0.6f);
    g.setGradientFill(juce::ColourGradient(body.brighter(lit ? 0.6f : 0.3f), centre.x - radius * 0.4f,
                                           centre.y - radius * 0.5f, body.darker(0.3f), centre.x,
                                           centre.y + radius, true));
    g.fillEllipse(juce::Rectangle<float>(radius * 2.0f, radius * 2.0f).withCentre(centre));
}

void drawEngraved(juce::Graphics& g, const PixelFont& font, const juce::String& text, int x, int y,
                  juce::Colour colour, int tracking)
{
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    font.drawText(g, text, x, y + 1, tracking);
    g.setColour(colour);
    font.drawText(g, text, x, y, tracking);
}

void drawEngravedCentred(juce::Graphics& g, const PixelFont& font, const juce::String& text, int centreX,
                         int y, juce::Colour colour, int tracking)
{
    // The halved width rounds down: 25 pixels centred on 100 start at 88.
    drawEngraved(g, font, text, centreX - font.textWidth(text, tracking) / 2, y, colour, tracking);
}

int productNameWidth(float scale, int gap)
{
    const auto& font = PixelFont::regular();
    return (int) scale * (font.textWidth("CALDRINE") + font.textWidth("6")) + gap;
}

void drawProductName(juce::Graphics& g, float x, float y, float scale, int gap, juce::Point<float> shadow)
{
    const auto& font = PixelFont::regular();
    const float height = scale * (float) font.capHeight();
    const auto name = font.textPath("CALDRINE", x, y, 1, scale);
    // The gap is in final pixels and is not multiplied by scale.
    const auto six = font.textPath("6", x + scale * (float) font.textWidth("CALDRINE") + (float) gap, y, 1, scale);
    const auto offset = juce::AffineTransform::translation(shadow);
    // Both shadows come before both fills, so the shadow of one part cannot darken the letters of
    // the other.
    g.setColour(juce::Colours::black.withAlpha(0.65f));
    g.fillPath(name, offset);
    g.fillPath(six, offset);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xfff6f9fb), 0.0f, y, juce::Colour(0xffa8b7bf), 0.0f,
                                           y + height, false));
    g.fillPath(name);
    g.setGradientFill(juce::ColourGradient(palette::blue.brighter(0.35f), 0.0f, y, palette::blueDeep.brighter(0.35f),
                                           0.0f, y + height, false));
    g.fillPath(six);
}

juce::Image blankImage(int width, int height)
{
    // The true clears the pixels, which would otherwise start undefined. The software type is
    // named because the default type may use the platform's own renderer.
    return juce::Image(juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}
} // namespace artgen
