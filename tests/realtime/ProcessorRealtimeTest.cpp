// The plug-in's audio thread under the RTSan runtime: the processor made as the
// VST3 layer makes it, prepared for each rate with stereo and mono input, runs a
// mixed one-second automation script over all 27 host parameters and the bypass
// switch while hall and plate, plate sizes, reflection types and the late
// algorithm change under it.
//
// Parameter changes reach the processor the way JUCE's VST3 layer applies them
// on the audio thread before each block: a host value that differs from the
// parameter's current one goes through setValueNotifyingHost, which calls the
// parameter's setValue (taking the processor lock, by design) and then tells the
// parameter's listeners (JUCE takes the parameter's listener lock for that).
// The layer then runs the block under JUCE's callback lock.
//
// Two claims, each checked in a child process:
// - processBlock alone allocates nothing and takes no lock at all;
// - the changes and the block together allocate nothing; the only locks taken
//   are the processor lock, JUCE's listener lock of the changed parameter and
//   JUCE's callback lock around the block.
// Before the checked run the same script runs once unchecked: a plate size change
// posts six steps into the plate core's message queue, which grows once from 4 to
// 8 items on the audio thread (the one allocation the design names there).
// The scripts run at the log level a fresh preferences file gives (0): the bypass
// switch's setValue logs at level 3 and above, by design; its own test shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "ProcessorRig.h"
#include "RealtimeGuard.h"
#include "ScriptLcg.h"
#include "ZtCDC.h"
#include "ZtLog.h"

namespace
{
constexpr uint32_t kScriptSeed = 2024;  // the automation script's seed
constexpr int kMaxBlock = 512;
// Host block sizes, cycled: full, partial, single frames and odd lengths.
const int kBlocks[] = { 512, 256, 1, 333, 64, 512, 17, 128 };

using Lcg = ScriptLcg;

struct Change
{
    juce::AudioProcessorParameter* param;
    float value;  // normalised, as the host sends it
};

// One block of the script: its length and the host's changes before it.
struct Step
{
    int frames;
    int numChanges;
    Change changes[4];
};

// The host parameters in host order: the 27 listed ones, then the bypass switch.
std::vector<juce::AudioProcessorParameter*> HostParameters(Cd6Processor& p)
{
    std::vector<juce::AudioProcessorParameter*> list;
    for (auto* param : p.getParameters())
        list.push_back(param);
    list.push_back(p.getBypassParameter());
    return list;
}

float Normalised(Cd6Processor& p, int index, float plain) { return p.getParameter(index)->toNormalised(plain); }

// A deterministic one-second script. Every block gets one to three random host
// changes over all 28 host parameters; every eighth block also forces one event
// of a cycle: to plate, three plate sizes, a reflection type, back to hall.
// "Enable" and the bypass stay mostly on and off respectively, so the chain runs.
std::vector<Step> MakeScript(Cd6Processor& p, double rate, uint32_t seed)
{
    const std::vector<juce::AudioProcessorParameter*> host = HostParameters(p);
    juce::AudioProcessorParameter* bypass = p.getBypassParameter();
    Lcg rng(seed);
    std::vector<Step> script;
    const int total = (int) rate;
    int event = 0;
    for (int pos = 0, k = 0; pos < total; ++k)
    {
        Step s {};
        s.frames = std::min(kBlocks[k % (int) std::size(kBlocks)], total - pos);
        pos += s.frames;
        s.numChanges = 1 + (int) (rng.Next() % 3);
        for (int c = 0; c < s.numChanges; ++c)
        {
            juce::AudioProcessorParameter* param = host[rng.Next() % host.size()];
            float v = rng.Unit();
            if (param == bypass)
                v = rng.Next() % 8 == 0 ? 1.0f : 0.0f;
            else if (param == p.getParameter(kCdEnable))
                v = rng.Next() % 8 == 0 ? 0.0f : 1.0f;
            s.changes[c] = { param, v };
        }
        if (k % 8 == 0)
        {
            Change forced {};
            switch (event++ % 6)
            {
                case 0: forced = { p.getParameter(kCdLateAlg), Normalised(p, kCdLateAlg, 1.0f) }; break;
                case 1:
                case 2:
                case 3: forced = { p.getParameter(kCdLateSize), rng.Unit() }; break;
                case 4: forced = { p.getParameter(kCdReflType), rng.Unit() }; break;
                default: forced = { p.getParameter(kCdLateAlg), Normalised(p, kCdLateAlg, 0.0f) }; break;
            }
            s.changes[s.numChanges++] = forced;
        }
        script.push_back(s);
    }
    return script;
}

enum class Checked
{
    Nothing,            // warm-up
    ProcessBlock,       // only processBlock inside the scope
    ChangesAndProcess,  // the host's changes and processBlock inside the scope
};

// What JUCE's VST3 layer does with a host value before the block.
void ApplyAsVst3Layer(const Change& c)
{
    if (c.param->getValue() == c.value)
        return;
    c.param->setValueNotifyingHost(c.value);
}

// Runs the script on noise; returns the number of non-finite output samples.
long RunScript(Cd6Processor& p, const std::vector<Step>& script, int inputs, Checked checked)
{
    std::vector<float> left(kMaxBlock), right(kMaxBlock);
    float* channels[2] = { left.data(), right.data() };
    juce::MidiBuffer midi;
    Lcg noise(99);
    long bad = 0;
    for (const Step& s : script)
    {
        for (int i = 0; i < s.frames; ++i)
        {
            left[(size_t) i] = 0.5f * (noise.Unit() * 2.0f - 1.0f);
            // Mono input: channel 1 holds whatever the host left in its output.
            right[(size_t) i] = inputs == 2 ? 0.5f * (noise.Unit() * 2.0f - 1.0f) : 1000.0f;
        }
        // The buffer refers to the host's channels, as the VST3 layer's does.
        juce::AudioBuffer<float> buffer(channels, 2, s.frames);
        if (checked == Checked::ChangesAndProcess)
        {
            rt::RealtimeScope scope;
            for (int c = 0; c < s.numChanges; ++c)
                ApplyAsVst3Layer(s.changes[c]);
            const juce::ScopedLock callback(p.getCallbackLock());
            p.setNonRealtime(false);
            if (!p.isSuspended())
                p.processBlock(buffer, midi);
        }
        else
        {
            for (int c = 0; c < s.numChanges; ++c)
                ApplyAsVst3Layer(s.changes[c]);
            if (checked == Checked::ProcessBlock)
            {
                rt::RealtimeScope scope;
                p.processBlock(buffer, midi);
            }
            else
            {
                p.processBlock(buffer, midi);
            }
        }
        for (int i = 0; i < s.frames; ++i)
            bad += !std::isfinite(left[(size_t) i]) + !std::isfinite(right[(size_t) i]);
    }
    return bad;
}

// The locks named on the host's path: the processor lock, JUCE's listener lock
// of each host parameter and JUCE's callback lock. False when one of them could
// not be found or registered.
bool AllowNamedLocks(Cd6Processor& p)
{
    bool ok = rt::AllowLock(rt::FirstMutexLockedBy([&] {
        p.getLock().Enter();
        p.getLock().Leave();
    }));
    ok = rt::AllowLock(rt::FirstMutexLockedBy([&] { const juce::ScopedLock hold(p.getCallbackLock()); })) && ok;
    // No listener is attached here: the only lock this call takes is the
    // parameter's own listener lock.
    for (juce::AudioProcessorParameter* param : HostParameters(p))
    {
        pthread_mutex_t* listenerLock =
            rt::FirstMutexLockedBy([&] { param->sendValueChangedMessageToListeners(param->getValue()); });
        ok = rt::AllowLock(listenerLock) && ok;
    }
    return ok;
}

struct Scenario
{
    double rate;
    int inputs;
    Checked checked;
};

std::string Name(const ::testing::TestParamInfo<Scenario>& info)
{
    const Scenario& s = info.param;
    return std::to_string((int) s.rate) + "Hz_" + (s.inputs == 1 ? "MonoIn" : "StereoIn") + "_" +
           (s.checked == Checked::ProcessBlock ? "ProcessBlock" : "ChangesAndProcessBlock");
}

// In the child: everything but the checked run happens outside any scope.
void RunScenario(const Scenario& s)
{
    auto p = MakeProcessor();
    Prepare(*p, s.rate, kMaxBlock, s.inputs);
    const std::vector<Step> script = MakeScript(*p, s.rate, kScriptSeed);
    long bad = RunScript(*p, script, s.inputs, Checked::Nothing);  // warm-up: the queue grows here
    if (s.checked == Checked::ChangesAndProcess && !AllowNamedLocks(*p))
        std::_Exit(5);  // 5: a named lock was not found
    bad += RunScript(*p, script, s.inputs, s.checked);
    rt::ClearAllowedLocks();
    std::_Exit(bad == 0 ? 0 : 3);  // 3: the chain gave NaN or infinity
}

class ProcessorRealtime : public ::testing::TestWithParam<Scenario>
{
};
}  // namespace

TEST_P(ProcessorRealtime, AutomationScriptStaysRealtimeSafe)
{
    // Exit status 1 with the runtime's report on stderr: a violation.
    EXPECT_EXIT(RunScenario(GetParam()), ::testing::ExitedWithCode(0), "") << "script seed " << kScriptSeed;
}

INSTANTIATE_TEST_SUITE_P(
    Rates, ProcessorRealtime,
    ::testing::Values(Scenario { 44100, 2, Checked::ProcessBlock }, Scenario { 44100, 1, Checked::ProcessBlock },
                      Scenario { 48000, 2, Checked::ProcessBlock }, Scenario { 48000, 1, Checked::ProcessBlock },
                      Scenario { 96000, 2, Checked::ProcessBlock }, Scenario { 96000, 1, Checked::ProcessBlock },
                      Scenario { 192000, 2, Checked::ProcessBlock }, Scenario { 192000, 1, Checked::ProcessBlock },
                      Scenario { 44100, 2, Checked::ChangesAndProcess },
                      Scenario { 44100, 1, Checked::ChangesAndProcess },
                      Scenario { 48000, 2, Checked::ChangesAndProcess },
                      Scenario { 48000, 1, Checked::ChangesAndProcess },
                      Scenario { 96000, 2, Checked::ChangesAndProcess },
                      Scenario { 96000, 1, Checked::ChangesAndProcess },
                      Scenario { 192000, 2, Checked::ChangesAndProcess },
                      Scenario { 192000, 1, Checked::ChangesAndProcess }),
    Name);

// What the runtime reports on the host's change path when nothing is allowed,
// one lock after the other: first the processor lock inside the parameter's
// setValue, then JUCE's listener lock inside setValueNotifyingHost.
TEST(ProcessorRealtimeLocks, TheChangePathTakesTheProcessorLockThenJucesListenerLock)
{
    if (!rt::SymbolizerFound())
        GTEST_SKIP() << "no llvm-symbolizer: the runtime's reports would name no function";
    auto run = [](bool allowProcessorLock) {
        auto p = MakeProcessor();
        Prepare(*p, 48000.0, kMaxBlock, 2);
        juce::AudioProcessorParameter* wet = p->getParameter(kCdWetMix);
        if (allowProcessorLock)
            rt::AllowLock(rt::FirstMutexLockedBy([&] {
                p->getLock().Enter();
                p->getLock().Leave();
            }));
        {
            rt::RealtimeScope scope;
            ApplyAsVst3Layer({ wet, wet->getValue() == 0.25f ? 0.75f : 0.25f });
        }
        std::_Exit(0);
    };
    EXPECT_EXIT(run(false), ::testing::ExitedWithCode(1), "`pthread_mutex_lock`.*ZtParameter::setValue");
    EXPECT_EXIT(run(true), ::testing::ExitedWithCode(1),
                "`pthread_mutex_lock`.*AudioProcessorParameter::sendValueChangedMessageToListeners");
}

// The bypass switch's setValue writes an Info line at log level 3 and above, on
// whatever thread the host calls it from: with a log file open that line reads
// the local time and writes the file on the audio thread (the C library's
// first local-time call allocates). Below level 3 the same change is clean.
TEST(ProcessorRealtimeLocks, TheBypassSwitchLogsOnTheAudioThreadOnlyAtLogLevelThreeAndAbove)
{
    if (!rt::SymbolizerFound())
        GTEST_SKIP() << "no llvm-symbolizer: the runtime's reports would name no function";
    auto run = [](int level) {
        auto p = MakeProcessor();
        Prepare(*p, 48000.0, kMaxBlock, 2);
        std::FILE* file = std::tmpfile();
        if (file == nullptr || !AllowNamedLocks(*p))
            std::_Exit(5);
        LogSetSink(LogFileSink, file);
        LogLevel = level;
        juce::AudioProcessorParameter* bypass = p->getBypassParameter();
        const float on = bypass->getValue() == 0.0f ? 1.0f : 0.0f;
        {
            rt::RealtimeScope scope;
            ApplyAsVst3Layer({ bypass, on });
        }
        std::_Exit(bypass->getValue() == on ? 0 : 3);
    };
    EXPECT_EXIT(run(3), ::testing::ExitedWithCode(1),
                "unsafe function.*LogMessageV.*LogInfo.*ZtBypassParameter::setValue");
    EXPECT_EXIT(run(2), ::testing::ExitedWithCode(0), "");
}
