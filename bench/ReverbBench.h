// The reverb through its wrapper as a host runs it, for the benchmarks: "Default"
// factory values (preset 0 of the factory table), then the late algorithm and reflection pattern under test,
// processed in place in host blocks; and the seeded noise every chain and
// late-core benchmark feeds it.
#pragma once
#include <cstdint>
#include <vector>

#include "FactoryPresets.h"
#include "SeededRandom.h"
#include "reverb/ZtCDC.h"

namespace reverb_bench
{

constexpr float kNightclub = 4.0f;

struct Chain
{
    Chain(float rate, float lateAlg, float reflType)
    {
        ZtfxContext* ctx = wrapper.NewContext();
        ctx->sampRate = rate;
        if (!wrapper.CreateEffect(ctx))
        {
            delete ctx;
            return;
        }
        for (int i = 0; i < kCdNumParams; ++i)
            wrapper.GetParam(i)->SetValue(Cd6FactoryPresets[0].values[i]);
        wrapper.GetParam(kCdLateAlg)->SetValue(lateAlg);
        wrapper.GetParam(kCdReflType)->SetValue(reflType);
    }

    // n frames in place from the two channel buffers.
    void Block(float* l, float* r, unsigned n)
    {
        float* ptrs[2] = { l, r };
        wrapper.ProcessTimed(ptrs, ptrs, n);
    }

    ZtCDC wrapper;
};

inline void FillNoise(std::vector<float>& v, uint32_t seed)
{
    SeededRandom rng(seed);
    for (float& s : v)
        s = 0.5f * rng.NextUniform();
}
}  // namespace reverb_bench
