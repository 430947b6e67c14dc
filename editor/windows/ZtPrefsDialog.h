// The preferences dialog: a property panel of choices above OK and Cancel. The
// processor's showPreferences builds the choices, runs the dialog without a modal
// loop and, on OK only, writes every choice back to the preferences file.
// Message thread.
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class ZtProcessor;

// The choice lists, in the order the dialog offers them.
juce::Array<juce::var> getInterfaceScaleValues(ZtProcessor& processor);
juce::StringArray getInterfaceScaleNames(ZtProcessor& processor);
juce::Array<juce::var> getKnobDragModeValues();
juce::StringArray getKnobDragModeNames();
juce::Array<juce::var> getMeterTimeValues();
juce::StringArray getMeterTimeNames();
juce::Array<juce::var> getLogLevelValues();
juce::StringArray getLogLevelNames();

// The settings one dialog edits: each a preference key bound to a value that
// holds the setting while the dialog is open, and the panel that shows them.
class ZtPrefsSession
{
public:
    ZtPrefsSession();
    ~ZtPrefsSession();

    // The framework's four settings ("Logging:" shown only when asked for, but
    // written back in any case).
    void addCommonChoices(ZtProcessor& processor, bool showLogging);
    void addChoice(const juce::String& label, const juce::String& key, int current, const juce::StringArray& names,
                   const juce::Array<juce::var>& values, bool shown = true);
    void addSwitch(const juce::String& label, const juce::String& key, bool current);
    // Adds the shown property components to the panel as one section.
    void finish();

    // Writes every setting to set in the order it was added: ints, and switches
    // as bools.
    void writeTo(juce::PropertySet& set) const;

    juce::PropertyPanel& getPanel() { return *panel; }
    int getNumShown() const { return static_cast<int>(shown.size()); }

private:
    struct Setting
    {
        juce::String key;
        juce::Value value;
        bool isSwitch;
    };
    std::vector<Setting> settings;
    juce::Array<juce::PropertyComponent*> shown;  // handed to the panel by finish
    std::unique_ptr<juce::PropertyPanel> panel;
};

// The panel's look: JUCE's own, except for the label column. JUCE's is 200
// pixels whatever the labels, and its label area reaches past it by the indent,
// so the longest label ("Lock wet/dry mix and gain") ran up against the switch
// beside it. Here the column is as wide as the widest label needs (the font is
// the platform's, so it is measured), and a label ends a gap before its control.
class ZtPrefsLookAndFeel : public juce::LookAndFeel_V4
{
public:
    static constexpr int kLabelIndent = 10;      // pixels left of a label, as JUCE's own panel has them
    static constexpr int kLabelGap = 24;         // pixels between a label and its control
    static constexpr int kMinLabelColumn = 200;  // JUCE's column: short labels keep it
    static constexpr int kMinControlWidth = 160;

    // The font JUCE's labels use for a row of that height.
    static juce::Font labelFont(int rowHeight);
    // Widens the label column for every property component below root (at most
    // to leave kMinControlWidth of width); run before they are laid out.
    void fitLabelColumn(juce::Component& root, int width);

    juce::Rectangle<int> getPropertyComponentContentPosition(juce::PropertyComponent& component) override;
    void drawPropertyComponentLabel(juce::Graphics& g, int width, int height,
                                    juce::PropertyComponent& component) override;
    // Where a label is drawn, in the property component's pixels.
    juce::Rectangle<int> getLabelArea(juce::PropertyComponent& component);

private:
    int labelColumn = kMinLabelColumn;
};

class ZtPrefsComponent : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int kWidth = 400;

    // panel is shown here but stays its session's.
    explicit ZtPrefsComponent(juce::PropertyPanel& panel);
    ~ZtPrefsComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override {}
    void buttonClicked(juce::Button* button) override;

private:
    juce::PropertyPanel& panel;
    ZtPrefsLookAndFeel lookAndFeel;  // the panel's while it is shown here
    juce::TextButton okButton;
    juce::TextButton cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZtPrefsComponent)
};

class ZtPrefsDialog : public juce::DialogWindow
{
public:
    // Opens the dialog on session (taken over) and returns it; done hears the
    // modal result (1 OK, 0 Cancel, close button or Escape) with the session.
    // The dialog closes unseen with openedFrom (ZtWindows::RunModal).
    static ZtPrefsDialog* Launch(juce::Component* openedFrom, std::unique_ptr<ZtPrefsSession> session,
                                 std::function<void(int result, ZtPrefsSession& session)> done);

    // What showPreferences does with its choices: runs the dialog and, on OK
    // only, writes them to processor's preferences file; onDone hears whether OK
    // was chosen, unless the processor or openedFrom is gone by then.
    static void RunFor(ZtProcessor& processor, juce::Component* openedFrom, std::unique_ptr<ZtPrefsSession> session,
                       std::function<void(bool confirmed)> onDone);

    explicit ZtPrefsDialog(std::unique_ptr<ZtPrefsSession> session);
    ~ZtPrefsDialog() override;
    void closeButtonPressed() override;

private:
    std::unique_ptr<ZtPrefsSession> session;  // outlives the content, which shows its panel
};
