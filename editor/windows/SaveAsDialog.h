// The Save As window, which asks for the name of a new user preset, and its
// content, which the Rename window of the preset manager reuses. Message thread.
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class SaveAsPresetComponent : public juce::Component, public juce::TextEditor::Listener, public juce::Button::Listener
{
public:
    static constexpr int kWidth = 408;
    static constexpr int kHeight = 104;

    // The field starts with initialName, all of it selected (typing replaces it).
    explicit SaveAsPresetComponent(const juce::String& initialName);
    ~SaveAsPresetComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override {}
    void buttonClicked(juce::Button* button) override;
    void textEditorReturnKeyPressed(juce::TextEditor& editor) override;
    void textEditorTextChanged(juce::TextEditor&) override {}
    // Escape in the field is not a cancel: the content ignores it.
    void textEditorEscapeKeyPressed(juce::TextEditor&) override {}
    void textEditorFocusLost(juce::TextEditor&) override {}

    // The name as typed (UTF-8 when stored).
    juce::String getPresetName() const { return presetName.getText(); }
    juce::TextEditor& getNameField() { return presetName; }

private:
    juce::Label nameLabel;
    juce::TextEditor presetName;
    juce::TextButton cancelButton;
    juce::TextButton okButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SaveAsPresetComponent)
};

// A window that asks for a preset name: result 1 for OK (button or Return), 0
// for Cancel, the close button or Escape.
class PresetNameDialog : public juce::DialogWindow
{
public:
    using Done = std::function<void(bool confirmed, const juce::String& name)>;

    void closeButtonPressed() override;
    SaveAsPresetComponent* getNameContent() const;

protected:
    explicit PresetNameDialog(const juce::String& title);
    // Shows the window with a new content holding initialName and runs it;
    // done hears the result and the typed name. The window closes with
    // openedFrom (ZtWindows::RunModal).
    void Run(juce::Component* openedFrom, const juce::String& initialName, Done done);
};

class SaveAsDialog : public PresetNameDialog
{
public:
    // Opens "Save As" with an empty name and returns the window (JUCE deletes it
    // after done has run). It closes unseen with openedFrom (ZtWindows::RunModal),
    // done not run.
    static SaveAsDialog* Launch(juce::Component* openedFrom, Done done);

private:
    SaveAsDialog();
};
