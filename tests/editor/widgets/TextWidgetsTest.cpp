// The text widgets drawn and driven in real windows: where a label's glyphs land
// under each justification and spacing, the cut with "...", the caret's greys and
// the selection font; value-field editing by real keys and clicks, its commit
// through the parameter's parser, and Tab between fields.
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "WidgetRig.h"
#include "ZtEditText.h"
#include "ZtParameter.h"
#include "ZtProcessor.h"
#include "ZtStaticText.h"

namespace
{
// Glyph index of a character in the display fonts.
int Glyph(char c) { return c - kDisplayFontFirstChar; }

struct Ink
{
    int left = -1;
    int top = -1;
    int index = -1;  // what is drawn at (left, top)
};

// The top-left inked pixel of image: the leftmost column with any rig pixel, the
// topmost such pixel in it.
Ink FindInk(const juce::Image& image)
{
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (const int i = IndexAt(image, x, y); i >= 0)
                return { x, y, i };
    return {};
}

class TextWidgetsTest : public ::testing::Test
{
protected:
    WidgetRig rig;
};
}  // namespace

TEST_F(TextWidgetsTest, StaticTextJustifiesInItsBounds)
{
    struct Row
    {
        const char* shows;
        const char* text;
        int width, height, hJustify, vJustify;
        int left, top;  // first inked pixel
        int leftGlyph;  // glyph at that pixel
    };
    const Row rows[] = {
        { "left top", "AB", 44, 20, 0, 0, 0, 0, Glyph('A') },
        { "centred both ways", "AB", 44, 20, 1, 1, 16, 3, Glyph('A') },
        { "right bottom", "AB", 44, 20, 2, 2, 32, 6, Glyph('A') },
        { "odd room rounds toward zero", "AB", 45, 21, 1, 1, 16, 3, Glyph('A') },
        { "centred 41 in 44 starts at 1", "AAAAAAI", 44, 14, 1, 1, 1, 0, Glyph('A') },
        { "other values justify left and top", "AB", 44, 20, 7, -3, 0, 0, Glyph('A') },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.shows);
        ZtStaticText label(&rig.blue);
        label.setBounds(0, 0, row.width, row.height);
        label.setHorizontalJustification(row.hJustify);
        label.setVerticalJustification(row.vJustify);
        label.setText(row.text);
        const Ink ink = FindInk(RenderComponent(label));
        EXPECT_EQ(ink.left, row.left);
        EXPECT_EQ(ink.top, row.top);
        EXPECT_EQ(ink.index, kBlueGlyphBase + row.leftGlyph);
    }

    // 46 pixels centred in 44 start at -1: "@" (10 wide) covers -1 to 8, its last
    // column clear as the blue font draws, and "A" begins at 9.
    ZtStaticText wide(&rig.blue);
    wide.setBounds(0, 0, 44, 14);
    wide.setText("@AAAAAA");
    const juce::Image shot = RenderComponent(wide);
    EXPECT_EQ(IndexAt(shot, 0, 0), kBlueGlyphBase + Glyph('@'));
    EXPECT_EQ(IndexAt(shot, 7, 0), kBlueGlyphBase + Glyph('@'));
    EXPECT_EQ(IndexAt(shot, 8, 0), -1);
    EXPECT_EQ(IndexAt(shot, 9, 0), kBlueGlyphBase + Glyph('A'));
}

TEST_F(TextWidgetsTest, NegativeSpacingOverlapsNeighboursByOnePixel)
{
    rig.blue.setSpacing(-1);
    ZtStaticText label(&rig.blue);
    label.setBounds(0, 0, 40, 14);
    label.setHorizontalJustification(0);
    label.setText("-12.0");  // 5 + 5 + 5 + 2 + 5 = 22 pixels
    const juce::Image shot = RenderComponent(label);
    // "-" is 6 wide at 0; "1" starts at 5, on the minus's last (clear) column.
    const int expected[] = { Glyph('-'), Glyph('-'), Glyph('-'), Glyph('-'), Glyph('-'), Glyph('1'),
                             Glyph('1'), Glyph('1'), Glyph('1'), Glyph('1'), Glyph('2'), Glyph('2'),
                             Glyph('2'), Glyph('2'), Glyph('2'), Glyph('.'), Glyph('.'), Glyph('0') };
    for (int x = 0; x < static_cast<int>(std::size(expected)); ++x)
        EXPECT_EQ(IndexAt(shot, x, 7), kBlueGlyphBase + expected[x]) << "x " << x;
    // The last glyph keeps its full cell: "0" covers 17 to 22, 22 being its clear column.
    EXPECT_EQ(IndexAt(shot, 21, 7), kBlueGlyphBase + Glyph('0'));
    EXPECT_EQ(IndexAt(shot, 22, 7), -1);
}

TEST_F(TextWidgetsTest, CutTextEndsInDots)
{
    struct Row
    {
        const char* shows;
        bool cut;
        int width;
        const char* shown;
    };
    const juce::String twenty = juce::String::repeatedString("A", 20);  // 120 pixels
    const Row rows[] = {
        { "room 51: 8 fit, 7 are kept", true, 60, "AAAAAAA..." },
        { "no room for a letter: the dots alone", true, 12, "..." },
        { "wide enough: the whole text", true, 120, nullptr },
        { "cut flag off: the whole text", false, 60, nullptr },
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.shows);
        ZtStaticText label(&rig.blue);
        label.setBounds(0, 0, row.width, 14);
        label.setCutText(row.cut);
        label.setText(twenty);
        EXPECT_EQ(label.getShownText(), row.shown != nullptr ? juce::String(row.shown) : twenty);
    }
    // Drawn centred: 42 + 9 = 51 pixels from x = 4; the dots from x = 46.
    ZtStaticText label(&rig.blue);
    label.setBounds(0, 0, 60, 14);
    label.setCutText(true);
    label.setText(twenty);
    const juce::Image shot = RenderComponent(label);
    EXPECT_EQ(IndexAt(shot, 3, 7), -1);
    EXPECT_EQ(IndexAt(shot, 4, 7), kBlueGlyphBase + Glyph('A'));
    EXPECT_EQ(IndexAt(shot, 44, 7), kBlueGlyphBase + Glyph('A'));
    EXPECT_EQ(IndexAt(shot, 46, 7), kBlueGlyphBase + Glyph('.'));
    EXPECT_EQ(IndexAt(shot, 52, 7), kBlueGlyphBase + Glyph('.'));
    EXPECT_EQ(IndexAt(shot, 55, 7), -1);
}

TEST_F(TextWidgetsTest, SetTextRepaintsOnlyOnChange)
{
    struct Counting : ZtStaticText
    {
        using ZtStaticText::ZtStaticText;
        void paint(juce::Graphics& g) override
        {
            ++paints;
            ZtStaticText::paint(g);
        }
        int paints = 0;
    };
    WidgetHost host(*rig.processor);
    Counting label(&rig.blue);
    host.addAndMakeVisible(label);
    label.setBounds(10, 10, 60, 14);
    DesktopWindow window(host);
    label.setText("abc");
    PumpMessages(60);
    const int afterChange = label.paints;
    EXPECT_GT(afterChange, 0);
    label.setText("abc");
    PumpMessages(60);
    EXPECT_EQ(label.paints, afterChange);
}

// ---------------------------------------------------------------- value fields

namespace
{
constexpr int kOutputGain = 25;
constexpr int kWetMix = 23;
constexpr int kLateMix = 24;

// Three value fields; their focus order (1, 2, 3) differs from their places.
class FieldsTest : public TextWidgetsTest
{
protected:
    FieldsTest()
        : host(*rig.processor), gain(&rig.blue, &rig.blueNeg), wet(&rig.blue, &rig.blueNeg),
          late(&rig.blue, &rig.blueNeg)
    {
        ZtEditText* fields[] = { &gain, &wet, &late };
        const int indices[] = { kOutputGain, kWetMix, kLateMix };
        const juce::Rectangle<int> places[] = { { 20, 150, 60, 14 }, { 20, 20, 60, 14 }, { 200, 80, 60, 14 } };
        for (int i = 0; i < 3; ++i)
        {
            fields[i]->setParameter(rig.processor.get(), indices[i]);
            fields[i]->setExplicitFocusOrder(i + 1);
            fields[i]->setBounds(places[i]);
            host.addAndMakeVisible(*fields[i]);
        }
    }

    juce::String CanonicalText(int index) const
    {
        ZtParameter* p = rig.processor->getParameter(index);
        return p->getTextWithUnits(p->getValue());
    }
    juce::Point<float> CentreOf(const juce::Component& c) const { return c.getBounds().getCentre().toFloat(); }
    // Just right of the last character of a field.
    juce::Point<float> PastTextOf(const juce::Component& c) const
    {
        return { static_cast<float>(c.getRight() - 1), static_cast<float>(c.getBounds().getCentreY()) };
    }
    void Key(DesktopWindow& window, int code, juce::ModifierKeys mods = {}, juce::juce_wchar c = 0)
    {
        EXPECT_TRUE(window.PressKey(juce::KeyPress(code, mods, c)));
    }

    WidgetHost host;
    ZtEditText gain;
    ZtEditText wet;
    ZtEditText late;
};
}  // namespace

TEST_F(FieldsTest, TypedTextCommitsThroughTheParameterOnReturn)
{
    DesktopWindow window(host);
    HostRecorder recorder(*rig.processor);
    EXPECT_EQ(gain.getText(), CanonicalText(kOutputGain));
    EXPECT_FALSE(gain.getWantsKeyboardFocus());  // only a click gives it the focus

    window.DoubleClick(CentreOf(gain));
    ASSERT_TRUE(gain.hasKeyboardFocus(false));
    EXPECT_EQ(gain.getSelectionStart(), 0);
    EXPECT_EQ(gain.getSelectionEnd(), gain.getText().length());

    // The first key replaces the whole selection.
    window.TypeText("-6");
    EXPECT_EQ(gain.getText(), "-6");
    window.TypeText("5");
    EXPECT_EQ(gain.getText(), "-65");
    Key(window, juce::KeyPress::backspaceKey, {}, 8);
    EXPECT_EQ(gain.getText(), "-6");
    Key(window, juce::KeyPress::returnKey, {}, 13);

    ZtParameter* param = rig.processor->getParameter(kOutputGain);
    EXPECT_FLOAT_EQ(param->getPlainValue(), -6.0f);
    EXPECT_EQ(gain.getText(), CanonicalText(kOutputGain));
    EXPECT_FALSE(gain.hasKeyboardFocus(false));
    EXPECT_FALSE(gain.getWantsKeyboardFocus());
    // One gesture around the value, so the host's control and automation follow.
    EXPECT_EQ(recorder.Describe(),
              (std::vector<std::string> { "begin 25", "change 25 " + juce::String(param->getValue()).toStdString(),
                                          "end 25" }));
}

TEST_F(FieldsTest, EscapeCommitsLikeReturn)
{
    DesktopWindow window(host);
    window.DoubleClick(CentreOf(wet));
    window.TypeText("12");
    Key(window, juce::KeyPress::escapeKey, {}, 27);
    // Percent records hold fractions: 12 % is 0.12.
    EXPECT_NEAR(rig.processor->getParameter(kWetMix)->getPlainValue(), 0.12f, 1e-6f);
    EXPECT_EQ(wet.getText(), CanonicalText(kWetMix));
    EXPECT_FALSE(wet.hasKeyboardFocus(false));
}

TEST_F(FieldsTest, UnparsableTextShowsWhatTheParameterTook)
{
    DesktopWindow window(host);
    window.DoubleClick(CentreOf(gain));
    window.TypeText("loud");
    Key(window, juce::KeyPress::returnKey, {}, 13);
    ZtParameter* param = rig.processor->getParameter(kOutputGain);
    EXPECT_EQ(gain.getText(), param->getTextWithUnits(param->getValueForText("loud")));
}

TEST_F(FieldsTest, TabMovesThroughTheFieldsInFocusOrderAndWraps)
{
    DesktopWindow window(host);
    window.Click(CentreOf(gain));
    ASSERT_TRUE(gain.hasKeyboardFocus(false));
    window.DoubleClick(CentreOf(gain));
    window.TypeText("-3");

    // Tab commits, then the next field by focus order takes the focus, all selected.
    Key(window, juce::KeyPress::tabKey, {}, 9);
    EXPECT_FLOAT_EQ(rig.processor->getParameter(kOutputGain)->getPlainValue(), -3.0f);
    ASSERT_TRUE(wet.hasKeyboardFocus(false));
    EXPECT_EQ(wet.getSelectionStart(), 0);
    EXPECT_EQ(wet.getSelectionEnd(), wet.getText().length());
    EXPECT_FALSE(gain.getWantsKeyboardFocus());

    Key(window, juce::KeyPress::tabKey, {}, 9);
    EXPECT_TRUE(late.hasKeyboardFocus(false));
    Key(window, juce::KeyPress::tabKey, {}, 9);  // wraps to the first
    EXPECT_TRUE(gain.hasKeyboardFocus(false));
    Key(window, juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 9);  // back, wrapping
    EXPECT_TRUE(late.hasKeyboardFocus(false));
    Key(window, juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 9);
    EXPECT_TRUE(wet.hasKeyboardFocus(false));

    // The field reached by Tab has everything selected: a key replaces it all.
    window.TypeText("7");
    EXPECT_EQ(wet.getText(), "7");
}

TEST_F(FieldsTest, ArrowsBackspaceAndDeleteEditAtTheCaret)
{
    DesktopWindow window(host);
    window.Click(CentreOf(late));
    late.setText("1234");
    late.setSelection(3, 3);
    ASSERT_EQ(late.getCaret(), 3);
    const auto shift = juce::ModifierKeys::shiftModifier;

    // Shift+Left from caret 3 selects character 2; Left collapses to its start.
    Key(window, juce::KeyPress::leftKey, shift);
    EXPECT_EQ(late.getSelectionStart(), 2);
    EXPECT_EQ(late.getSelectionEnd(), 3);
    EXPECT_EQ(late.getAnchor(), 3);
    Key(window, juce::KeyPress::leftKey);
    EXPECT_EQ(late.getSelectionStart(), late.getSelectionEnd());
    EXPECT_EQ(late.getCaret(), 2);

    // Shift+Right twice from 2 selects [2, 4); Right collapses to the end.
    Key(window, juce::KeyPress::rightKey, shift);
    Key(window, juce::KeyPress::rightKey, shift);
    EXPECT_EQ(late.getSelectionStart(), 2);
    EXPECT_EQ(late.getSelectionEnd(), 4);
    Key(window, juce::KeyPress::rightKey, shift);  // stops at the end
    EXPECT_EQ(late.getCaret(), 4);
    Key(window, juce::KeyPress::deleteKey, {}, 127);  // deletes the selection
    EXPECT_EQ(late.getText(), "12");
    EXPECT_EQ(late.getCaret(), 2);

    Key(window, juce::KeyPress::deleteKey, {}, 127);  // at the end: nothing
    EXPECT_EQ(late.getText(), "12");
    Key(window, juce::KeyPress::leftKey);
    Key(window, juce::KeyPress::leftKey);
    Key(window, juce::KeyPress::leftKey);  // stops at 0
    EXPECT_EQ(late.getCaret(), 0);
    Key(window, juce::KeyPress::backspaceKey, {}, 8);  // at 0: nothing
    EXPECT_EQ(late.getText(), "12");
    Key(window, juce::KeyPress::deleteKey, {}, 127);
    EXPECT_EQ(late.getText(), "2");
    window.TypeText("9");
    EXPECT_EQ(late.getText(), "92");
    EXPECT_EQ(late.getCaret(), 1);
}

TEST_F(FieldsTest, OnlyPrintableCharactersBecomeText)
{
    DesktopWindow window(host);
    window.Click(CentreOf(late));
    late.setText("5");
    late.setSelection(1, 1);
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    // Ctrl+A and Ctrl+Minus arrive with their key codes and control characters.
    Key(window, 'A', ctrl, 1);
    Key(window, '-', ctrl, 31);
    Key(window, 'C', ctrl, 0);
    Key(window, juce::KeyPress::F1Key);
    EXPECT_EQ(late.getText(), "5");
    // Number-pad digits come with extended key codes and still type.
    Key(window, juce::KeyPress::numberPad0, {}, '0');
    Key(window, 'x', {}, 'x');
    EXPECT_EQ(late.getText(), "50x");
}

TEST_F(FieldsTest, ClicksPlaceTheCaretAndDragsSelect)
{
    DesktopWindow window(host);
    gain.setText("ABCD");  // 24 pixels, centred in 60: from x = 18
    const float y = static_cast<float>(gain.getBounds().getCentreY());
    const float x0 = static_cast<float>(gain.getX() + 18);

    window.Click(PastTextOf(gain));
    EXPECT_EQ(gain.getCaret(), 4);
    // Left of a character's middle is before it, at or right of it after it.
    window.Click({ x0 + 8.0f, y });
    EXPECT_EQ(gain.getCaret(), 1);
    window.Click({ x0 + 9.0f, y });
    EXPECT_EQ(gain.getCaret(), 2);
    window.Click({ static_cast<float>(gain.getX()), y });
    EXPECT_EQ(gain.getCaret(), 0);

    // A drag from before "B" to past the end selects "BCD"; Shift-click extends from the anchor.
    window.PressMouse({ x0 + 4.0f, y });
    window.DragMouse({ x0 + 12.0f, y });
    window.DragMouse(PastTextOf(gain));
    window.ReleaseMouse(PastTextOf(gain));
    EXPECT_EQ(gain.getSelectionStart(), 1);
    EXPECT_EQ(gain.getSelectionEnd(), 4);
    window.Click({ x0 + 14.0f, y }, juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ(gain.getSelectionStart(), 1);
    EXPECT_EQ(gain.getSelectionEnd(), 2);
}

TEST_F(FieldsTest, ADisabledFieldTakesNoFocusAndSwallowsKeys)
{
    DesktopWindow window(host);
    gain.setEnabled(false);
    const juce::String before = gain.getText();
    window.Click(CentreOf(gain));
    EXPECT_FALSE(gain.hasKeyboardFocus(false));
    EXPECT_TRUE(gain.keyPressed(juce::KeyPress('7', {}, '7')));
    EXPECT_TRUE(gain.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_EQ(gain.getText(), before);
}

TEST_F(FieldsTest, FocusLossCollapsesWithoutCommitting)
{
    DesktopWindow window(host);
    const float before = rig.processor->getParameter(kOutputGain)->getPlainValue();
    window.DoubleClick(CentreOf(gain));
    window.TypeText("-20");
    juce::Component::unfocusAllComponents();
    PumpMessages(10);
    EXPECT_FALSE(gain.isEditing());
    EXPECT_EQ(gain.getCaret(), 0);
    EXPECT_EQ(gain.getSelectionStart(), gain.getSelectionEnd());
    EXPECT_FLOAT_EQ(rig.processor->getParameter(kOutputGain)->getPlainValue(), before);
    // What was typed is dropped: the field shows the parameter's text again.
    ZtParameter* param = rig.processor->getParameter(kOutputGain);
    EXPECT_EQ(gain.getText(), param->getTextWithUnits(param->getValue()));
}

TEST_F(FieldsTest, KeysAndFocusChangesAreLoggedAtInfo)
{
    DesktopWindow window(host);
    LogCapture log(3);
    window.Click(CentreOf(gain));
    Key(window, juce::KeyPress::backspaceKey, {}, 8);
    Key(window, juce::KeyPress::leftKey);
    window.TypeText("4");
    EXPECT_TRUE(log.Contains("keyPressed: 8 (backspace)"));
    EXPECT_TRUE(log.Contains("(left)"));
    EXPECT_TRUE(log.Contains("keyPressed: 52 (4)"));
    EXPECT_TRUE(log.Contains("focusGained cause "));
}

TEST_F(FieldsTest, AFieldWithoutProcessorKeepsItsText)
{
    ZtEditText loose(&rig.blue, &rig.blueNeg);
    loose.setText("abc");
    loose.commitText();
    loose.updateText();
    EXPECT_EQ(loose.getText(), "abc");
    ZtEditText outside(&rig.blue, &rig.blueNeg);
    outside.setParameter(rig.processor.get(), 99);
    outside.setText("abc");
    outside.commitText();
    EXPECT_EQ(outside.getText(), "abc");
}

TEST_F(FieldsTest, CaretBlinksBetweenTwoGreysAndSelectionUsesTheSecondFont)
{
    DesktopWindow window(host);
    gain.setText("ABCD");
    window.Click(PastTextOf(gain));
    ASSERT_TRUE(gain.isEditing());
    // Caret after "ABCD": 18 + 24 = 42, two pixels wide, as tall as the font.
    const juce::Image lit = RenderComponent(gain);
    EXPECT_EQ(lit.getPixelAt(42, 0), juce::Colour(0xffd3d3d3));
    EXPECT_EQ(lit.getPixelAt(43, 13), juce::Colour(0xffd3d3d3));
    EXPECT_NE(lit.getPixelAt(44, 5), juce::Colour(0xffd3d3d3));
    gain.timerCallback();
    EXPECT_FALSE(gain.isCaretVisible());
    const juce::Image dark = RenderComponent(gain);
    EXPECT_EQ(dark.getPixelAt(42, 0), juce::Colour(0xff555555));
    SavePng(dark, "widgets-edit-caret");

    // "BC" selected: drawn from the selection font, the rest from the main font,
    // each in its place; the (dark) caret now stands at 36, before "D".
    gain.setSelection(1, 3);
    const juce::Image selected = RenderComponent(gain);
    EXPECT_EQ(IndexAt(selected, 18, 7), kBlueGlyphBase + Glyph('A'));
    EXPECT_EQ(IndexAt(selected, 24, 7), kBlueNegGlyphBase + Glyph('B'));
    EXPECT_EQ(IndexAt(selected, 35, 7), kBlueNegGlyphBase + Glyph('C'));  // fills its whole cell
    EXPECT_EQ(selected.getPixelAt(36, 7), juce::Colour(0xff555555));
    EXPECT_EQ(IndexAt(selected, 38, 7), kBlueGlyphBase + Glyph('D'));
    SavePng(selected, "widgets-edit-selection");

    // Without the focus there is no caret (the field shows its parameter's text
    // again, here set back to the same text).
    juce::Component::unfocusAllComponents();
    PumpMessages(10);
    gain.setText("ABCD");
    const juce::Image idle = RenderComponent(gain);
    EXPECT_EQ(IndexAt(idle, 42, 7), -1);
    EXPECT_NE(idle.getPixelAt(42, 7), juce::Colour(0xff555555));
}
