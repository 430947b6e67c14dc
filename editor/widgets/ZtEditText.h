// The value field under each knob: shows the text of one host parameter and lets
// the user type a new value, with a blinking caret, a selection drawn in a second
// font, and keyboard and mouse editing. The typed text is committed through the
// parameter's own text parsing. Message thread only.
//
// A click (or Tab from another field) starts an edit; Tab, Return, Escape and the
// editor's background click commit and end it; a click anywhere else and the
// window losing the focus to the host end it without committing, and the field
// shows its parameter's text again. The field wants the keyboard focus only while
// it is edited. The edit is the field's own state: the toolkit's focus follows it
// but may be taken and given back by the window system meanwhile, and keys that
// reach the editor in between still reach the field (ZtEditor).
#pragma once
#include "ZtEditor.h"
#include "ZtStaticText.h"

class ZtParameter;
class ZtProcessor;

class ZtEditText : public ZtStaticText, public juce::Timer, public ZtTextEntry
{
public:
    // The caret blinks between two greys at this period, in milliseconds.
    static constexpr int kBlinkPeriodMs = 500;

    // Neither font is owned. The caret timer runs from here to destruction.
    ZtEditText(BitmapFont* font, BitmapFont* selectionFont);
    ~ZtEditText() override;

    // Bind to the processor's host parameter of index and show its text.
    void setParameter(ZtProcessor* processor, int index);
    void setParameterIndex(int index);
    int getParameterIndex() const { return paramIndex; }
    // Shows the bound parameter's current text with units; nothing without a processor.
    void updateText();

    // Also lowers the caret and the selection to the new text length.
    virtual void setText(const juce::String& newText);

    // Parses the text through the bound parameter, sets the parameter inside one
    // host change gesture with the host told (one undo step, as a knob drag) and
    // shows the canonical text of what was taken. A text that is still the
    // parameter's own, or that parses to the value it has, changes nothing and
    // tells the host nothing. Nothing without a processor or for an index outside
    // its parameter list.
    void commitText();

    // anchor and caret outside 0..length become the length. Collapsing is
    // setSelection(0, 0), which also puts the caret at 0.
    void setSelection(int anchor, int caret);
    void selectAll();
    int getSelectionStart() const { return selStart; }
    int getSelectionEnd() const { return selEnd; }
    int getCaret() const { return caret; }
    int getAnchor() const { return anchor; }
    bool isCaretVisible() const { return caretVisible; }
    bool isEditing() const { return editing; }
    // Starts the edit (the caret shows, keys are taken); the editor is told.
    void beginEditing();
    // Ends it without committing: the selection collapses, the field shows the
    // parameter's current text and gives the keyboard focus away; the editor is told.
    void endEditing();
    // ZtTextEntry
    bool typeKey(const juce::KeyPress& key) override { return keyPressed(key); }
    void leaveEditing() override { endEditing(); }

    // The character boundary nearest to x (widget pixels): past the middle of a
    // character's advance counts as after it.
    int getCharIndexAt(int x) const;

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void timerCallback() override;

private:
    ZtParameter* boundParameter() const;
    // Where the whole text starts when drawn, in widget pixels.
    int textStartX() const;
    void insertCharacter(juce::juce_wchar c);
    void deleteSelection();
    void moveCaret(bool left, bool extend);
    // Tab: the next (or previous) value field of this focus container, wrapping,
    // takes the focus with its whole text selected.
    void focusNeighbourField(bool forward);
    void resetBlink();

    ZtProcessor* processor = nullptr;
    int paramIndex = 0;
    int selStart = 0;
    int selEnd = 0;
    int caret = 0;
    bool caretVisible = true;
    bool editing = false;
    int anchor = 0;
    BitmapFont* selectionFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZtEditText)
};
