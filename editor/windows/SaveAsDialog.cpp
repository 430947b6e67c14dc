/*
 * Builds the name prompt and turns its outcome into a single callback. The buttons and the Return
 * key end the modal state of the top-level window with 1 or 0. The callback that Run handed to
 * ZtWindows::RunModal then reads the typed text out of the content and passes it on with the
 * result. Save As and Rename differ only in their title and starting text.
 */
#include "SaveAsDialog.h"

#include "ModalWindows.h"

SaveAsPresetComponent::SaveAsPresetComponent(const juce::String& initialName)
    : nameLabel("new label", "Preset Name:"), presetName("presetName"), cancelButton("cancelButton"), okButton("OK")
{
    nameLabel.setFont(ZtWindows::LabelFont());
    nameLabel.setJustificationType(juce::Justification::centredLeft);
    nameLabel.setEditable(false, false, false);
    nameLabel.setBounds(16, 16, 96, 24);
    addAndMakeVisible(nameLabel);

    presetName.setMultiLine(false);
    presetName.setReturnKeyStartsNewLine(false);
    presetName.setReadOnly(false);
    presetName.setScrollbarsShown(true);
    presetName.setCaretVisible(true);
    presetName.setPopupMenuEnabled(true);
    presetName.setText({});
    presetName.setBounds(120, 16, 272, 24);
    presetName.addListener(this);
    addAndMakeVisible(presetName);

    ZtWindows::AddTextButton(cancelButton, "Cancel", { 24, 64, 104, 24 }, this, *this);
    // The right edge, 288 + 104 = 392, lines up with the name field's 120 + 272 and leaves 16
    // pixels to kWidth.
    ZtWindows::AddTextButton(okButton, "OK", { 288, 64, 104, 24 }, this, *this);

    setSize(kWidth, kHeight);
    presetName.setText(initialName, true);
    // Must follow setText: only text already in the field gets selected.
    presetName.selectAll();
}

SaveAsPresetComponent::~SaveAsPresetComponent()
{
    presetName.removeListener(this);
    cancelButton.removeListener(this);
    okButton.removeListener(this);
}

void SaveAsPresetComponent::paint(juce::Graphics& g) { g.fillAll(juce::Colour(ZtWindows::kContentFill)); }

void SaveAsPresetComponent::buttonClicked(juce::Button* button)
{
    if (button == &cancelButton)
        ZtWindows::ExitTopLevelModal(*this, 0);
    else if (button == &okButton)
        ZtWindows::ExitTopLevelModal(*this, 1);
}

void SaveAsPresetComponent::textEditorReturnKeyPressed(juce::TextEditor&) { ZtWindows::ExitTopLevelModal(*this, 1); }

// ---------------------------------------------------------------- the window

PresetNameDialog::PresetNameDialog(const juce::String& title)
    : juce::DialogWindow(title, juce::Colour(ZtWindows::kDialogBackground), true, true, 1.0f)
{
}

// DocumentWindow's own version only asserts, so the close button needs this override to end the
// dialog.
void PresetNameDialog::closeButtonPressed() { exitModalState(0); }

SaveAsPresetComponent* PresetNameDialog::getNameContent() const
{
    // Null when there is no content or it is of another type; Run's callback allows for that.
    return dynamic_cast<SaveAsPresetComponent*>(getContentComponent());
}

void PresetNameDialog::Run(juce::Component* openedFrom, const juce::String& initialName, Done done)
{
    auto* content = new SaveAsPresetComponent(initialName);
    ZtWindows::ShowDialog(*this, content);
    // Typing goes to the name field at once.
    content->getNameField().grabKeyboardFocus();
    // Turns null if the window is deleted; the callback would then pass an empty name instead of
    // reading a dead window.
    juce::Component::SafePointer<PresetNameDialog> self(this);
    ZtWindows::RunModal(this, openedFrom, [self, done](int result) {
        const juce::String name = self != nullptr && self->getNameContent() != nullptr
                                      ? self->getNameContent()->getPresetName()
                                      : juce::String();
        // A cancel passes the typed text too, so done has to look at confirmed before using the
        // name.
        if (done)
            done(result != 0, name);
    });
}

SaveAsDialog::SaveAsDialog() : PresetNameDialog("Save As") {}

SaveAsDialog* SaveAsDialog::Launch(juce::Component* openedFrom, Done done)
{
    auto* window = new SaveAsDialog();
    window->Run(openedFrom, {}, std::move(done));
    return window;
}
