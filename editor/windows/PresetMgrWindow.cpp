#include "PresetMgrWindow.h"

#include <algorithm>

#include "ModalWindows.h"
#include "RenameDialog.h"
#include "UserPresetFile.h"

namespace
{
// The frame around the list, one pixel outside it.
constexpr juce::uint32 kListFrame = 0xff808080;
const juce::Rectangle<int> kListBounds(16, 16, 320, 288);
// Row text height as a share of the row height, and its left inset in pixels.
constexpr float kRowTextScale = 0.7f;
constexpr int kRowTextX = 5;
}  // namespace

// ---------------------------------------------------------------- list model

int PresetListItemModel::getNumRows() { return static_cast<int>(editor.getRecords().size()); }

void PresetListItemModel::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    juce::LookAndFeel& laf = juce::LookAndFeel::getDefaultLookAndFeel();
    if (selected)
        g.fillAll(laf.findColour(juce::TextEditor::highlightColourId));
    g.setColour(laf.findColour(juce::TextEditor::textColourId));
    g.setFont(juce::Font(static_cast<float>(height) * kRowTextScale));
    const std::vector<PresetRecord*>& records = editor.getRecords();
    // A row number outside the records draws no text, though its background may still be filled.
    if (row >= 0 && row < static_cast<int>(records.size()))
        g.drawText(PresetNameText(records[static_cast<size_t>(row)]->name), kRowTextX, 0, width, height,
                   juce::Justification::centredLeft, true);
}

// The row argument is not used: the press has already selected the row, and the editor acts on the
// selection.
void PresetListItemModel::listBoxItemDoubleClicked(int, const juce::MouseEvent&) { editor.renameSelected(); }

void PresetListItemModel::deleteKeyPressed(int) { editor.deleteSelected(); }

// ---------------------------------------------------------------- list editor

PresetListEditor::PresetListEditor() : model(*this), listBox({}, &model)
{
    setName("PresetListEditor");
    listBox.setMultipleSelectionEnabled(false);
    addAndMakeVisible(listBox);
}

// Leaves 4 pixels on each side, so 320 x 288 becomes 312 x 280; below 8 pixels the size stops at 0
// instead of going negative.
void PresetListEditor::resized() { listBox.setBounds(4, 4, std::max(getWidth() - 8, 0), std::max(getHeight() - 8, 0)); }

void PresetListEditor::renameSelected()
{
    const int row = getSelectedRow();
    if (row < 0 || row >= static_cast<int>(records.size()))
        return;
    PresetRecord* record = records[static_cast<size_t>(row)];
    juce::Component::SafePointer<PresetListEditor> self(this);
    // Opened from this list, the window closes with it: its record goes with the
    // list's owner.
    RenameDialog::Launch(this, PresetNameText(record->name), [self, record](bool confirmed, const juce::String& name) {
        if (self == nullptr || !confirmed)
            return;
        const std::vector<PresetRecord*>& now = self->records;
        // The record the dialog was opened for, if the list still holds it.
        if (std::find(now.begin(), now.end(), record) == now.end())
            return;
        RenamePreset(record, name.toRawUTF8());  // any name, an empty one included
        self->listBox.repaint();
    });
}

void PresetListEditor::deleteSelected()
{
    const int row = getSelectedRow();
    if (row < 0 || row >= static_cast<int>(records.size()))
        return;
    FreePresetRecord(records[static_cast<size_t>(row)]);
    records.erase(records.begin() + row);
    // With five rows, deleting row 4 leaves four, so the selection moves to row 3; deleting row 2
    // leaves the selection at 2, now on the following record. An emptied list has no selection.
    if (row == static_cast<int>(records.size()))
    {
        listBox.deselectRow(row);
        if (!records.empty())
            listBox.selectRow(static_cast<int>(records.size()) - 1);
    }
    // The row count has changed, so the list box must read getNumRows again; a move keeps the
    // count and needs only a repaint.
    listBox.updateContent();
}

void PresetListEditor::moveSelected(int step)
{
    const int row = getSelectedRow();
    const int to = row + step;
    // The row needs its own test: with nothing selected it is -1, and a step of 1 would give a
    // valid target of 0. A move past either end does nothing.
    if (row < 0 || to < 0 || to >= static_cast<int>(records.size()))
        return;
    PresetRecord* record = records[static_cast<size_t>(row)];
    records.erase(records.begin() + row);
    // The target is an index in the finished list: moving B down in A B C D erases it, giving A C
    // D, and inserts at 2, giving A C B D.
    records.insert(records.begin() + to, record);
    listBox.deselectRow(row);
    listBox.selectRow(to);
    listBox.repaint();
}

// ---------------------------------------------------------------- content

PresetMgrComponent::PresetMgrComponent()
    : renameButton("renameButton"), deleteButton("deleteButton"), upButton("upButton"), downButton("downButton"),
      cancelButton("cancelButton"), okButton("okButton")
{
    addAndMakeVisible(listEditor);
    ZtWindows::AddTextButton(renameButton, "Rename", { 16, 320, 72, 24 }, this, *this);
    ZtWindows::AddTextButton(deleteButton, "Delete", { 96, 320, 72, 24 }, this, *this);
    ZtWindows::AddTextButton(upButton, "Move Up", { 176, 320, 72, 24 }, this, *this);
    ZtWindows::AddTextButton(downButton, "Move Dn", { 256, 320, 72, 24 }, this, *this);
    ZtWindows::AddTextButton(cancelButton, "Cancel", { 16, 368, 72, 24 }, this, *this);
    ZtWindows::AddTextButton(okButton, "OK", { 256, 368, 72, 24 }, this, *this);
    setSize(kWidth, kHeight);
}

PresetMgrComponent::~PresetMgrComponent()
{
    for (juce::TextButton* b : { &renameButton, &deleteButton, &upButton, &downButton, &cancelButton, &okButton })
        b->removeListener(this);
}

void PresetMgrComponent::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(ZtWindows::kContentFill));
    g.setColour(juce::Colour(kListFrame));
    // Children paint over their parent, so a frame inside the list's bounds would be hidden.
    g.drawRect(listEditor.getBounds().expanded(1), 1);
}

void PresetMgrComponent::resized() { listEditor.setBounds(kListBounds); }

void PresetMgrComponent::buttonClicked(juce::Button* button)
{
    if (button == &renameButton)
        listEditor.renameSelected();
    else if (button == &deleteButton)
        listEditor.deleteSelected();
    else if (button == &upButton)
        listEditor.moveSelected(-1);
    else if (button == &downButton)
        listEditor.moveSelected(1);
    else if (button == &okButton)
        ZtWindows::ExitTopLevelModal(*this, 1);
    else if (button == &cancelButton)
    {
        // Cancel takes the same route as the title bar's close button, so both end with result 0.
        if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
            window->closeButtonPressed();
    }
}

void PresetMgrComponent::setRecords(const std::vector<PresetRecord*>& records)
{
    listEditor.getRecords() = records;
    listEditor.getListBox().updateContent();
}

std::vector<PresetRecord*> PresetMgrComponent::getRecords() const
{
    // The cast only reaches the accessor; the caller gets a copy of the pointers, while the
    // records stay owned by the window.
    return const_cast<PresetListEditor&>(listEditor).getRecords();
}

// ---------------------------------------------------------------- window

PresetMgrWindow::PresetMgrWindow() : juce::DocumentWindow("Preset Manager", juce::Colours::white, allButtons, true)
{
    // A quarter of the way into the display area that holds the window.
    const juce::Rectangle<int> area = getParentMonitorArea();
    setTopLeftPosition(area.getX() + area.getWidth() / 4, area.getY() + area.getHeight() / 4);
    // The content is this window's member: shown, not owned, so it is deleted once.
    setContentNonOwned(&manager, true);
    setVisible(true);
    setAlwaysOnTop(true);
}

PresetMgrWindow::~PresetMgrWindow()
{
    clearContentComponent();
    FreeRecords();
}

void PresetMgrWindow::FreeRecords()
{
    std::vector<PresetRecord*>& records = manager.getListEditor().getRecords();
    for (PresetRecord* r : records)
        FreePresetRecord(r);
    // Clearing keeps a second call, from the destructor after the closing callback, from freeing
    // the same records twice.
    records.clear();
}

void PresetMgrWindow::closeButtonPressed() { exitModalState(0); }

PresetMgrWindow* PresetMgrWindow::Launch(juce::Component* openedFrom, const std::vector<PresetRecord*>& records,
                                         Done done)
{
    auto* window = new PresetMgrWindow();
    window->manager.setRecords(records);
    juce::Component::SafePointer<PresetMgrWindow> self(window);
    ZtWindows::RunModal(window, openedFrom, [self, done](int result) {
        std::vector<PresetRecord*>& edited = self->manager.getListEditor().getRecords();
        if (done)
            done(result != 0, edited);
        self->FreeRecords();  // what the callback did not take
    });
    return window;
}
