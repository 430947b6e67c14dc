// The user preset manager: a window in which the user reorders, renames and
// deletes user presets. It works only on the records it is handed (copies made
// by the bank) and knows nothing of banks or files. Message thread.
#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

#include "PresetRecord.h"

class PresetListEditor;

class PresetListItemModel : public juce::ListBoxModel
{
public:
    explicit PresetListItemModel(PresetListEditor& owner) : editor(owner) {}

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent& e) override;
    void selectedRowsChanged(int) override {}
    void deleteKeyPressed(int lastRowSelected) override;

private:
    PresetListEditor& editor;
};

// The list of records being edited. Deleting a row frees its record at once; the
// records left when the window closes belong to whoever handed them over.
class PresetListEditor : public juce::Component
{
public:
    PresetListEditor();

    void resized() override;

    std::vector<PresetRecord*>& getRecords() { return records; }
    juce::ListBox& getListBox() { return listBox; }
    int getSelectedRow() const { return listBox.getSelectedRow(0); }

    void renameSelected();
    void deleteSelected();
    // Moves the selected record by step (-1 up, +1 down) when it can move.
    void moveSelected(int step);

private:
    PresetListItemModel model;
    juce::ListBox listBox;
    std::vector<PresetRecord*> records;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetListEditor)
};

class PresetMgrComponent : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int kWidth = 352;
    static constexpr int kHeight = 408;

    PresetMgrComponent();
    ~PresetMgrComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    void setRecords(const std::vector<PresetRecord*>& records);
    std::vector<PresetRecord*> getRecords() const;
    PresetListEditor& getListEditor() { return listEditor; }

private:
    PresetListEditor listEditor;
    juce::TextButton renameButton;
    juce::TextButton deleteButton;
    juce::TextButton upButton;
    juce::TextButton downButton;
    juce::TextButton cancelButton;
    juce::TextButton okButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetMgrComponent)
};

class PresetMgrWindow : public juce::DocumentWindow
{
public:
    // What the window hands back when it closes: OK or not, and the edited records
    // in their order. Whatever the callback leaves in records is freed.
    using Done = std::function<void(bool confirmed, std::vector<PresetRecord*>& records)>;

    // Opens the window on records (taken over) and returns it; JUCE deletes it
    // after done has run. Deleting it earlier, or deleting openedFrom
    // (ZtWindows::RunModal), frees the records unseen.
    static PresetMgrWindow* Launch(juce::Component* openedFrom, const std::vector<PresetRecord*>& records, Done done);

    PresetMgrWindow();
    ~PresetMgrWindow() override;

    void closeButtonPressed() override;
    PresetMgrComponent& getManager() { return manager; }

private:
    void FreeRecords();

    PresetMgrComponent manager;  // shown as content, not owned by the window's content slot

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetMgrWindow)
};
