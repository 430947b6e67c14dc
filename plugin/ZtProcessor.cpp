// The framework's audio processor: start-up, preparation, block processing,
// parameters, gestures, the state chunk and shutdown.
#include "ZtProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ParamEditIFace.h"
#include "PresetRecord.h"
#include "ProductInfo.h"
#include "ZtParameter.h"
#include "ZtPrefsDialog.h"
#include "ZtPrefsFile.h"
#include "ZtProcessorConfig.h"
#include "framework/ZtLog.h"

#ifndef CALDRINE_BUILD_PLATFORM
// A fallback keeps the module compiling when the build does not define the macro. The text goes
// only into the start-up log, so no behaviour depends on it.
#define CALDRINE_BUILD_PLATFORM "unknown"
#endif
#ifndef CALDRINE_BUILD_TYPE
#define CALDRINE_BUILD_TYPE "unknown"
#endif

namespace
{
const char* const kTag = "ZtProcessor";

constexpr int kMaxParamText = 128;  // names and value texts handed to the editor
constexpr int kBytesPerValue = 4;   // one IEEE single per parameter in the state chunk

// The platform, build type and word size this module was built for, e.g.
// "RelWithDebInfo 64-bit". The build passes the first two in.
juce::String BuildConfigText()
{
    // The word size comes from the pointer size: 8 bytes gives "64-bit", 4 bytes gives "32-bit".
    return juce::String(CALDRINE_BUILD_TYPE) + " " + juce::String((int) (sizeof(void*) * 8)) + "-bit";
}

// The returned pointer refers to the buffer inside keep, so it stays valid only while keep lives
// unchanged. A log call that prints several layouts needs one string for each; with a shared
// string the later call would overwrite the earlier text.
const char* LayoutText(const juce::AudioChannelSet& set, std::string& keep)
{
    keep = set.getDescription().toStdString();
    return keep.c_str();
}
}  // namespace

ZtProcessor::ZtProcessor(const BusesProperties& buses, ZtProcessorConfig* cfg)
    : juce::AudioProcessor(buses), config(cfg)
{
}

ZtProcessor::~ZtProcessor()
{
    // Teardown runs in dependency order. The wrapper logs while it is destroyed, so it has to go
    // before the log is released, and config has to outlast everything acquired through it.
    if (LogLevel >= kLogInfo)
        LogInfo(kTag, "~ZtProcessor");
    if (effectWrapper != nullptr)
    {
        effectWrapper->DeleteEffect();
        delete effectWrapper;  // logs its block statistics
        effectWrapper = nullptr;
    }
    // The file object was given a pointer to prefsLock and may still write here, so it is deleted
    // before the lock.
    delete prefsFile;  // writes a pending change
    prefsFile = nullptr;
    delete prefsLock;
    prefsLock = nullptr;
    // This parameter was never passed to addParameter, so JUCE does not own it and it must be
    // deleted here. The listed parameters are deleted by the base class.
    delete bypassParameter;
    bypassParameter = nullptr;
    if (config != nullptr)
    {
        // Each release is paired with an acquisition made in init. The null checks cover a
        // processor that was destroyed without init having run, where nothing was acquired.
        if (presetChangeMgr != nullptr)
            config->releasePresetChangeMgr();
        presetChangeMgr = nullptr;
        if (log != nullptr)
            config->releaseLog();  // the last release closes the log file
        log = nullptr;
        delete config;
        config = nullptr;
    }
    std::vector<int32_t>().swap(gestureParams);
}

// ---------------------------------------------------------------- start-up

void ZtProcessor::init()
{
    // The descriptor comes from a pure virtual method, so this start-up cannot run in the base
    // constructor: the derived class must be fully constructed first.
    const PlugDescriptor& desc = getPlugDescriptor();
    const juce::String plugName(desc.name);

    // The preferences file, created empty (with its folders) when missing.
    const juce::File prefsPath = ZtPrefs::PrefsFileIn(getAppDataFolder("Zentravo", desc.name), plugName);
    if (!prefsPath.existsAsFile())
        prefsPath.create();

    // The inter-process lock (on a sibling file) and this instance's view of the file.
    prefsLock = new juce::InterProcessLock(ZtPrefs::PrefsLockFileFor(prefsPath).getFullPathName());
    prefsFile = new ZtPrefsFile(prefsPath, prefsLock);

    // The shared log; the first acquisition in the process reads its preferences.
    log = config->acquireLog(prefsFile);

    // What runs where.
    if (LogLevel >= kLogInfo)
    {
        // A named std::string keeps the characters alive until the log call below has used them.
        const std::string product = getProductString(this).toStdString();
        juce::String host = juce::PluginHostType().getHostDescription();
        if (host.isEmpty())
            host = "Unknown";
        LogInfo(kTag, "product: %s, platform %s, host %s", product.c_str(), CALDRINE_BUILD_PLATFORM, host.toRawUTF8());
        LogInfo(kTag, "build date: %s, config: %s", getBuildDateString().toRawUTF8(), BuildConfigText().toRawUTF8());
    }

    // The shared preset-change broadcaster.
    presetChangeMgr = config->acquirePresetChangeMgr();

    // The product's effect wrapper.
    effectWrapper = config->createCDC();
    // Without a wrapper there are no parameters, no latency and no factory values to set up. The
    // processor stays alive in this state, and prepareToPlay, processBlock, getFxUIParam and
    // UpdateLatency each test for the null wrapper.
    if (effectWrapper == nullptr)
    {
        if (LogLevel >= kLogCritical)
            LogCritical(kTag, "error creating ztfx!");
        return;
    }

    // The effect for a default context (48000 Hz, stereo in and out).
    ZtfxContext* ctx = effectWrapper->NewContext();
    logContext(ctx);
    if (!effectWrapper->CreateEffect(ctx))
    {
        if (LogLevel >= kLogCritical)
            LogCritical(kTag, "CreateEffect failed: numIn %d numOut %d, sampRate %f", ctx->numIn, ctx->numOut,
                        (double) ctx->sampRate);
        // The context is deleted by the caller only when creation fails, and only after the log
        // call has read it. After a successful CreateEffect it is no longer this method's to
        // delete; prepareToPlay follows the same rule.
        delete ctx;
        return;
    }

    // The host parameters, and the bypass switch outside JUCE's list.
    createParameters();
    // A negative index means that the product has no bypass parameter; bypassParameter then stays
    // null and keepBypassInStep does nothing.
    if (desc.bypassParam >= 0)
    {
        // The bypass switch is built on the same record as the enable parameter, so
        // createParameters must have filled the list before this lookup.
        if (ZtParameter* enable = getParameter(desc.bypassParam))
            bypassParameter = new ZtBypassParameter(desc.bypassParam, enable->getFxUIParam(), this);
    }

    // The product's own set-up once the effect and its parameters exist, then the
    // latency the host is told.
    effectCreated();
    UpdateLatency();

    // Factory preset 0 gives every value and every default.
    applyFactoryValues();
    // Values and defaults are separate passes over the same preset row because re-creation in
    // prepareToPlay needs only the defaults; there the values come from the saved state.
    applyFactoryDefaults();

    // The product's last step (nothing by default).
    postInit();
}

void ZtProcessor::postInit() {}

void ZtProcessor::createParameters()
{
    // Parameters are added in effect order, so the position in JUCE's list equals the effect's
    // index. getParameter, the factory presets and the state chunk rely on that, and
    // getParameter's cast also needs each list entry to be a ZtParameter.
    numParams = effectWrapper->GetNumParams();
    for (int i = 0; i < numParams; ++i)
        addParameter(new ZtParameter(i, effectWrapper->GetParam(i), this));
}

// An override is called once from init and again after each successful re-creation, so it must be
// repeatable. In both places it runs before the factory defaults are written, and during
// re-creation also before the saved values return.
void ZtProcessor::effectCreated() {}

void ZtProcessor::applyFactoryDefaults()
{
    // A product without factory presets keeps the defaults that its records already have.
    const PlugDescriptor& desc = getPlugDescriptor();
    if (desc.factoryPresets == nullptr || desc.numFactoryPresets == 0 || desc.numParams == 0)
        return;
    // Only def is written, so the current values stay as they are. An index for which the effect
    // has no record is skipped.
    for (int i = 0; i < desc.numParams; ++i)
        if (FxUIParam* p = getFxUIParam(i))
            p->def = desc.factoryPresets[0].values[i];
}

void ZtProcessor::applyFactoryValues()
{
    const PlugDescriptor& desc = getPlugDescriptor();
    if (desc.factoryPresets == nullptr || desc.numFactoryPresets == 0 || desc.numParams == 0)
        return;
    // Row 0 holds one plain value per parameter, in index order. SetValue acts on the record
    // directly, so neither the host nor the preset manager is told.
    for (int i = 0; i < desc.numParams; ++i)
        if (FxUIParam* p = getFxUIParam(i))
            p->SetValue(desc.factoryPresets[0].values[i]);  // also pending for the effect
}

// ---------------------------------------------------------------- juce::AudioProcessor

const juce::String ZtProcessor::getName() const { return juce::String(getPlugDescriptor().name); }

void ZtProcessor::prepareToPlay(double sampleRate, int samplesPerBlock)
{
    if (LogLevel >= kLogInfo)
        LogInfo(kTag, "prepareToPlay: samplesPerBlock %d, sampRate %f", samplesPerBlock, sampleRate);
    if (effectWrapper == nullptr)
    {
        if (LogLevel >= kLogCritical)
            LogCritical(kTag, "ztfx is NULL!");
        return;
    }
    // A zero rate or block size is rejected before a context is allocated, so the existing effect
    // is left untouched.
    if (sampleRate == 0.0 || samplesPerBlock == 0)
    {
        if (LogLevel >= kLogCritical)
            LogCritical(kTag, "bad play parameters: samplesPerBlock %d, sampRate %f", samplesPerBlock, sampleRate);
        return;
    }

    // The new context is filled in two steps: channel counts from the current bus layout, then the
    // host's rate. From here on each path must either delete ctx or hand it to CreateEffect.
    ZtfxContext* ctx = effectWrapper->NewContext();
    logContext(ctx);
    initContextFromLayout(getBusesLayout(), ctx);
    ctx->sampRate = (float) sampleRate;

    if (!effectWrapper->ContextSupported(ctx))
    {
        if (LogLevel >= kLogError)
            LogError(kTag, "context not supported after InitContext!");
        // The rejected context is dropped and the previous effect stays in place, still set up for
        // its old context.
        delete ctx;
        return;
    }

    // Re-creation is limited to a real change because it discards the running effect. For example,
    // init builds for 48000 Hz stereo, so a host that prepares with just that context keeps the
    // same effect.
    if (effectWrapper->ContextDiffers(ctx))
    {
        // Re-creation under the lock: no parameter write may land between saving
        // the values and restoring them into the new effect's records.
        PlatScopedLock hold(lock);
        if (LogLevel >= kLogInfo)
            LogInfo(kTag, "re-creating effect: numIn %d numSc %d numOut %d, sampRate %f", ctx->numIn, ctx->numSc,
                    ctx->numOut, (double) ctx->sampRate);
        // The values are saved through the virtual getStateInformation, so a derived class's own
        // format makes the round trip. This has to happen before DeleteEffect, since the parameter
        // values live in the effect's records.
        juce::MemoryBlock saved;
        getStateInformation(saved);
        effectWrapper->DeleteEffect();
        if (!effectWrapper->CreateEffect(ctx))
        {
            if (LogLevel >= kLogCritical)
                LogCritical(kTag, "CreateEffect failed: numIn %d numSc %d numOut %d, sampRate %f", ctx->numIn,
                            ctx->numSc, ctx->numOut, (double) ctx->sampRate);
            delete ctx;
            return;
        }
        // The order matters: the product's set-up comes first, then the defaults for the new
        // records, and the saved values last so that nothing written earlier overrides them.
        effectCreated();
        applyFactoryDefaults();
        // Host-side restore: through each parameter's setValue, not reported back.
        setStateInformation(saved.getData(), (int) saved.getSize());
    }
    else
    {
        delete ctx;  // same context: the effect and its tail keep running
    }

    // Both branches reach this point, with the lock already released. Listeners therefore get a
    // change message after each successful preparation, even when the effect was kept.
    UpdateLatency();
    sendChangeMessage();
}

void ZtProcessor::releaseResources()
{
    // Reset leaves the effect and its parameters in existence, so a later prepareToPlay with the
    // same context can go on using them.
    if (LogLevel >= kLogDebug)
        LogDebug(kTag, "releaseResources");
    if (effectWrapper != nullptr)
        effectWrapper->Reset();
}

void ZtProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (effectWrapper == nullptr)
        return;
    const int n = buffer.getNumSamples();
    // With a mono input the second output channel holds whatever the host left there.
    const int numIn = getTotalNumInputChannels();
    // Only output channels without a matching input are cleared: with 1 input and 2 outputs that
    // is channel 1, while channel 0 keeps its audio. The second bound in the loop stops at the
    // channels the buffer really has.
    const int numOut = getTotalNumOutputChannels();
    for (int ch = numIn; ch < numOut && ch < buffer.getNumChannels(); ++ch)
        buffer.clear(ch, 0, n);
    // The same pointer array serves as input and output, so the effect must be able to overwrite
    // its source. The cast removes const from the pointer array only; the samples are already
    // writable.
    float** channels = const_cast<float**>(buffer.getArrayOfWritePointers());
    effectWrapper->ProcessTimed(channels, channels, (unsigned) n);
}

void ZtProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // JUCE's default implementation would skip the effect and pass the input through, so the
    // override sends bypassed blocks down the normal path.
    processBlock(buffer, midi);
}

double ZtProcessor::getTailLengthSeconds() const { return 0.0; }
bool ZtProcessor::acceptsMidi() const { return false; }
bool ZtProcessor::producesMidi() const { return false; }
// Null when the product has no bypass parameter, or before init has created it.
juce::AudioProcessorParameter* ZtProcessor::getBypassParameter() const { return bypassParameter; }
// JUCE advises reporting at least one program because some hosts cope badly with zero. The single
// program is a fixed placeholder, so selecting or renaming it does nothing.
int ZtProcessor::getNumPrograms() { return 1; }
int ZtProcessor::getCurrentProgram() { return 0; }
void ZtProcessor::setCurrentProgram(int) {}
const juce::String ZtProcessor::getProgramName(int) { return "Default"; }
void ZtProcessor::changeProgramName(int, const juce::String&) {}

bool ZtProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const juce::AudioChannelSet in = layouts.getMainInputChannelSet();
    const juce::AudioChannelSet out = layouts.getMainOutputChannelSet();
    // Input and output must match, so mono to mono and stereo to stereo are accepted, while mono
    // to stereo is refused. Only the main buses are examined.
    const bool ok = (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo()) && in == out;
    if (ok && LogLevel >= kLogInfo)
    {
        // Two strings are needed because both layout texts must be alive during the one log call.
        std::string a, b;
        LogInfo(kTag, "isBusesLayoutSupported: numIn %d (%s) numOut %d (%s), returning %d", in.size(),
                LayoutText(in, a), out.size(), LayoutText(out, b), 1);
    }
    return ok;
}

// ---------------------------------------------------------------- context and latency

void ZtProcessor::initContextFromLayout(const BusesLayout& layout, ZtfxContext* ctx)
{
    const juce::AudioChannelSet in = layout.getChannelSet(true, 0);
    // Bus 1 is read only if the layout has a second input. Otherwise an empty set stands in, which
    // gives a side-chain count of 0 and still has a text for the log.
    const juce::AudioChannelSet sc =
        layout.inputBuses.size() > 1 ? layout.getChannelSet(true, 1) : juce::AudioChannelSet();
    const juce::AudioChannelSet out = layout.getChannelSet(false, 0);
    ctx->numIn = in.size();
    ctx->numSc = layout.inputBuses.size() > 1 ? sc.size() : 0;
    ctx->numOut = out.size();
    if (LogLevel >= kLogInfo)
    {
        std::string a, b, c;
        LogInfo(kTag, "initContextFromLayout: numIn %d (%s) numSc %d (%s) numOut %d (%s)", ctx->numIn,
                LayoutText(in, a), ctx->numSc, LayoutText(sc, b), ctx->numOut, LayoutText(out, c));
    }
}

void ZtProcessor::logContext(const ZtfxContext* ctx)
{
    if (LogLevel >= kLogInfo)
        LogInfo(kTag, "ZtfxContext: numIn %d numSc %d numOut %d sampRate %f", ctx->numIn, ctx->numSc, ctx->numOut,
                (double) ctx->sampRate);
}

void ZtProcessor::UpdateLatency()
{
    if (effectWrapper == nullptr)
        return;
    const int latency = effectWrapper->GetLatency();
    // JUCE passes a latency change on to the host, which may react by interrupting playback, so an
    // unchanged figure is not sent again.
    if (latency != getLatencySamples())
    {
        if (LogLevel >= kLogDebug)
            LogDebug(kTag, "UpdateLatency: %d samples", latency);
        setLatencySamples(latency);
    }
}

void ZtProcessor::checkLatencyChange(ZtParameter* param)
{
    // Callers write the new value first and then call this. The latency query is limited to
    // parameters that declare an influence on it, and a null pointer is accepted.
    if (param != nullptr && param->changesLatency())
        UpdateLatency();
}

// ---------------------------------------------------------------- parameters

int ZtProcessor::getNumParams() { return getParameters().size(); }

ZtParameter* ZtProcessor::getParameter(int index) const
{
    const auto& list = getParameters();
    // An index from outside may be invalid, so the range is tested here; the unchecked access and
    // the other index-based methods depend on this test.
    if (index < 0 || index >= list.size())
        return nullptr;
    return static_cast<ZtParameter*>(list.getUnchecked(index));
}

FxUIParam* ZtProcessor::getFxUIParam(int index)
{
    if (effectWrapper == nullptr)
        return nullptr;
    return effectWrapper->GetParam(index);  // null outside 0..count-1
}

float ZtProcessor::getParamPlainValue(int index)
{
    ZtParameter* p = getParameter(index);
    // An unknown index gives 0, which a caller cannot tell from a real value of 0.
    return p != nullptr ? p->getPlainValue() : 0.0f;
}

void ZtProcessor::setParamPlainValue(int index, float plainValue)
{
    if (ZtParameter* p = getParameter(index))
    {
        // Neither the host nor the preset manager hears of this write. The latency check follows
        // it so that it sees the new value.
        p->setPlainValue(plainValue);  // keeps the bypass in step
        checkLatencyChange(p);
    }
}

void ZtProcessor::setParamPlainValueNotifyingHost(int index, float plainValue)
{
    if (ZtParameter* p = getParameter(index))
    {
        p->setPlainValueNotifyingHost(plainValue);  // keeps the bypass in step
        checkLatencyChange(p);
        // The preset manager is told last, once the record, the host and the latency agree on the
        // new value.
        paramEdited(p);
    }
}

void ZtProcessor::setParamValueNotifyingHost(int index, float normalisedValue)
{
    if (ZtParameter* p = getParameter(index))
    {
        // setValue is also the path the host uses, so it does not report back or move the bypass
        // switch. For an edit made by the plug-in those steps are therefore done explicitly here,
        // in contrast to the plain-value setter above.
        p->setValue(normalisedValue);
        p->sendValueChangedMessageToListeners(normalisedValue);
        keepBypassInStep(p);
        checkLatencyChange(p);
        paramEdited(p);
    }
}

float ZtProcessor::getParamValue(int index)
{
    ZtParameter* p = getParameter(index);
    return p != nullptr ? p->getValue() : 0.0f;
}

void ZtProcessor::setParamValue(int index, float normalisedValue)
{
    if (ZtParameter* p = getParameter(index))
    {
        // This variant only writes and checks the latency. The host, the bypass switch and the
        // preset manager are not informed.
        p->setValue(normalisedValue);
        checkLatencyChange(p);
    }
}

juce::String ZtProcessor::getParamName(int index)
{
    ZtParameter* p = getParameter(index);
    return p != nullptr ? p->getName(kMaxParamText) : juce::String();
}

juce::String ZtProcessor::getParamText(int index)
{
    ZtParameter* p = getParameter(index);
    return p != nullptr ? p->getText(p->getValue(), kMaxParamText) : juce::String();
}

int ZtProcessor::bypassIndex() const { return getPlugDescriptor().bypassParam; }

bool ZtProcessor::isParamAutomatable(const ZtParameter* param) const
{
    // When a bypass exists, the host automates the bypass switch instead of the enable parameter
    // behind it. With bypass index 3, parameter 3 gives false, while parameter 2 and
    // bypassParameter itself give true.
    const int bypass = bypassIndex();
    if (bypass < 0 || param == bypassParameter)
        return true;
    return param->getParameterIndex() != bypass;
}

void ZtProcessor::paramEdited(ZtParameter* param)
{
    // Message thread only (the editor): the preset manager takes no lock.
    if (paramEditIFace == nullptr)
        return;
    const int index = param->getIndex();
    const float plain = param->getPlainValue();
    // Inside an open edit the change joins it, so a whole drag counts as one edit. Otherwise the
    // change is wrapped in a begin and end of its own.
    if (paramEditIFace->isEditing())
    {
        paramEditIFace->paramChanged(index, plain, true);
    }
    else
    {
        paramEditIFace->beginEdit();
        paramEditIFace->paramChanged(index, plain, true);
        paramEditIFace->endEdit();
    }
}

void ZtProcessor::keepBypassInStep(ZtParameter* param)
{
    // Leaving when param is the bypass switch itself prevents it from being updated in response to
    // its own change.
    if (param == nullptr || bypassParameter == nullptr || param == bypassParameter)
        return;
    if (param->getParameterIndex() != bypassIndex())
        return;
    // The two switches are inverses: Enable 0 gives bypass 1, and any other Enable value gives
    // bypass 0.
    const float b = param->getValue() == 0.0f ? 1.0f : 0.0f;
    // Writes the same "Enable" value back under the lock, then tells the host.
    bypassParameter->setValue(b);
    bypassParameter->sendValueChangedMessageToListeners(b);
}

// ---------------------------------------------------------------- gestures and edits

void ZtProcessor::addGestureParam(int index)
{
    if (std::find(gestureParams.begin(), gestureParams.end(), index) == gestureParams.end())
        gestureParams.push_back(index);
}

void ZtProcessor::beginParamGestures()
{
    // The list must be complete before this call, because endGestureParams ends a gesture for each
    // index listed at that time. One added after the begin would get an end without a beginning.
    for (int32_t index : gestureParams)
        if (ZtParameter* p = getParameter(index))
            p->beginChangeGesture();
    // The flag records that the host is waiting for an end, which clearParamEditIFace checks if
    // the preset manager disappears during a drag.
    gestureOpen = true;
    if (paramEditIFace != nullptr)
        paramEditIFace->beginEdit();
}

void ZtProcessor::endGestureParams()
{
    for (int32_t index : gestureParams)
        if (ZtParameter* p = getParameter(index))
            p->endChangeGesture();
    // Emptying the list makes the next gesture start with only the parameters added for it;
    // swapping with a temporary also releases the storage.
    std::vector<int32_t>().swap(gestureParams);
    gestureOpen = false;
}

void ZtProcessor::endParamGestures()
{
    // The host gestures end even if the preset manager has gone in the meantime; only the closing
    // of its edit depends on the pointer.
    endGestureParams();
    if (paramEditIFace != nullptr)
        paramEditIFace->endEdit();
}

void ZtProcessor::clearParamEditIFace(ParamEditIFace* iface)
{
    if (paramEditIFace != iface)
        return;
    // The pointer is cleared before the gestures end, so nothing triggered by their end can reach
    // the departing manager. For the same reason endGestureParams is used rather than
    // endParamGestures, and no endEdit is sent.
    paramEditIFace = nullptr;
    if (gestureOpen)
        endGestureParams();
}

void ZtProcessor::editBegin()
{
    // These three calls pass an edit to the preset manager without opening JUCE change gestures.
    // With no manager set they do nothing.
    if (paramEditIFace != nullptr)
        paramEditIFace->beginEdit();
}

void ZtProcessor::editParamChanged(int index, float plainValue)
{
    if (paramEditIFace != nullptr)
        paramEditIFace->paramChanged(index, plainValue, true);
}

void ZtProcessor::editEnd()
{
    if (paramEditIFace != nullptr)
        paramEditIFace->endEdit();
}

// ---------------------------------------------------------------- state chunk

void ZtProcessor::getRawStateInformation(juce::MemoryBlock& dest)
{
    if (LogLevel >= kLogInfo)
        LogInfo(kTag, "getRawStateInformation");
    const int count = getNumParams();
    // The chunk has no header, version or count: value i sits at byte 4 * i, so 10 parameters take
    // exactly 40 bytes. Changing the number or order of parameters changes the format.
    dest.setSize((size_t) (kBytesPerValue * count));
    auto* bytes = static_cast<uint8_t*>(dest.getData());
    for (int i = 0; i < count; ++i)
    {
        const float v = getParameter(i)->getValue();
        uint32_t bits;
        // Copying the bits avoids aliasing and alignment trouble. A value of 1.0 has the bits
        // 0x3F800000 and is stored as the bytes 00 00 80 3F on either kind of machine.
        std::memcpy(&bits, &v, sizeof bits);
        bits = juce::ByteOrder::swapIfBigEndian(bits);
        std::memcpy(bytes + kBytesPerValue * i, &bits, sizeof bits);
    }
}

void ZtProcessor::setRawStateInformation(const void* data, int size)
{
    if (LogLevel >= kLogInfo)
        LogInfo(kTag, "setRawStateInformation, size %d", size);
    const int count = getNumParams();
    // The size is checked before anything is written, so a chunk with a different parameter count
    // is refused whole and the current values stay.
    if (data == nullptr || size != kBytesPerValue * count)
    {
        if (LogLevel >= kLogError)
            LogError(kTag, "setRawStateInformation: unexpected state size %d", size);
        return;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (int i = 0; i < count; ++i)
    {
        uint32_t bits;
        std::memcpy(&bits, bytes + kBytesPerValue * i, sizeof bits);
        bits = juce::ByteOrder::swapIfBigEndian(bits);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        if (std::isnan(v))
        {
            // A damaged chunk must not poison the reverb: keep the current value.
            if (LogLevel >= kLogError)
                LogError(kTag, "setRawStateInformation: value %d is not a number, kept", i);
            // Only the damaged entry is skipped; the remaining values are still restored.
            continue;
        }
        getParameter(i)->setValue(v);  // under the lock; the host is not notified
    }
}

// ---------------------------------------------------------------- preferences

juce::PropertiesFile* ZtProcessor::getPrefsFile() const { return prefsFile; }

// These accessors dereference prefsFile directly, so they may be called only after init has
// created it.
int ZtProcessor::getInterfaceScaleSetting() { return ZtPrefs::ReadInterfaceScale(*prefsFile); }
void ZtProcessor::setInterfaceScaleSetting(int percent) { prefsFile->setValue(ZtPrefs::kInterfaceScale, percent); }
int ZtProcessor::getKnobDragModeSetting() { return ZtPrefs::ReadKnobDragMode(*prefsFile); }
void ZtProcessor::setKnobDragModeSetting(int mode) { prefsFile->setValue(ZtPrefs::kKnobDragMode, mode); }
int ZtProcessor::getMeterUpdateMsecSetting() { return ZtPrefs::ReadMeterUpdateMsec(*prefsFile); }
void ZtProcessor::setMeterUpdateMsecSetting(int msec) { prefsFile->setValue(ZtPrefs::kMeterUpdateMsec, msec); }
int ZtProcessor::getLogLevelSetting() { return ZtPrefs::ReadLogLevel(*prefsFile); }
void ZtProcessor::setLogLevelSetting(int level) { prefsFile->setValue(ZtPrefs::kLogLevel, level); }
bool ZtProcessor::getShowValuePopupsSetting() { return ZtPrefs::ReadShowValuePopups(*prefsFile); }

// Percentages, with 100 as normal size.
juce::Array<int> ZtProcessor::getInterfaceScales() { return { 100, 125, 150, 200 }; }

// ---------------------------------------------------------------- preferences dialog

void ZtProcessor::showPreferences(bool showLogging, juce::Component* openedFrom, std::function<void(bool)> onDone)
{
    // The session is filled completely before it is moved into the dialog. Ownership goes with it,
    // so neither session nor onDone may be used after the RunFor call.
    auto session = std::make_unique<ZtPrefsSession>();
    session->addCommonChoices(*this, showLogging);
    ZtPrefsDialog::RunFor(*this, openedFrom, std::move(session), std::move(onDone));
}
