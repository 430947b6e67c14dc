/*
 * Draws one line of text in a bitmap font, placed by the widget's size. Setters store and repaint;
 * paint then takes the text from getShownText and measures that form, so a cut text is justified
 * by its cut width.
 */
#include "ZtStaticText.h"

#include "BitmapFont.h"

namespace
{
constexpr char kEllipsis[] = "...";
}

ZtStaticText::ZtStaticText(BitmapFont* f) : font(f) {}

void ZtStaticText::setText(const juce::String& newText)
{
    if (newText == text)
        return;
    text = newText;
    repaint();
}

void ZtStaticText::setFont(BitmapFont* newFont)
{
    font = newFont;
    repaint();
}

void ZtStaticText::setHorizontalJustification(int value)
{
    hJustify = value;
    repaint();
}

void ZtStaticText::setVerticalJustification(int value)
{
    vJustify = value;
    repaint();
}

void ZtStaticText::setCutText(bool cut)
{
    cutText = cut;
    repaint();
}

juce::String ZtStaticText::getShownText() const
{
    if (font == nullptr || !cutText)
        return text;
    const char* raw = text.toRawUTF8();
    if (getWidth() >= font->getTextWidth(raw))
        return text;
    // The prefix is one character shorter than the longest one that fits beside the
    // dots, so that the dots never touch the widget's edge.
    const int room = getWidth() - font->getTextWidth(kEllipsis);
    int fitting = 0;
    int used = 0;
    for (const char* p = raw; *p != 0; ++p)
    {
        used += font->getCharWidth(*p);
        if (used > room)
            break;
        ++fitting;
    }
    // With width 50, dots 9 and characters 10 wide, room is 41: four fit, three are kept. When
    // none fits, jmax stops the count at 0 and only the dots remain.
    const int keep = juce::jmax(0, fitting - 1);
    return juce::String::fromUTF8(raw, keep) + kEllipsis;
}

int ZtStaticText::justifiedX(int textWidth) const
{
    switch (hJustify)
    {
    case kJustifyEnd: return getWidth() - textWidth;
    // A text wider than the widget starts at a negative x: width 50 and text 61 give -11 / 2 = -5.
    case kJustifyCentre: return (getWidth() - textWidth) / 2;  // C++ division truncates toward zero
    default: return 0;
    }
}

int ZtStaticText::justifiedY() const
{
    const int fontHeight = font != nullptr ? font->getHeight() : 0;
    switch (vJustify)
    {
    case kJustifyEnd: return getHeight() - fontHeight;
    case kJustifyCentre: return (getHeight() - fontHeight) / 2;
    default: return 0;
    }
}

void ZtStaticText::paint(juce::Graphics& g)
{
    if (font == nullptr)
        return;
    // The string stays in a local because raw points into it until the drawing is done.
    const juce::String shown = getShownText();
    const char* raw = shown.toRawUTF8();
    font->drawText(g, justifiedX(font->getTextWidth(raw)), justifiedY(), raw);
}
