// The framework's editor base: what every editor of a plug-in instance shares.
// It keeps the processor and a stored size, holds a reference to the tooltip
// window that all open editors of the process share, and declares the operations
// through which the preset manager, the widgets, the menu bar and the preferences
// reach the product's editor. Message thread only.
#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class PlatInputFocus;
class ZtProcessor;

// A control that takes typed text while the user edits it (the value field). The
// editor knows the one being edited: it sends it the keys that reach the editor,
// and keeps the window's input focus for it (see ZtEditor).
class ZtTextEntry
{
public:
    virtual ~ZtTextEntry() = default;
    // A key for the edit; true when used.
    virtual bool typeKey(const juce::KeyPress& key) = 0;
    // Ends the edit without taking the text: the control shows its value again.
    virtual void leaveEditing() = 0;
};

// Chooses no default component, so that focusing the editor window gives the
// keyboard focus to no control; tab order is otherwise JUCE's.
class ZtKeyboardFocusTraverser : public juce::KeyboardFocusTraverser
{
public:
    juce::Component* getDefaultComponent(juce::Component* parentComponent) override;
};

class ZtEditor : public juce::AudioProcessorEditor
{
public:
    // The size every editor of the product opens with, in pixels at scale 1.
    static constexpr int kDefaultWidth = 670;
    static constexpr int kDefaultHeight = 512;

    explicit ZtEditor(ZtProcessor& processor);
    ~ZtEditor() override;

    // The editor is a keyboard focus container; its traverser picks no default control.
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    // ---- keys and the window's input focus
    //
    // Only a text entry takes the keyboard focus, and only while it is edited; the
    // editing state belongs to the entry, not to the toolkit's focus, which the
    // window system may take away and give back at any moment. While an entry is
    // edited the editor's window holds the input focus; when the edit ends, and
    // after a click on anything else, the focus goes back to the host's window that
    // held it before, so that keys the editor does not use reach the host.
    //
    // Switches the keyboard focus off for every component below the editor (and
    // the editor) that is not a text entry; the product's editor calls it once its
    // controls exist.
    void keepKeyboardFocusForTextEntries();
    // An entry starts or ends its edit. A start ends the edit of another entry.
    void textEntryStarted(ZtTextEntry& entry);
    void textEntryEnded(ZtTextEntry& entry);
    // The editor's window lost the input focus while an entry is edited (the
    // toolkit saw it, or the window system said so). With the pointer over the
    // editor the focus comes back and the edit goes on; otherwise the edit ends.
    void editWindowLostFocus();
    // Keys reaching the editor itself (no component holds the toolkit's focus)
    // go to the entry being edited.
    bool keyPressed(const juce::KeyPress& key) override;
    void parentHierarchyChanged() override;

    // ---- hooks for the preset manager, widgets, menu bar and preferences.
    // The base bodies are what an editor without the feature does.

    // Sets a parameter (natural units) and tells the host; nothing for an index
    // outside the processor's parameter list.
    virtual void applyPresetValue(int index, float plainValue);
    virtual void setKnobDragMode(int mode);
    virtual void setShowValuePopups(bool show);
    // percent / 100 becomes JUCE's global desktop scale: it rescales every window of
    // the module in the host process. Then the stored size is applied again.
    virtual void setInterfaceScale(int percent);
    virtual void setMeterUpdateMsec(int msec);
    // Called by the preset manager after it applied a whole preset.
    virtual void presetApplied(bool flag);
    virtual void resetPeaks(int id);
    virtual void backgroundClicked();
    // Reads the preferences file and passes each setting, clamped to its range, to
    // the hook above (an interface scale above the largest the processor offers
    // applies that one); the log level goes to the process-wide LogLevel.
    virtual void applyPreferences();

    // Stores 670 x 512 and takes that size at the current position.
    void setDefaultSize();
    // Takes the stored size at the current position.
    void applyStoredSize();
    ZtProcessor* getProcessor() const { return ztProcessor; }
    // The processor's host parameter at index; null outside the list.
    juce::AudioProcessorParameter* getParameter(int index) const;

    // The shared tooltip window (null while no editor exists) and how many editors
    // hold it.
    static juce::TooltipWindow* getSharedTooltipWindow();
    static int getLiveEditorCount();

protected:
    juce::TooltipWindow* getTooltipWindow() const { return tooltipWindow; }

private:
    // Clicks anywhere in the editor: one that lands off the entry being edited
    // ends that edit; after one that leaves no entry edited the focus goes back.
    class ClickWatcher : public juce::MouseListener
    {
    public:
        explicit ClickWatcher(ZtEditor& e) : editor(e) {}
        void mouseEnter(const juce::MouseEvent& e) override;
        void mouseDown(const juce::MouseEvent& e) override;

    private:
        ZtEditor& editor;
    };

    // Follows the window the editor is shown in.
    void attachInputFocus();
    void detachInputFocus();
    void inputFocusEvents();
    // The focus requests of the editor, each after the toolkit's so far. Their
    // round trips may read events the descriptor then no longer shows: those are
    // handled at the next turn of the message loop.
    void takeInputFocus();
    void giveInputFocusBack();
    void requestInputFocus(bool take);
    void noteInputFocusHolder();
    void afterInputFocusRequest();
    // The pointer, as the editor last saw it, is over the editor.
    bool isMouseOverEditor() const;

    ZtProcessor* ztProcessor;
    int storedWidth = 0;
    int storedHeight = 0;
    juce::TooltipWindow* tooltipWindow = nullptr;  // owned by the shared record
    ZtTextEntry* editingEntry = nullptr;
    // The input focus of the window the editor is shown in; null before the
    // pointer first enters it and where keys reach the plug-in another way.
    std::unique_ptr<PlatInputFocus> inputFocus;
    ClickWatcher clickWatcher { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZtEditor)
};
