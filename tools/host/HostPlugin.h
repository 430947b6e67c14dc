// A VST3 plug-in loaded from its bundle through JUCE's VST3 hosting classes, the
// way any host loads it: the module's factory, the component and its controller.
#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>
#include <vector>

namespace Steinberg::Vst
{
class IComponent;
}

class HostPlugin
{
public:
    // Loads the first plug-in class of the bundle; false and a reason on failure.
    bool Load(const juce::String& bundlePath, double sampleRate, int blockSize, std::string& error);

    juce::AudioPluginInstance& Instance() { return *instance; }
    const juce::PluginDescription& Description() const { return description; }

    // Host order, the bypass included.
    const juce::Array<juce::AudioProcessorParameter*>& Parameters() const;
    // The parameter a command-line index names: 0.. the listed parameters in host
    // order without the bypass, then the bypass; null when there is none.
    juce::AudioProcessorParameter* ParameterForIndex(int index) const;
    int NumIndices() const;
    bool IsBypass(const juce::AudioProcessorParameter* p) const;

    // Each accepted input>output layout among mono, stereo and 5.1.
    juce::StringArray AcceptedLayouts();
    bool SetLayout(int inputChannels, int outputChannels);

    // The component's state stream exactly as a VST3 host stores it.
    bool SaveState(juce::MemoryBlock& out, std::string& error);
    // Loads a component state stream into the component and its controller.
    bool LoadState(const juce::MemoryBlock& state, std::string& error);

    // The VST3 component behind the instance (owned by it), or null.
    Steinberg::Vst::IComponent* Component();

    // The lines of the "info" command.
    void PrintInfo(std::FILE* out);

private:
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::PluginDescription description;
};
