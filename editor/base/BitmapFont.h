// A font cut from one glyph-strip image: the glyphs lie side by side in one row,
// each as tall as the image, with the fixed widths of a table. Text is 8-bit; a
// character outside the font draws as its first or last glyph. Message thread only.
#pragma once
#include <juce_graphics/juce_graphics.h>

#include <vector>

// The three display fonts (blue, blue negative, red): glyphs for the codes 32 to
// 126, 567 pixels wide in all.
constexpr int kDisplayFontFirstChar = 32;
constexpr int kDisplayFontGlyphCount = 95;
// Pixels per glyph, codes 32 to 126 in order (a header table, so that whatever draws
// the font images can lay out the same cells).
inline constexpr int kDisplayFontGlyphWidths[kDisplayFontGlyphCount] = {
    6,  3, 5, 9, 7, 8, 8, 3, 5, 5, 7, 7, 4, 6, 3, 8,  // space ! " # $ % & ' ( ) * + , - . /
    6,  6, 6, 6, 6, 6, 6, 6, 6, 6, 3, 4, 8, 6, 8, 7,  // 0-9 : ; < = > ?
    10, 6, 6, 6, 6, 6, 6, 6, 6, 5, 7, 6, 6, 7, 7, 6,  // @ A-O
    6,  6, 6, 6, 5, 6, 7, 7, 7, 7, 6, 4, 8, 4, 7, 6,  // P-Z [ \ ] ^ _
    4,  6, 6, 6, 6, 6, 6, 6, 6, 3, 4, 6, 3, 7, 6, 6,  // ` a-o
    6,  6, 4, 6, 5, 6, 7, 7, 7, 6, 6, 6, 3, 6, 9,     // p-z { | } ~
};

class BitmapFont
{
public:
    // widths: glyphCount entries, not owned (a static table). A missing image is not
    // logged: the font then has height 0 and draws nothing, but still measures text.
    BitmapFont(const juce::File& file, int firstChar = kDisplayFontFirstChar, int glyphCount = kDisplayFontGlyphCount,
               const int* widths = kDisplayFontGlyphWidths);

    // Below the first character (controls, bytes 128 to 255 taken as signed) gives
    // glyph 0, beyond the last (code 127) the last glyph.
    int getGlyphIndex(char c) const;
    // text: NUL-terminated 8-bit; top-left corner at (x, y), glyphs unscaled.
    void drawText(juce::Graphics& g, int x, int y, const char* text) const;
    void drawChar(juce::Graphics& g, int x, int y, char c) const;
    // Sum of width + spacing over every character, the spacing after the last included.
    int getTextWidth(const char* text) const;
    int getCharWidth(char c) const;
    int getHeight() const { return height; }
    // Extra advance after every glyph in pixels; -1 overlaps neighbours by one pixel.
    void setSpacing(int n) { spacing = n; }
    int getSpacing() const { return spacing; }
    const juce::Image& getImage() const { return image; }

private:
    juce::Image image;
    int firstChar;
    int glyphCount;
    int spacing = 0;
    int height = 0;
    const int* widths;
    std::vector<int> xOffsets;  // left edge of each glyph in the image
};
