// The built VST3 bundle's audio thread under the RTSan runtime, called as a host
// calls it: the bundle loaded through JUCE's hosting classes, its component's
// IAudioProcessor queried from the component JUCE's instance holds, and `process`
// called with ProcessData the host made itself: its own channel buffers, and
// parameter changes (one to three per block, at offsets inside the block, over
// all host parameters, with the plate and its sizes switched in as the
// processor's own script does). Only the process call runs inside the scope;
// the host's work around it (filling buffers and change queues) does not.
//
// The bundle carries its own copy of JUCE, whose lock calls bind straight to
// the runtime: they are routed through the test's lock guard, and the locks
// allowed are the ones the same call takes in an unchecked run with changes (the
// processor lock, JUCE's listener locks and its callback lock, by design). What
// the checked run proves is that nothing in the module allocates, blocks or
// does I/O on the audio thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "HostPlugin.h"
#include "RealtimeGuard.h"
#include "ScriptLcg.h"

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#ifndef CALDRINE_BUNDLE
#define CALDRINE_BUNDLE ""
#endif

namespace
{
namespace Vst = Steinberg::Vst;
using Steinberg::int32;
using Steinberg::tresult;

constexpr double kRate = 48000.0;
constexpr int kMaxBlock = 512;
const int kBlocks[] = { 512, 256, 1, 333, 64, 512, 17, 128 };

std::string Bundle()
{
    const char* v = std::getenv("CALDRINE_BUNDLE");
    return v != nullptr && *v != 0 ? v : CALDRINE_BUNDLE;
}

// The host's objects live on its stack and are not counted: queryInterface
// answers for the one interface each implements.
template <typename Interface>
tresult Answer(Interface* self, const Steinberg::TUID iid, void** obj)
{
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Interface::iid) ||
        Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid))
    {
        *obj = self;
        return Steinberg::kResultOk;
    }
    *obj = nullptr;
    return Steinberg::kNoInterface;
}

// A host's change queue for one parameter: fixed storage, nothing allocated.
class Queue : public Vst::IParamValueQueue
{
public:
    Vst::ParamID id = 0;
    int32 count = 0;
    int32 offsets[8] = {};
    Vst::ParamValue values[8] = {};

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return count; }
    tresult PLUGIN_API getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= count)
            return Steinberg::kResultFalse;
        sampleOffset = offsets[index];
        value = values[index];
        return Steinberg::kResultTrue;
    }
    tresult PLUGIN_API addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index) override
    {
        if (count >= (int32) std::size(offsets))
            return Steinberg::kResultFalse;
        offsets[count] = sampleOffset;
        values[count] = value;
        index = count++;
        return Steinberg::kResultTrue;
    }
    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        return Answer<Vst::IParamValueQueue>(this, iid, obj);
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

// The block's changes: a queue per changed parameter, from a fixed pool.
class Changes : public Vst::IParameterChanges
{
public:
    void Clear() { used = 0; }
    int32 PLUGIN_API getParameterCount() override { return used; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override
    {
        return index >= 0 && index < used ? &queues[index] : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData(const Vst::ParamID& id, int32& index) override
    {
        for (int32 i = 0; i < used; ++i)
            if (queues[i].id == id)
            {
                index = i;
                return &queues[i];
            }
        if (used >= (int32) std::size(queues))
            return nullptr;
        queues[used].id = id;
        queues[used].count = 0;
        index = used;
        return &queues[used++];
    }
    tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override
    {
        return Answer<Vst::IParameterChanges>(this, iid, obj);
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    Queue queues[64];
    int32 used = 0;
};

using Lcg = ScriptLcg;

struct HostChange
{
    Vst::ParamID id;
    int32 offset;
    double value;
};

struct Step
{
    int frames;
    int numChanges;
    HostChange changes[4];
};

// The bundle's parameters as the host knows them: VST3 ids in host order.
struct ParamIds
{
    std::vector<Vst::ParamID> all;
    Vst::ParamID enable = 0;
    Vst::ParamID bypass = 0;
    Vst::ParamID lateAlg = 0;
    Vst::ParamID lateSize = 0;
    Vst::ParamID reflType = 0;
};

ParamIds IdsOf(HostPlugin& host)
{
    ParamIds ids;
    for (int i = 0; i < host.NumIndices(); ++i)
    {
        auto* p = dynamic_cast<juce::HostedAudioProcessorParameter*>(host.ParameterForIndex(i));
        const Vst::ParamID id = p != nullptr ? (Vst::ParamID) p->getParameterID().getLargeIntValue() : 0;
        ids.all.push_back(id);
    }
    ids.enable = ids.all[0];
    ids.reflType = ids.all[1];
    ids.lateAlg = ids.all[8];
    ids.lateSize = ids.all[10];
    ids.bypass = ids.all.back();
    return ids;
}

// One second of blocks; the same mix of random and forced changes as the
// processor's script ("Enable" mostly on, the bypass mostly off).
std::vector<Step> MakeScript(const ParamIds& ids, uint32_t seed)
{
    Lcg rng(seed);
    std::vector<Step> script;
    int event = 0;
    for (int pos = 0, k = 0; pos < (int) kRate; ++k)
    {
        Step s {};
        s.frames = std::min(kBlocks[k % (int) std::size(kBlocks)], (int) kRate - pos);
        pos += s.frames;
        s.numChanges = 1 + (int) (rng.Next() % 3);
        for (int c = 0; c < s.numChanges; ++c)
        {
            const Vst::ParamID id = ids.all[rng.Next() % ids.all.size()];
            double v = rng.Unit();
            if (id == ids.bypass)
                v = rng.Next() % 8 == 0 ? 1.0 : 0.0;
            else if (id == ids.enable)
                v = rng.Next() % 8 == 0 ? 0.0 : 1.0;
            s.changes[c] = { id, (int32) (rng.Next() % (uint32_t) s.frames), v };
        }
        if (k % 8 == 0)
        {
            HostChange forced {};
            switch (event++ % 6)
            {
                case 0: forced = { ids.lateAlg, 0, 1.0 }; break;
                case 1:
                case 2:
                case 3: forced = { ids.lateSize, 0, rng.Unit() }; break;
                case 4: forced = { ids.reflType, 0, rng.Unit() }; break;
                default: forced = { ids.lateAlg, 0, 0.0 }; break;
            }
            s.changes[s.numChanges++] = forced;
        }
        script.push_back(s);
    }
    return script;
}

enum class Run
{
    Unchecked,
    Checked,
};

struct Rig
{
    HostPlugin host;
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Changes in;
    Changes out;
    std::vector<float> inL = std::vector<float>(kMaxBlock), inR = std::vector<float>(kMaxBlock);
    std::vector<float> outL = std::vector<float>(kMaxBlock), outR = std::vector<float>(kMaxBlock);
    float* inPtrs[2] = { inL.data(), inR.data() };
    float* outPtrs[2] = { outL.data(), outR.data() };
    Vst::AudioBusBuffers inBus {};
    Vst::AudioBusBuffers outBus {};
    Vst::ProcessContext context {};

    // False when the bundle cannot be loaded or has no audio processor.
    bool Load()
    {
        std::string error;
        if (!host.Load(juce::String(Bundle()), kRate, kMaxBlock, error) || !host.SetLayout(2, 2))
            return false;
        host.Instance().prepareToPlay(kRate, kMaxBlock);
        component = host.Component();
        if (component == nullptr ||
            component->queryInterface(Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&processor)) !=
                Steinberg::kResultOk)
            return false;
        inBus.numChannels = 2;
        inBus.channelBuffers32 = inPtrs;
        outBus.numChannels = 2;
        outBus.channelBuffers32 = outPtrs;
        context.sampleRate = kRate;
        return true;
    }

    // Runs the script over noise; returns the number of non-finite output samples.
    long RunScript(const std::vector<Step>& script, Run run)
    {
        Lcg noise(99);
        long bad = 0;
        for (const Step& s : script)
        {
            for (int i = 0; i < s.frames; ++i)
            {
                inL[(size_t) i] = 0.5f * (noise.Unit() * 2.0f - 1.0f);
                inR[(size_t) i] = 0.5f * (noise.Unit() * 2.0f - 1.0f);
            }
            in.Clear();
            out.Clear();
            for (int c = 0; c < s.numChanges; ++c)
            {
                int32 index = 0;
                int32 point = 0;
                Vst::IParamValueQueue* q = in.addParameterData(s.changes[c].id, index);
                q->addPoint(s.changes[c].offset, s.changes[c].value, point);
            }
            Vst::ProcessData data;
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = s.frames;
            data.numInputs = 1;
            data.numOutputs = 1;
            data.inputs = &inBus;
            data.outputs = &outBus;
            data.inputParameterChanges = &in;
            data.outputParameterChanges = &out;
            data.processContext = &context;
            if (run == Run::Checked)
            {
                rt::RealtimeScope scope;
                processor->process(data);
            }
            else
            {
                processor->process(data);
            }
            context.projectTimeSamples += s.frames;
            for (int i = 0; i < s.frames; ++i)
                bad += !std::isfinite(outL[(size_t) i]) + !std::isfinite(outR[(size_t) i]);
        }
        return bad;
    }
};

// In the child: load, route the module's locks, learn them in an unchecked
// run, then the checked run. Exit 0: clean; 1: the runtime's report; 3: NaN or
// infinity; 4: no bundle or no audio processor; 5: no lock call routed.
void RunBundleScript(uint32_t seed)
{
    Rig rig;
    if (!rig.Load())
        std::_Exit(4);
    if (rt::RouteModuleLocksThroughGuard("Caldrine 6.so") == 0)
        std::_Exit(5);
    const std::vector<Step> script = MakeScript(IdsOf(rig.host), seed);
    long bad = rig.RunScript(script, Run::Unchecked);  // the plate's queue grows here once
    pthread_mutex_t* locks[256];
    const int numLocks = rt::MutexesLockedBy([&] { bad += rig.RunScript(script, Run::Unchecked); }, locks, 256);
    for (int i = 0; i < numLocks; ++i)
        rt::AllowLock(locks[i]);
    bad += rig.RunScript(script, Run::Checked);
    rt::ClearAllowedLocks();
    std::_Exit(bad == 0 ? 0 : 3);
}
}  // namespace

TEST(BundleRealtime, HostMadeProcessCallsWithParameterChangesStayRealtimeSafe)
{
    if (Bundle().empty())
        GTEST_SKIP() << "no bundle in this build";
    // Exit status 1 with the runtime's report on stderr: a violation.
    EXPECT_EXIT(RunBundleScript(2024), ::testing::ExitedWithCode(0), "");
}

// The check reaches into the module: work in the bundle that allocates (its
// processing set-up sizes its buffers) is reported, with the bundle's function.
TEST(BundleRealtime, AllocationInsideTheBundleIsReported)
{
    if (Bundle().empty())
        GTEST_SKIP() << "no bundle in this build";
    if (!rt::SymbolizerFound())
        GTEST_SKIP() << "no llvm-symbolizer: the runtime's reports would name no function";
    auto run = [] {
        Rig rig;
        if (!rig.Load())
            std::_Exit(4);
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, 2 * kMaxBlock, kRate };
        {
            rt::RealtimeScope scope;
            rig.processor->setupProcessing(setup);
        }
        std::_Exit(0);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(1), "JuceVST3Component::setupProcessing");
}
