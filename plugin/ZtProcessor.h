// The framework's audio processor: what JUCE's VST3 client layer drives for each
// plug-in instance. It owns the product configuration, the effect wrapper, the
// processor lock, the preferences file and the host parameters, and re-creates the
// effect when the host's play context changes.
//
// Threads: the host's audio thread runs processBlock (no lock, no allocation) and
// applies automation through ZtParameter::setValue (which takes the processor
// lock); the message thread runs the editor and the set and gesture operations;
// host threads run preparation, the state operations, init and destruction.
#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <vector>

#include "PlatCriticalSection.h"
#include "framework/ZtfxC.h"

class ParamEditIFace;
class ZtBypassParameter;
class ZtLog;
class ZtParameter;
class ZtPrefsFile;
class ZtPresetChangeMgr;
class ZtProcessorConfig;
struct PlugDescriptor;

class ZtProcessor : public juce::AudioProcessor, public juce::ChangeBroadcaster
{
public:
    // Takes ownership of config. Does nothing else: init runs the start-up.
    ZtProcessor(const BusesProperties& buses, ZtProcessorConfig* config);
    ~ZtProcessor() override;

    // ---- juce::AudioProcessor
    const juce::String getName() const override;
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    // Audio thread: in place, no lock, no allocation, no log.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    // Bypass acts through "Enable": the effect runs on every block.
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorParameter* getBypassParameter() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int index, const juce::String& newName) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    // ---- the processor's own operations
    virtual void postInit();
    virtual void createParameters();
    virtual void effectCreated();
    virtual void initContextFromLayout(const BusesLayout& layout, ZtfxContext* ctx);
    virtual int getNumParams();
    virtual float getParamPlainValue(int index);
    // No lock: a caller that is not the only writer holds the processor lock.
    virtual void setParamPlainValue(int index, float plainValue);
    virtual void setParamPlainValueNotifyingHost(int index, float plainValue);
    virtual void setParamValueNotifyingHost(int index, float normalisedValue);
    virtual float getParamValue(int index);
    virtual void setParamValue(int index, float normalisedValue);
    virtual void checkLatencyChange(ZtParameter* param);
    // Reports an edit to the preset manager (one edit of its own outside a gesture).
    virtual void paramEdited(ZtParameter* param);
    virtual juce::String getParamName(int index);
    virtual juce::String getParamText(int index);
    virtual void logContext(const ZtfxContext* ctx);
    virtual FxUIParam* getFxUIParam(int index);
    virtual void UpdateLatency();
    virtual juce::Array<int> getInterfaceScales();
    // Opens the preferences dialog (the logging choice only when asked for) and
    // returns at once; on OK the choices are written to the preferences file, and
    // onDone hears whether OK was chosen. onDone is not called when the processor
    // is gone by then. The dialog closes, as its Cancel would, when openedFrom
    // (the editor's menu bar; may be null) is deleted.
    virtual void showPreferences(bool showLogging, juce::Component* openedFrom,
                                 std::function<void(bool confirmed)> onDone);

    // The one place that keeps the host's bypass switch in step with "Enable".
    // Every write of a record that the plug-in itself makes passes here; writes
    // that come from the host (automation, state loads, the restore after
    // re-creation) do not, so the host is never told back what it just set.
    void keepBypassInStep(ZtParameter* param);

    // ---- start-up, gestures, edits, factory values, state
    void init();
    // Duplicates are ignored: the host would otherwise see a gesture begin twice.
    void addGestureParam(int index);
    void beginParamGestures();
    void endParamGestures();
    void setParamEditIFace(ParamEditIFace* iface) { paramEditIFace = iface; }
    // A preset manager going away: clears the pointer only while it still points
    // to iface (a newer editor's manager may have replaced it), and ends a change
    // gesture left open, so the host does not wait for its end for ever.
    void clearParamEditIFace(ParamEditIFace* iface);
    ParamEditIFace* getParamEditIFace() const { return paramEditIFace; }
    void editBegin();
    void editParamChanged(int index, float plainValue);
    void editEnd();
    void applyFactoryDefaults();
    void applyFactoryValues();
    // 4 bytes per parameter: the normalised value, IEEE single, little-endian.
    void getRawStateInformation(juce::MemoryBlock& dest);
    void setRawStateInformation(const void* data, int size);
    bool isParamAutomatable(const ZtParameter* param) const;

    ZtProcessorConfig* getConfig() const { return config; }
    ZtfxC* getEffectWrapper() const { return effectWrapper; }
    PlatCriticalSection& getLock() { return lock; }
    ZtPresetChangeMgr* getPresetChangeMgr() const { return presetChangeMgr; }
    juce::PropertiesFile* getPrefsFile() const;
    ZtParameter* getParameter(int index) const;

    // ---- preferences: setters store without clamping, getters apply each key's range
    int getInterfaceScaleSetting();
    void setInterfaceScaleSetting(int percent);
    int getKnobDragModeSetting();
    void setKnobDragModeSetting(int mode);
    int getMeterUpdateMsecSetting();
    void setMeterUpdateMsecSetting(int msec);
    int getLogLevelSetting();
    void setLogLevelSetting(int level);
    bool getShowValuePopupsSetting();

protected:
    // The product's descriptor: plug name, parameter count, bypass index, factory presets.
    virtual const PlugDescriptor& getPlugDescriptor() const = 0;

private:
    int bypassIndex() const;
    // JUCE's gesture end for every listed parameter; the list emptied.
    void endGestureParams();

    ZtProcessorConfig* config;
    ZtfxC* effectWrapper = nullptr;
    PlatCriticalSection lock;  // re-entrant: the restore inside re-creation takes it again
    ZtPrefsFile* prefsFile = nullptr;
    juce::InterProcessLock* prefsLock = nullptr;
    ZtBypassParameter* bypassParameter = nullptr;
    ZtLog* log = nullptr;
    ZtPresetChangeMgr* presetChangeMgr = nullptr;
    ParamEditIFace* paramEditIFace = nullptr;
    std::vector<int32_t> gestureParams;
    bool gestureOpen = false;
    int numParams = 0;

    JUCE_DECLARE_WEAK_REFERENCEABLE(ZtProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZtProcessor)
};
