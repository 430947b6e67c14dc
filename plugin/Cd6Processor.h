// The product's processor: its buses (mono or stereo in, stereo out), its state
// chunk, its display names and its preferences.
#pragma once
#include "ZtProcessor.h"

class Cd6Processor : public ZtProcessor
{
public:
    // Takes ownership of config. createPluginFilter runs init afterwards.
    explicit Cd6Processor(ZtProcessorConfig* config);

    static BusesProperties MakeBusesProperties();

    juce::StringArray getAlternateDisplayNames() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    // The time the current settings ring after the input stops (to -90 dB), from
    // the records' current values; any thread, no lock, no allocation.
    double getTailLengthSeconds() const override;

    // The framework's choices and the mix lock switch.
    void showPreferences(bool showLogging, juce::Component* openedFrom,
                         std::function<void(bool confirmed)> onDone) override;

    bool getLockMixSetting();
    void setLockMixSetting(bool lockMix);

protected:
    const PlugDescriptor& getPlugDescriptor() const override;
};
