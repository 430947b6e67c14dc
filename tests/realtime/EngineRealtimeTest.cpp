// The effect wrapper's audio path under the RTSan runtime, without the plug-in:
// record writes (FxUIParam::SetValue, what the host parameters end in) and
// ZtCDC::ProcessTimed, both inside the real-time scope, over a mixed one-second
// script of all 27 records with hall/plate switches, plate sizes and reflection
// types. Nothing here is allowed: no allocation, no lock, no blocking call.
// The script runs once unchecked first, past the plate queue's one growth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "RealtimeGuard.h"
#include "ScriptLcg.h"
#include "ReverbRig.h"
#include "ZtCDC.h"

namespace
{
constexpr uint32_t kScriptSeed = 2024;  // the automation script's seed
const unsigned kBlocks[] = { 512, 256, 1, 333, 64, 4096, 17, 128 };

using Lcg = ScriptLcg;

struct Step
{
    unsigned frames;
    int numChanges;
    rig::Setting changes[4];
};

// Values in natural units anywhere in each record's range (whole for stepped
// ones); every eighth block forces one event of: plate, three sizes, a
// reflection type, hall.
std::vector<Step> MakeScript(rig::Reverb& r, uint32_t seed)
{
    Lcg rng(seed);
    std::vector<Step> script;
    const size_t total = (size_t) r.Rate();
    int event = 0;
    for (size_t pos = 0, k = 0; pos < total; ++k)
    {
        Step s {};
        s.frames = (unsigned) std::min<size_t>(kBlocks[k % std::size(kBlocks)], total - pos);
        pos += s.frames;
        s.numChanges = 1 + (int) (rng.Next() % 3);
        for (int c = 0; c < s.numChanges; ++c)
        {
            const int index = (int) (rng.Next() % kCdNumParams);
            const FxUIParam* p = r.wrapper.GetParam(index);
            float v = p->min + (p->max - p->min) * rng.Unit();
            if (p->flags & kFxWholeSteps)
                v = std::floor(v + 0.5f);
            if (index == kCdEnable)
                v = rng.Next() % 8 == 0 ? 0.0f : 1.0f;
            s.changes[c] = { index, v };
        }
        if (k % 8 == 0)
        {
            const FxUIParam* size = r.wrapper.GetParam(kCdLateSize);
            const FxUIParam* refl = r.wrapper.GetParam(kCdReflType);
            switch (event++ % 6)
            {
                case 0: s.changes[s.numChanges++] = { kCdLateAlg, 1.0f }; break;
                case 1:
                case 2:
                case 3:
                    s.changes[s.numChanges++] = { kCdLateSize, size->min + (size->max - size->min) * rng.Unit() };
                    break;
                case 4:
                    s.changes[s.numChanges++] = { kCdReflType,
                                                  std::floor(refl->min + (refl->max - refl->min) * rng.Unit() + 0.5f) };
                    break;
                default: s.changes[s.numChanges++] = { kCdLateAlg, 0.0f }; break;
            }
        }
        script.push_back(s);
    }
    return script;
}

long RunScript(rig::Reverb& r, const std::vector<Step>& script, bool checked)
{
    rig::Signal buf = rig::Noise((size_t) r.Rate() + 1, 4242, 0.5f);
    long bad = 0;
    size_t pos = 0;
    for (const Step& s : script)
    {
        if (checked)
        {
            rt::RealtimeScope scope;
            for (int c = 0; c < s.numChanges; ++c)
                r.Set(s.changes[c].index, s.changes[c].value);
            r.ProcessBlock(buf, pos, s.frames);
        }
        else
        {
            for (int c = 0; c < s.numChanges; ++c)
                r.Set(s.changes[c].index, s.changes[c].value);
            r.ProcessBlock(buf, pos, s.frames);
        }
        pos += s.frames;
    }
    for (const auto& ch : buf.ch)
        for (float v : ch)
            bad += !std::isfinite(v);
    return bad;
}

struct Scenario
{
    float rate;
    int inputs;
};

void RunScenario(const Scenario& s)
{
    rig::Reverb r(s.rate, s.inputs, 2);
    if (!r.created)
        std::_Exit(4);
    const std::vector<Step> script = MakeScript(r, kScriptSeed);
    long bad = RunScript(r, script, false);  // warm-up: the plate queue grows here
    bad += RunScript(r, script, true);
    std::_Exit(bad == 0 ? 0 : 3);  // 3: NaN or infinity in the output
}

class EngineRealtime : public ::testing::TestWithParam<Scenario>
{
};
}  // namespace

TEST_P(EngineRealtime, AutomationScriptStaysRealtimeSafe)
{
    // Exit status 1 with the runtime's report on stderr: a violation.
    EXPECT_EXIT(RunScenario(GetParam()), ::testing::ExitedWithCode(0), "") << "script seed " << kScriptSeed;
}

INSTANTIATE_TEST_SUITE_P(Rates, EngineRealtime,
                         ::testing::Values(Scenario { 44100, 2 }, Scenario { 44100, 1 }, Scenario { 48000, 2 },
                                           Scenario { 48000, 1 }, Scenario { 96000, 2 }, Scenario { 96000, 1 },
                                           Scenario { 192000, 2 }, Scenario { 192000, 1 }),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                             return std::to_string((int) info.param.rate) + "Hz_" +
                                    (info.param.inputs == 1 ? "MonoIn" : "StereoIn");
                         });

// Without the warm-up the plate queue's growth is the one report, and it comes
// from the plate core's message queue, nowhere else: the design's named
// allocation, seen where it is expected.
TEST(EngineRealtimeQueue, APlateResizeGrowsTheQueueOnceOnTheAudioThread)
{
    if (!rt::SymbolizerFound())
        GTEST_SKIP() << "no llvm-symbolizer: the runtime's reports would name no function";
    auto run = [](bool warm) {
        rig::Reverb r(48000.0f, 2, 2);
        rig::Signal buf = rig::Noise(48000, 7, 0.5f);
        r.Set(kCdLateAlg, 1.0f);
        r.ProcessBlock(buf, 0, 512);
        r.ProcessBlock(buf, 512, 512);  // past the switch's crossfades
        r.ProcessBlock(buf, 1024, 512);
        auto resize = [&](float size, size_t at) {
            r.Set(kCdLateSize, size);
            for (size_t pos = at; pos < at + 8192; pos += 512)
                r.ProcessBlock(buf, pos, 512);
        };
        if (warm)
            resize(1.5f, 2048);
        {
            rt::RealtimeScope scope;
            resize(0.7f, 2048 + 8192);
        }
        std::_Exit(0);
    };
    EXPECT_EXIT(run(false), ::testing::ExitedWithCode(1),
                "unsafe function `(malloc|realloc|calloc)`.*ArrayList::Push.*InterpFx::PostMsg.*CdPlate");
    EXPECT_EXIT(run(true), ::testing::ExitedWithCode(0), "");
}
