/*
 * Shows a set of preference choices in a modal window and writes them back when OK is chosen. A
 * ZtPrefsSession holds each setting in a juce::Value that it shares with the property component on
 * screen, so edits reach the session without a copying step. The order of calls is the add
 * methods, then finish, then opening the dialog; RunFor does the last two and calls writeTo on OK.
 * The content takes its height from the panel and lends it a look that widens the label column.
 * The dialog owns the session, and the content has to go before it.
 */
#include "ZtPrefsDialog.h"

#include <cmath>

#include "ModalWindows.h"
#include "ZtPrefsFile.h"
#include "ZtProcessor.h"

namespace
{
// The panel starts one pixel down; the buttons sit 12 pixels below it and the
// component ends 48 pixels below it.
constexpr int kPanelTop = 1;
constexpr int kButtonGap = 12;
constexpr int kBottomMargin = 48;
// Tall enough for any number of choices while the panel works out its height.
constexpr int kLayoutHeight = 4096;

// Makes int vars, the type addChoice starts its Value with, so the current setting can be matched
// against the list.
juce::Array<juce::var> Vars(std::initializer_list<int> values)
{
    juce::Array<juce::var> vars;
    for (int v : values)
        vars.add(v);
    return vars;
}
}  // namespace

// Values and names walk the same list in the same order, so entry i of one labels entry i of the
// other.
juce::Array<juce::var> getInterfaceScaleValues(ZtProcessor& processor)
{
    juce::Array<juce::var> values;
    for (int percent : processor.getInterfaceScales())
        values.add(percent);
    return values;
}

// The doubled percent sign prints as one: 150 becomes "150%".
juce::StringArray getInterfaceScaleNames(ZtProcessor& processor)
{
    juce::StringArray names;
    for (int percent : processor.getInterfaceScales())
        names.add(juce::String::formatted("%d%%", percent));
    return names;
}

// Pairs by position with getKnobDragModeNames: 2 is "Vertical". The number is what gets stored, so
// reordering the names alone would change what a saved setting means.
juce::Array<juce::var> getKnobDragModeValues() { return Vars({ 0, 1, 2, 3 }); }

juce::StringArray getKnobDragModeNames() { return { "Circular", "Horizontal", "Vertical", "Horizontal & Vertical" }; }

// The milliseconds themselves are stored, not a list position: the third entry stores 100.
juce::Array<juce::var> getMeterTimeValues() { return Vars({ 25, 50, 100, 250, 500 }); }

juce::StringArray getMeterTimeNames() { return { "25 msec", "50 msec", "100 msec", "250 msec", "500 msec" }; }

juce::Array<juce::var> getLogLevelValues() { return Vars({ 0, 1, 2, 3, 4, 5 }); }

juce::StringArray getLogLevelNames() { return { "None", "Critical", "Error", "Info", "Debug", "Detailed" }; }

// ---------------------------------------------------------------- session

ZtPrefsSession::ZtPrefsSession() : panel(std::make_unique<juce::PropertyPanel>()) {}

// The panel's property components hold the values: they go first.
ZtPrefsSession::~ZtPrefsSession() { panel.reset(); }

void ZtPrefsSession::addCommonChoices(ZtProcessor& processor, bool showLogging)
{
    addChoice("Interface scale:", ZtPrefs::kInterfaceScale, processor.getInterfaceScaleSetting(),
              getInterfaceScaleNames(processor), getInterfaceScaleValues(processor));
    addChoice("Knob drag mode:", ZtPrefs::kKnobDragMode, processor.getKnobDragModeSetting(), getKnobDragModeNames(),
              getKnobDragModeValues());
    addChoice("Meter update time:", ZtPrefs::kMeterUpdateMsec, processor.getMeterUpdateMsecSetting(),
              getMeterTimeNames(), getMeterTimeValues());
    addChoice("Logging:", ZtPrefs::kLogLevel, processor.getLogLevelSetting(), getLogLevelNames(), getLogLevelValues(),
              showLogging);
}

void ZtPrefsSession::addChoice(const juce::String& label, const juce::String& key, int current,
                               const juce::StringArray& names, const juce::Array<juce::var>& values, bool show)
{
    // Growing the vector may move the settings, but the property component keeps its own Value on
    // the same source, so the two stay bound.
    settings.push_back({ key, juce::Value(current), false });
    if (show)
        shown.add(new juce::ChoicePropertyComponent(settings.back().value, label, names, values));
}

void ZtPrefsSession::addSwitch(const juce::String& label, const juce::String& key, bool current)
{
    settings.push_back({ key, juce::Value(current), true });
    shown.add(new juce::BooleanPropertyComponent(settings.back().value, label, {}));
}

void ZtPrefsSession::finish()
{
    panel->addProperties(shown);  // one section; the panel owns them
    // The panel owns the components now, so the pointers are dropped; getNumShown returns 0 from
    // here on.
    shown.clear();
}

void ZtPrefsSession::writeTo(juce::PropertySet& set) const
{
    for (const Setting& s : settings)
    {
        // The cast fixes the stored type by the kind of setting, whatever type the control left in
        // the Value.
        if (s.isSwitch)
            set.setValue(s.key, static_cast<bool>(s.value.getValue()));
        else
            set.setValue(s.key, static_cast<int>(s.value.getValue()));
    }
}

// ---------------------------------------------------------------- content

juce::Font ZtPrefsLookAndFeel::labelFont(int rowHeight)
{
    // The height JUCE's own labels use, so every row keeps its font.
    return juce::Font(static_cast<float>(juce::jmin(rowHeight, 24)) * 0.65f);
}

// Measures each label in the font its row will be drawn with and keeps the widest. With no
// property component below root, the column falls back to kMinLabelColumn.
void ZtPrefsLookAndFeel::fitLabelColumn(juce::Component& root, int width)
{
    float widest = 0.0f;
    // A std::function, so that the lambda can call itself. The whole tree is walked because a
    // PropertyPanel nests its properties several components deep.
    std::function<void(juce::Component&)> visit = [&](juce::Component& c) {
        if (auto* property = dynamic_cast<juce::PropertyComponent*>(&c))
            widest =
                juce::jmax(widest, labelFont(property->getPreferredHeight()).getStringWidthFloat(property->getName()));
        for (juce::Component* child : c.getChildren())
            visit(*child);
    };
    visit(root);
    const int needed = kLabelIndent + static_cast<int>(std::ceil(widest)) + kLabelGap;
    // With width 400 the column may reach 240: a widest label of 230.4 needs 10 + 231 + 24 = 265
    // and gets 240, while one of 150.2 needs 185 and gets 200. The inner jmax keeps the upper
    // limit from falling below the lower one when width is under 360.
    labelColumn = juce::jlimit(kMinLabelColumn, juce::jmax(kMinLabelColumn, width - kMinControlWidth), needed);
}

juce::Rectangle<int> ZtPrefsLookAndFeel::getPropertyComponentContentPosition(juce::PropertyComponent& component)
{
    const juce::Rectangle<int> own = LookAndFeel_V4::getPropertyComponentContentPosition(component);
    // Only the left edge moves. The limits keep it inside JUCE's rectangle, so a narrow row leaves
    // a control of zero width, not a negative one.
    return own.withLeft(juce::jlimit(own.getX(), own.getRight(), labelColumn));
}

juce::Rectangle<int> ZtPrefsLookAndFeel::getLabelArea(juce::PropertyComponent& component)
{
    const juce::Rectangle<int> content = getPropertyComponentContentPosition(component);
    // Takes off again what fitLabelColumn added: a widest label of 196 makes the column 230, and
    // 230 - 24 - 10 gives back 196.
    return { kLabelIndent, content.getY(), juce::jmax(0, content.getX() - kLabelGap - kLabelIndent),
             content.getHeight() };
}

void ZtPrefsLookAndFeel::drawPropertyComponentLabel(juce::Graphics& g, int, int height,
                                                    juce::PropertyComponent& component)
{
    const float alpha = component.isEnabled() ? 1.0f : 0.6f;
    g.setColour(component.findColour(juce::PropertyComponent::labelTextColourId).withMultipliedAlpha(alpha));
    // The same font rule that fitLabelColumn measured with; a different one here would make the
    // measured column wrong.
    g.setFont(labelFont(height));
    // A label wider than the widest column allowed is squeezed into its area,
    // never drawn over its control.
    g.drawFittedText(component.getName(), getLabelArea(component), juce::Justification::centredLeft, 2);
}

ZtPrefsComponent::ZtPrefsComponent(juce::PropertyPanel& p)
    : panel(p), okButton("okButton"), cancelButton("cancelButton")
{
    // Has to come before the look is set and the panel gets its bounds, since the rows are laid
    // out with the column found here.
    lookAndFeel.fitLabelColumn(panel, kWidth);
    panel.setLookAndFeel(&lookAndFeel);
    // The panel lays its properties out for its width; then its content height
    // is known.
    panel.setBounds(0, kPanelTop, kWidth, kLayoutHeight);
    const int h = panel.getTotalContentHeight();
    // Cut down to its content, the panel has nothing to scroll.
    panel.setBounds(0, kPanelTop, kWidth, h);
    addAndMakeVisible(panel);
    // For a content height of 100 the buttons run from 112 to 136 and the component ends at 148.
    ZtWindows::AddTextButton(okButton, "OK", { 296, h + kButtonGap, 80, 24 }, this, *this);
    ZtWindows::AddTextButton(cancelButton, "Cancel", { 24, h + kButtonGap, 80, 24 }, this, *this);
    setSize(kWidth, h + kBottomMargin);
}

// lookAndFeel is a member and dies with this component, so the panel must let go of it first; JUCE
// asserts when a look is deleted while still in use.
ZtPrefsComponent::~ZtPrefsComponent()
{
    // The panel outlives this component (its session owns it).
    panel.setLookAndFeel(nullptr);
    okButton.removeListener(this);
    cancelButton.removeListener(this);
}

void ZtPrefsComponent::paint(juce::Graphics& g) { g.fillAll(juce::Colour(ZtWindows::kContentFill)); }

void ZtPrefsComponent::buttonClicked(juce::Button* button)
{
    if (button == &okButton)
        ZtWindows::ExitTopLevelModal(*this, 1);
    else if (button == &cancelButton)
        ZtWindows::ExitTopLevelModal(*this, 0);
}

// ---------------------------------------------------------------- window

ZtPrefsDialog::ZtPrefsDialog(std::unique_ptr<ZtPrefsSession> s)
    : juce::DialogWindow("Preferences", juce::Colour(ZtWindows::kDialogBackground), true, true, 1.0f),
      session(std::move(s))
{
    // Reads the member, not s, which the initialiser list has already emptied.
    ZtWindows::ShowDialog(*this, new ZtPrefsComponent(session->getPanel()));
}

// Drops the content while session is still alive. Left to the base class, this would happen after
// the members are destroyed, and the content's destructor still touches the session's panel.
ZtPrefsDialog::~ZtPrefsDialog() { clearContentComponent(); }

void ZtPrefsDialog::closeButtonPressed() { exitModalState(0); }

void ZtPrefsDialog::RunFor(ZtProcessor& processor, juce::Component* openedFrom, std::unique_ptr<ZtPrefsSession> session,
                           std::function<void(bool)> onDone)
{
    // Callers add their choices and leave finish to this method.
    session->finish();
    juce::WeakReference<ZtProcessor> weak(&processor);
    Launch(openedFrom, std::move(session), [weak, onDone](int result, ZtPrefsSession& s) {
        ZtProcessor* p = weak.get();
        if (p == nullptr)
            return;  // the plug-in instance is gone: nothing to write to
        const bool confirmed = result != 0;
        // Writing comes before onDone, so the callback already finds the new settings in the
        // preferences.
        if (confirmed)
            s.writeTo(*p->getPrefsFile());
        if (onDone)
            onDone(confirmed);
    });
}

ZtPrefsDialog* ZtPrefsDialog::Launch(juce::Component* openedFrom, std::unique_ptr<ZtPrefsSession> session,
                                     std::function<void(int, ZtPrefsSession&)> done)
{
    auto* window = new ZtPrefsDialog(std::move(session));
    ZtPrefsDialog* w = window;
    // done gets the session by reference and must not keep it: the session dies with the window.
    ZtWindows::RunModal(window, openedFrom, [w, done](int result) {
        // RunModal calls back only while the window exists.
        if (done)
            done(result, *w->session);
    });
    return window;
}
