// A processor made the way the VST3 layer makes one (the plug-in entry), with
// helpers to prepare it for a layout and to push blocks through it.
#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

#include "Cd6Processor.h"
#include "ParamEditIFace.h"
#include "ZtParameter.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

inline std::unique_ptr<Cd6Processor> MakeProcessor()
{
    return std::unique_ptr<Cd6Processor>(static_cast<Cd6Processor*>(createPluginFilter()));
}

inline juce::AudioProcessor::BusesLayout Layout(const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(in);
    layout.outputBuses.add(out);
    return layout;
}

// Prepares for a rate, the way the host sets up processing.
inline void Prepare(Cd6Processor& p, double rate, int block = 512, int inputs = 2)
{
    p.setBusesLayout(Layout(inputs == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(),
                            juce::AudioChannelSet::stereo()));
    p.setRateAndBufferSizeDetails(rate, block);
    p.prepareToPlay(rate, block);
}

// Runs a whole signal through in blocks; returns the stereo output.
inline juce::AudioBuffer<float> RunThrough(Cd6Processor& p, const juce::AudioBuffer<float>& in, int block = 512)
{
    juce::AudioBuffer<float> out(2, in.getNumSamples());
    juce::AudioBuffer<float> buf(2, block);
    juce::MidiBuffer midi;
    for (int pos = 0; pos < in.getNumSamples(); pos += block)
    {
        const int n = std::min(block, in.getNumSamples() - pos);
        buf.setSize(2, n, false, false, true);
        buf.clear();
        for (int ch = 0; ch < in.getNumChannels() && ch < 2; ++ch)
            buf.copyFrom(ch, 0, in, ch, pos, n);
        p.processBlock(buf, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom(ch, pos, buf, ch, 0, n);
    }
    return out;
}

inline juce::AudioBuffer<float> Impulse(int frames, int channels = 2)
{
    juce::AudioBuffer<float> b(channels, frames);
    b.clear();
    for (int ch = 0; ch < channels; ++ch)
        b.setSample(ch, 0, 1.0f);
    return b;
}

inline juce::AudioBuffer<float> Noise(int frames, int channels, int seed)
{
    juce::Random rng(seed);
    juce::AudioBuffer<float> b(channels, frames);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            b.setSample(ch, i, rng.nextFloat() * 2.0f - 1.0f);
    return b;
}

// Records what the processor reports to the preset manager.
class RecordingEditIFace : public ParamEditIFace
{
public:
    void beginEdit() override
    {
        events.push_back("begin");
        editing = true;
    }
    void paramChanged(int32_t index, float value, bool fromEditor) override
    {
        events.push_back("changed " + std::to_string(index) + (fromEditor ? " editor" : " bank"));
        values.push_back(value);
    }
    void endEdit() override
    {
        events.push_back("end");
        editing = false;
    }
    bool isEditing() override { return editing; }

    std::vector<std::string> events;
    std::vector<float> values;
    bool editing = false;
};

// Counts what JUCE's parameter listeners hear (the host hears the same).
class RecordingListener : public juce::AudioProcessorParameter::Listener
{
public:
    void parameterValueChanged(int, float newValue) override { values.push_back(newValue); }
    void parameterGestureChanged(int, bool starting) override { (starting ? begins : ends)++; }

    std::vector<float> values;
    int begins = 0;
    int ends = 0;
};
