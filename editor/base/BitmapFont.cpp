/*
 * Turns the width table into running left edges once, at construction, then maps each character to
 * a table slot for both measuring and drawing. Measuring needs the table alone; drawing also needs
 * a decoded image. Spacing widens the advance between glyphs but not the area copied from the
 * image.
 */
#include "BitmapFont.h"

#include "ImageStrip.h"

BitmapFont::BitmapFont(const juce::File& file, int first, int count, const int* widthTable)
    : image(ImageStrip::LoadImageFile(file)), firstChar(first),
      glyphCount(widthTable != nullptr ? juce::jmax(0, count) : 0), height(image.isValid() ? image.getHeight() : 0),
      widths(widthTable)
{
    xOffsets.resize(static_cast<size_t>(glyphCount));
    int x = 0;
    for (int i = 0; i < glyphCount; ++i)
    {
        // Stored before its own width is added: widths 6, 3, 5 give left edges 0, 6, 9.
        xOffsets[static_cast<size_t>(i)] = x;
        x += widths[i];
    }
}

int BitmapFont::getGlyphIndex(char c) const
{
    // Signed on purpose: bytes 128 to 255 fall below the first character.
    if (glyphCount <= 0)
        return -1;
    // With a first character of 32, 'A' (65) gives 33, while byte 200 reads as -56 and gives -88,
    // hence glyph 0.
    const int g = static_cast<signed char>(c) - firstChar;
    if (g < 0)
        return 0;
    return g >= glyphCount ? glyphCount - 1 : g;
}

int BitmapFont::getCharWidth(char c) const
{
    const int k = getGlyphIndex(c);
    // A font without glyphs still advances by the spacing, which may be negative.
    return (k >= 0 ? widths[k] : 0) + spacing;
}

int BitmapFont::getTextWidth(const char* text) const
{
    int width = 0;
    for (const char* p = text; p != nullptr && *p != 0; ++p)
        width += getCharWidth(*p);
    return width;
}

void BitmapFont::drawChar(juce::Graphics& g, int x, int y, char c) const
{
    const int k = getGlyphIndex(c);
    if (k < 0 || !image.isValid())
        return;
    const int w = widths[k];
    g.drawImage(image, x, y, w, height, xOffsets[static_cast<size_t>(k)], 0, w, height);
}

void BitmapFont::drawText(juce::Graphics& g, int x, int y, const char* text) const
{
    for (const char* p = text; p != nullptr && *p != 0; ++p)
    {
        drawChar(g, x, y, *p);
        x += getCharWidth(*p);
    }
}
