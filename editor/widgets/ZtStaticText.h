// A one-line label drawn in a bitmap font: the text justified in the widget's
// bounds, optionally cut to fit with "...". The value fields, choice fields, peak
// readouts and the preset name are built on it. Message thread only.
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

class BitmapFont;

class ZtStaticText : public juce::Component, public juce::SettableTooltipClient
{
public:
    // Justification values, horizontal and vertical alike.
    enum Justification
    {
        kJustifyStart = 0,  // left / top
        kJustifyCentre = 1,
        kJustifyEnd = 2,  // right / bottom
    };

    // font is not owned and must outlive the widget (the editor holds its fonts).
    explicit ZtStaticText(BitmapFont* font);

    // Repaints only when the text changes.
    void setText(const juce::String& newText);
    const juce::String& getText() const { return text; }
    void setFont(BitmapFont* newFont);
    BitmapFont* getFont() const { return font; }
    void setHorizontalJustification(int value);
    void setVerticalJustification(int value);
    int getHorizontalJustification() const { return hJustify; }
    int getVerticalJustification() const { return vJustify; }
    // Off after construction: a text wider than the widget then runs over its edges
    // (clipped by JUCE); on, it is shortened and ends in "...".
    void setCutText(bool cut);
    bool getCutText() const { return cutText; }

    // The text paint would show: the text, or its cut form when the cut flag is set
    // and the text is wider than the widget.
    juce::String getShownText() const;

    void paint(juce::Graphics& g) override;

protected:
    // Where a text of textWidth pixels starts inside the widget under the current
    // justification (rounded toward zero when centred).
    int justifiedX(int textWidth) const;
    int justifiedY() const;

private:
    BitmapFont* font;
    juce::String text;
    int hJustify = kJustifyCentre;
    int vJustify = kJustifyCentre;
    bool cutText = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZtStaticText)
};
