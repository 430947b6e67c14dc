// The product's processor and the module's plug-in entry function.
#include "Cd6Processor.h"

#include "Cd6Editor.h"
#include "Cd6ProcessorConfig.h"
#include "PresetRecord.h"
#include "ZtPrefsDialog.h"
#include "ZtPrefsFile.h"
#include "framework/ZtLog.h"
#include "reverb/CdTail.h"

// Connects the JUCE plug-in interface to ZtProcessor and supplies what is particular to this
// product. createPluginFilter builds the processor around a new configuration and then runs init.
// State chunks pass through the base class's raw calls, and the tail length is computed on request
// from the effect wrapper's current parameter values. The mix lock lives in the preferences file,
// where the preferences dialog and the two accessors share one key.
Cd6Processor::Cd6Processor(ZtProcessorConfig* cfg) : ZtProcessor(MakeBusesProperties(), cfg) {}

// Static because the constructor calls it for the base class's argument, before any part of the
// object exists.
juce::AudioProcessor::BusesProperties Cd6Processor::MakeBusesProperties()
{
    return BusesProperties()
        .withInput("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput("Output", juce::AudioChannelSet::stereo(), true);
}

const PlugDescriptor& Cd6Processor::getPlugDescriptor() const { return Cd6PlugDescriptor; }

juce::StringArray Cd6Processor::getAlternateDisplayNames() const { return { "CD6", "Caldrn6" }; }

// One editor per view the host asks for; JUCE's plug-in layer deletes it when the
// view closes.
juce::AudioProcessorEditor* Cd6Processor::createEditor() { return new Cd6Editor(*this); }

bool Cd6Processor::hasEditor() const { return true; }

void Cd6Processor::getStateInformation(juce::MemoryBlock& destData) { getRawStateInformation(destData); }

void Cd6Processor::setStateInformation(const void* data, int sizeInBytes)
{
    setRawStateInformation(data, sizeInBytes);
    // Must follow the restore, so that the latency is worked out from the new state and not the
    // one it replaced.
    UpdateLatency();
}

bool Cd6Processor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const juce::AudioChannelSet in = layouts.getMainInputChannelSet();
    const juce::AudioChannelSet out = layouts.getMainOutputChannelSet();
    // Mono in with stereo out passes; mono in with mono out fails, as does a disabled input or
    // output.
    const bool ok = (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo()) &&
                    out == juce::AudioChannelSet::stereo();
    // The level is tested first so that the description strings are built only when they will be
    // logged.
    if (LogLevel >= kLogInfo)
    {
        const std::string inText = in.getDescription().toStdString();
        const std::string outText = out.getDescription().toStdString();
        LogInfo("Cd6Processor", "isBusesLayoutSupported: numIn %d (%s) numOut %d (%s), returning %d", in.size(),
                inText.c_str(), out.size(), outText.c_str(), ok ? 1 : 0);
    }
    return ok;
}

void Cd6Processor::showPreferences(bool showLogging, juce::Component* openedFrom, std::function<void(bool)> onDone)
{
    auto session = std::make_unique<ZtPrefsSession>();
    session->addCommonChoices(*this, showLogging);
    session->addSwitch("Lock wet/dry mix and gain", ZtPrefs::kLockMix, getLockMixSetting());
    ZtPrefsDialog::RunFor(*this, openedFrom, std::move(session), std::move(onDone));
}

double Cd6Processor::getTailLengthSeconds() const
{
    ZtfxC* wrapper = getEffectWrapper();
    // The count must match exactly, because the loop below uses kCdNumParams both as the array
    // size and as the parameter index limit; otherwise no tail is reported.
    if (wrapper == nullptr || wrapper->GetNumParams() != kCdNumParams)
        return 0.0;
    float values[kCdNumParams];
    for (int i = 0; i < kCdNumParams; ++i)
        values[i] = wrapper->GetParam(i)->value;
    return ComputeTailSeconds(values);
}

bool Cd6Processor::getLockMixSetting() { return ZtPrefs::ReadLockMix(*getPrefsFile()); }

void Cd6Processor::setLockMixSetting(bool lockMix) { getPrefsFile()->setValue(ZtPrefs::kLockMix, lockMix); }

// The module's plug-in entry: JUCE's VST3 client layer calls it when the host
// creates the audio component.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto* processor = new Cd6Processor(new Cd6ProcessorConfig());
    // Runs after construction, when virtual calls reach this class's overrides; from the base
    // constructor they would not.
    processor->init();
    return processor;
}
