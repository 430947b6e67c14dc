#include "ZtEditText.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <vector>

#include "BitmapFont.h"
#include "ZtParameter.h"
#include "ZtProcessor.h"
#include "framework/ZtLog.h"

namespace
{
constexpr char kTag[] = "ZtComponents";
constexpr int kCaretWidth = 2;
// The two greys the caret blinks between (JUCE's lightgrey and darkgrey).
const juce::Colour kCaretOn = juce::Colours::lightgrey;
const juce::Colour kCaretOff = juce::Colours::darkgrey;

// Only these become text: control characters that modifier keys produce (Ctrl+A
// arrives as code 'A' with character 1) and the Delete character are not.
bool isPrintable(juce::juce_wchar c) { return c >= 32 && c <= 126; }

void logKey(const juce::KeyPress& key)
{
    const char* name = nullptr;
    char buffer[16] = {};
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::backspaceKey)
        name = "backspace";
    else if (code == juce::KeyPress::tabKey)
        name = "tab";
    else if (code == juce::KeyPress::returnKey)
        name = "return";
    else if (code == juce::KeyPress::escapeKey)
        name = "escape";
    else if (code == juce::KeyPress::leftKey)
        name = "left";
    else if (code == juce::KeyPress::rightKey)
        name = "right";
    else if (code == juce::KeyPress::deleteKey)
        name = "delete";
    else
    {
        std::snprintf(buffer, sizeof buffer, "%lc", static_cast<wint_t>(key.getTextCharacter()));
        name = buffer;
    }
    LogInfo(kTag, "keyPressed: %d (%s)", code, name);
}
}  // namespace

// The selection font may be null; selected text is then drawn in the main font.
ZtEditText::ZtEditText(BitmapFont* f, BitmapFont* selection) : ZtStaticText(f), selectionFont(selection)
{
    setMouseCursor(juce::MouseCursor::IBeamCursor);
    startTimer(kBlinkPeriodMs);
}

ZtEditText::~ZtEditText()
{
    stopTimer();
    if (editing)
        if (auto* editor = findParentComponentOfClass<ZtEditor>())
            editor->textEntryEnded(*this);
}

void ZtEditText::setParameter(ZtProcessor* p, int index)
{
    // Must come first: setParameterIndex refreshes the text at once and finds the parameter
    // through this pointer.
    processor = p;
    setParameterIndex(index);
}

void ZtEditText::setParameterIndex(int index)
{
    paramIndex = index;
    updateText();
}

// Null means unbound: updateText then keeps the present text, and commitText writes nothing.
ZtParameter* ZtEditText::boundParameter() const
{
    return processor != nullptr ? processor->getParameter(paramIndex) : nullptr;
}

// Replaces whatever has been typed, so calling it during an edit discards input that was not
// committed.
void ZtEditText::updateText()
{
    if (ZtParameter* param = boundParameter())
        setText(param->getTextWithUnits(param->getValue()));
}

// Keeps caret and selection inside the new text: with the caret at 7, a change from "12.5 ms" to
// "3 ms" moves it to 4. The anchor is not adjusted here; setSelection brings one beyond the end
// back to the length.
void ZtEditText::setText(const juce::String& newText)
{
    ZtStaticText::setText(newText);
    const int length = getText().length();
    caret = juce::jmin(caret, length);
    selEnd = juce::jmin(selEnd, length);
    selStart = juce::jmin(selStart, length);
}

void ZtEditText::commitText()
{
    ZtParameter* param = boundParameter();
    if (param == nullptr)
        return;
    // A text left as shown commits nothing: Tab through the fields, or a click
    // into one and out again, would otherwise round every value to its text and
    // send each to the host as an edit, and take an undo step for each.
    const float current = param->getValue();
    if (getText() == param->getTextWithUnits(current))
        return;
    const float value = param->getValueForText(getText());
    if (value != current)
    {
        // One host gesture, as a knob drag is: the host's controls and automation
        // lanes follow, a host that sends its own copy back sends this value, and
        // the preset manager takes one undo step.
        processor->addGestureParam(paramIndex);
        processor->beginParamGestures();
        processor->setParamValueNotifyingHost(paramIndex, value);
        processor->endParamGestures();
    }
    setText(param->getTextWithUnits(value));
}

// Any position outside the text, negative ones included, means its end, so setSelection(0, -1)
// selects everything. Anchor 5 with caret 2 gives the range 2 to 5 and leaves the caret at 2.
void ZtEditText::setSelection(int newAnchor, int newCaret)
{
    const int length = getText().length();
    if (newAnchor < 0 || newAnchor > length)
        newAnchor = length;
    if (newCaret < 0 || newCaret > length)
        newCaret = length;
    const int start = juce::jmin(newAnchor, newCaret);
    const int end = juce::jmax(newAnchor, newCaret);
    // The caret is compared as well, because the same range can be selected from either end.
    const bool changed = start != selStart || end != selEnd || newCaret != caret;
    anchor = newAnchor;
    selStart = start;
    selEnd = end;
    caret = newCaret;
    if (changed)
        repaint();
}

void ZtEditText::selectAll() { setSelection(0, getText().length()); }

// Painting and hit testing both start from this x, which keeps clicks in line with the drawn
// characters.
int ZtEditText::textStartX() const
{
    const BitmapFont* f = getFont();
    return f != nullptr ? justifiedX(f->getTextWidth(getText().toRawUTF8())) : 0;
}

int ZtEditText::getCharIndexAt(int x) const
{
    const BitmapFont* f = getFont();
    const juce::String& text = getText();
    if (f == nullptr || text.isEmpty())
        return 0;
    int edge = textStartX();
    int index = 0;
    for (const char* p = text.toRawUTF8(); *p != 0; ++p, ++index)
    {
        const int advance = f->getCharWidth(*p);
        // The middle of a character decides the side. With the text at 10 and characters 8 wide, x
        // = 13 gives index 0 and x = 14 gives index 1.
        if (x < edge + advance / 2)
            return index;
        edge += advance;
    }
    return text.length();
}

void ZtEditText::paint(juce::Graphics& g)
{
    const BitmapFont* f = getFont();
    if (f == nullptr)
        return;
    const juce::String& text = getText();
    const int x0 = textStartX();
    if (selStart == selEnd)
    {
        ZtStaticText::paint(g);
    }
    else
    {
        // Selected characters take the selection font's glyphs but keep the main
        // font's advance, so the text does not move when it is selected.
        const int y = justifiedY();
        int x = x0;
        int i = 0;
        for (const char* p = text.toRawUTF8(); *p != 0; ++p, ++i)
        {
            const bool selected = i >= selStart && i < selEnd && selectionFont != nullptr;
            (selected ? selectionFont : f)->drawChar(g, x, y, *p);
            x += f->getCharWidth(*p);
        }
    }
    if (editing)
    {
        const int caretX = x0 + f->getTextWidth(text.substring(0, caret).toRawUTF8());
        g.setColour(caretVisible ? kCaretOn : kCaretOff);
        g.fillRect(caretX, 0, kCaretWidth, f->getHeight());
    }
}

void ZtEditText::mouseDown(const juce::MouseEvent& e)
{
    if (!isEnabled())
        return;
    if (!hasKeyboardFocus(false))
    {
        setWantsKeyboardFocus(true);
        grabKeyboardFocus();
    }
    beginEditing();
    if (e.getNumberOfClicks() == 2)
    {
        selectAll();
        return;
    }
    const int p = getCharIndexAt(juce::roundToInt(e.position.x));
    if (e.mods.isShiftDown())
    {
        setSelection(anchor, p);
    }
    else
    {
        setSelection(0, 0);
        caret = anchor = p;
        repaint();
    }
}

void ZtEditText::mouseDrag(const juce::MouseEvent& e)
{
    // The press has set the anchor; only the caret end follows the mouse. After a double click the
    // anchor is 0, so a drag selects from the start of the text.
    if (isEnabled())
        setSelection(anchor, getCharIndexAt(juce::roundToInt(e.position.x)));
}

void ZtEditText::mouseUp(const juce::MouseEvent&) {}

void ZtEditText::insertCharacter(juce::juce_wchar c)
{
    // Typing replaces the selection: with "12" selected in "12.5", the key 7 first leaves ".5"
    // with the caret at 0, then gives "7.5" with the caret at 1.
    if (selStart != selEnd)
        deleteSelection();
    const juce::String& text = getText();
    const int at = caret;
    setText(text.substring(0, at) + juce::String::charToString(c) + text.substring(at));
    caret = anchor = at + 1;
}

void ZtEditText::deleteSelection()
{
    const juce::String& text = getText();
    // Saved because setText may clamp selStart and setSelection resets it, while the caret must
    // end up where the removed text began.
    const int start = selStart;
    setText(text.substring(0, start) + text.substring(selEnd));
    setSelection(0, 0);
    caret = anchor = start;
}

void ZtEditText::moveCaret(bool left, bool extend)
{
    const int length = getText().length();
    const int step = left ? -1 : 1;
    if (extend)
    {
        // The first Shift step fixes the anchor at the caret; later steps keep it and move only
        // the caret.
        if (selStart == selEnd)
            anchor = caret;
        setSelection(anchor, juce::jlimit(0, length, caret + step));
    }
    else if (selStart == selEnd)
    {
        caret = anchor = juce::jlimit(0, length, caret + step);
    }
    else
    {
        // A plain arrow collapses the selection to its end on that side and goes no further: from
        // 2 to 5, left gives 2 and right gives 5.
        const int to = left ? selStart : selEnd;
        setSelection(0, 0);
        caret = anchor = to;
    }
    resetBlink();
}

bool ZtEditText::keyPressed(const juce::KeyPress& key)
{
    if (LogLevel >= kLogInfo)
        logKey(key);
    // Every key is used, also while disabled, so none reaches the host mid-edit.
    if (!isEnabled())
        return true;

    const int code = key.getKeyCode();
    const juce::juce_wchar c = key.getTextCharacter();
    const bool numeric = c == '-' || c == '.' || (c >= '0' && c <= '9');
    if (isPrintable(c) && ((code >= 32 && code <= 126) || numeric))
    {
        insertCharacter(c);
    }
    else if (code == juce::KeyPress::backspaceKey)
    {
        if (selStart != selEnd)
            deleteSelection();
        else if (caret > 0)
        {
            const juce::String& text = getText();
            const int at = caret - 1;
            setText(text.substring(0, at) + text.substring(at + 1));
            caret = anchor = at;
        }
    }
    else if (code == juce::KeyPress::deleteKey)
    {
        if (selStart != selEnd)
            deleteSelection();
        else if (caret < getText().length())
        {
            const juce::String& text = getText();
            setText(text.substring(0, caret) + text.substring(caret + 1));
        }
    }
    else if (code == juce::KeyPress::tabKey)
    {
        commitText();
        focusNeighbourField(!key.getModifiers().isShiftDown());
    }
    else if (code == juce::KeyPress::returnKey || code == juce::KeyPress::escapeKey)
    {
        // Escape commits like Return: nothing is reverted.
        commitText();
        endEditing();
        juce::Component::unfocusAllComponents();
    }
    else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        moveCaret(code == juce::KeyPress::leftKey, key.getModifiers().isShiftDown());
    }
    repaint();
    return true;
}

void ZtEditText::focusNeighbourField(bool forward)
{
    // JUCE's own traverser visits only components that want the focus, and a field
    // wants it only while it is being edited, so the fields are ordered here: by
    // explicit focus order (unset orders last), then top to bottom, left to right.
    juce::Component* container = findKeyboardFocusContainer();
    if (container == nullptr)
        container = getTopLevelComponent();
    std::vector<ZtEditText*> fields;
    std::vector<juce::Component*> pending { container };
    while (!pending.empty())
    {
        juce::Component* c = pending.back();
        pending.pop_back();
        for (juce::Component* child : c->getChildren())
        {
            if (!child->isVisible() || !child->isEnabled())
                continue;
            if (auto* field = dynamic_cast<ZtEditText*>(child))
                fields.push_back(field);
            pending.push_back(child);
        }
    }
    const auto orderOf = [](const juce::Component* c) {
        const int order = c->getExplicitFocusOrder();
        return order > 0 ? order : INT_MAX;
    };
    const auto placeOf = [container](const juce::Component* c) {
        return container->getLocalArea(c->getParentComponent(), c->getBounds()).getTopLeft();
    };
    std::stable_sort(fields.begin(), fields.end(), [&](const juce::Component* a, const juce::Component* b) {
        const int oa = orderOf(a);
        const int ob = orderOf(b);
        if (oa != ob)
            return oa < ob;
        const juce::Point<int> pa = placeOf(a);
        const juce::Point<int> pb = placeOf(b);
        return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
    });
    const auto self = std::find(fields.begin(), fields.end(), this);
    if (self == fields.end())
        return;
    const int count = static_cast<int>(fields.size());
    const int at = static_cast<int>(self - fields.begin());
    ZtEditText* next = fields[static_cast<size_t>((at + (forward ? 1 : count - 1)) % count)];
    if (next != this)
    {
        endEditing();
        next->setWantsKeyboardFocus(true);
        next->grabKeyboardFocus();
        next->beginEditing();
    }
    next->selectAll();
}

// Restarting the timer gives the caret a full period of its bright colour, so it stays visible
// while it is being moved.
void ZtEditText::resetBlink()
{
    caretVisible = true;
    startTimer(kBlinkPeriodMs);
}

void ZtEditText::focusGained(FocusChangeType cause)
{
    if (LogLevel >= kLogInfo)
        LogInfo(kTag, "focusGained cause %d this %p", static_cast<int>(cause), static_cast<void*>(this));
    if (cause == focusChangedByTabKey)
        selectAll();
    beginEditing();
    resetBlink();
}

void ZtEditText::focusLost(FocusChangeType cause)
{
    if (LogLevel >= kLogInfo)
        LogInfo(kTag, "focusLost cause %d this %p", static_cast<int>(cause), static_cast<void*>(this));
    // When the window itself lost the focus, the editor decides whether the edit
    // goes on (the window system shuffled the focus) or ends (the user went on in
    // the host). A field outside an editor has no one to decide.
    ZtEditor* editor = findParentComponentOfClass<ZtEditor>();
    const juce::ComponentPeer* peer = getPeer();
    if (editor != nullptr && peer != nullptr && !peer->isFocused())
        editor->editWindowLostFocus();
    else
        endEditing();
}

void ZtEditText::beginEditing()
{
    if (editing)
        return;
    editing = true;
    setWantsKeyboardFocus(true);
    resetBlink();
    repaint();
    if (auto* editor = findParentComponentOfClass<ZtEditor>())
        editor->textEntryStarted(*this);
}

void ZtEditText::endEditing()
{
    if (!editing)
        return;
    // Losing the focus does not commit: only Tab, Return, Escape and the editor's
    // background click do. What was typed and not committed is dropped.
    editing = false;
    setSelection(0, 0);
    setWantsKeyboardFocus(false);
    if (hasKeyboardFocus(false))
        giveAwayKeyboardFocus();
    updateText();
    repaint();
    if (auto* editor = findParentComponentOfClass<ZtEditor>())
        editor->textEntryEnded(*this);
}

void ZtEditText::timerCallback()
{
    caretVisible = !caretVisible;
    if (editing)
        repaint();
}
