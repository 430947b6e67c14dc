// The framework's editor base: what every editor of a plug-in instance shares.
// It keeps the processor and a stored size, holds a reference to the tooltip
// window that all open editors of the process share, and declares the operations
// through which the preset manager, the widgets, the menu bar and the preferences
// reach the product's editor. Message thread only.
#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class ZtProcessor;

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
    ZtProcessor* ztProcessor;
    int storedWidth = 0;
    int storedHeight = 0;
    juce::TooltipWindow* tooltipWindow = nullptr;  // owned by the shared record

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZtEditor)
};
