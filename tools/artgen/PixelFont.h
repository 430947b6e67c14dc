// The pixel fonts every glyph of the editor images is drawn from: the display and
// legend font (7-pixel capitals, 5-pixel lower case, 2-pixel descenders) and a
// 3 x 5 capital font for scales and axis labels. They live in this source, never
// in the system, so the images come out the same on every machine.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace artgen
{
// A glyph as written in the source: rows of '#' (pixel) and '.', separated by '|'.
struct GlyphSource
{
    char code;
    const char* rows;
};

struct PixelGlyph
{
    int width = 0;                         // columns holding pixels
    std::array<std::uint16_t, 9> rows {};  // bit c set: pixel in column c from the left
};

class PixelFont
{
public:
    static const PixelFont& regular();
    static const PixelFont& tiny();

    // Rows from the top of a line to the baseline, and all rows including descenders.
    int capHeight() const { return capRows; }
    int lineHeight() const { return allRows; }

    const PixelGlyph& glyph(char c) const;

    // Glyph widths plus `tracking` empty columns between neighbouring glyphs.
    int textWidth(const juce::String& text, int tracking = 1) const;

    // The pixels of a text as a path of unit squares (scaled by `scale`), its
    // top-left corner at (x, y); fill it with any colour or gradient.
    juce::Path textPath(const juce::String& text, float x, float y, int tracking = 1, float scale = 1.0f) const;

    // Draws in the current colour or fill of g.
    void drawText(juce::Graphics& g, const juce::String& text, int x, int y, int tracking = 1) const;
    void drawTextCentred(juce::Graphics& g, const juce::String& text, int centreX, int y, int tracking = 1) const;
    void drawTextRight(juce::Graphics& g, const juce::String& text, int rightX, int y, int tracking = 1) const;

private:
    PixelFont(const GlyphSource* sources, int count, int capRows, int allRows, int spaceWidth);

    std::array<PixelGlyph, 128> glyphs {};
    int capRows;
    int allRows;
};
}  // namespace artgen
