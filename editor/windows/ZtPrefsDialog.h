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
    juce::TextButton okButton;
    juce::TextButton cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZtPrefsComponent)
};

class ZtPrefsDialog : public juce::DialogWindow
{
public:
    // Opens the dialog on session (taken over) and returns it; done hears the
    // modal result (1 OK, 0 Cancel, close button or Escape) with the session.
    static ZtPrefsDialog* Launch(std::unique_ptr<ZtPrefsSession> session,
                                 std::function<void(int result, ZtPrefsSession& session)> done);

    // What showPreferences does with its choices: runs the dialog and, on OK
    // only, writes them to processor's preferences file; onDone hears whether OK
    // was chosen, unless the processor is gone by then.
    static void RunFor(ZtProcessor& processor, std::unique_ptr<ZtPrefsSession> session,
                       std::function<void(bool confirmed)> onDone);

    explicit ZtPrefsDialog(std::unique_ptr<ZtPrefsSession> session);
    ~ZtPrefsDialog() override;
    void closeButtonPressed() override;

private:
    std::unique_ptr<ZtPrefsSession> session;  // outlives the content, which shows its panel
};
