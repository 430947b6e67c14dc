// The choice field of a stepped parameter ("ReflType", "Late Alg"): shows the
// parameter's text, pops up a menu of every choice on a click, steps to the next
// or previous choice on request (the editor's step buttons), and sends an
// asynchronous change message after every change it makes itself. Message thread
// only.
#pragma once
#include <vector>

#include "ZtStaticText.h"

class ZtParameter;
class ZtProcessor;

class ZtStaticTextPopupCtl : public ZtStaticText, public juce::ChangeBroadcaster
{
public:
    // One enabled flag per choice of the bound parameter, all on. Shows no text
    // until updateText.
    ZtStaticTextPopupCtl(BitmapFont* font, ZtProcessor* processor, int parameterIndex);

    // The bound parameter's current text with units.
    void updateText();
    // The next (or previous) enabled choice, wrapping at both ends; the host is told.
    virtual void stepChoice(bool forward);

    // The menu a click shows: item c + 1 per choice c with the choice's text,
    // enabled by its flag, the current choice ticked. Empty without a parameter.
    juce::PopupMenu createChoiceMenu() const;
    // What the menu's answer does: a chosen item sets its choice and tells the
    // host, then the text follows and a change message goes out; 0 (dismissed)
    // changes nothing.
    void choiceMenuFinished(int result);

    // Every choice starts enabled; stepping skips a disabled one and the menu greys it.
    void setChoiceEnabled(int choice, bool enabled);
    bool isChoiceEnabled(int choice) const;
    int getParameterIndex() const { return paramIndex; }

    // Any button, enabled or not: shows the menu without blocking; the answer
    // arrives later, and only while this widget still exists.
    void mouseDown(const juce::MouseEvent& e) override;

private:
    struct Choices
    {
        int min = 0;      // plain value of choice 0
        int range = 0;    // max - min: choices 0 .. range
        int current = 0;  // the parameter's choice now
    };
    ZtParameter* boundParameter() const;
    Choices choicesOf(const ZtParameter& param) const;
    // The normalised value of choice c; a single-choice parameter has only 0.
    static float normalisedChoice(int c, int range);

    ZtProcessor* processor;
    int paramIndex;
    std::vector<bool> enabled;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZtStaticTextPopupCtl)
};
