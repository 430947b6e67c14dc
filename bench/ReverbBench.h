// The reverb through its wrapper as a host runs it, for the benchmarks: "Default"
// factory values, then the late algorithm and reflection pattern under test,
// processed in place in host blocks; and the seeded noise every chain benchmark
// feeds it.
#pragma once
#include <cstdint>
#include <vector>

#include "reverb/ZtCDC.h"

namespace reverb_bench
{
// Factory preset 0 ("Default"); the engine's benchmarks build without the preset store.
inline const float kDefaultPreset[kCdNumParams] = {
    1, 0, 1, 200, 0, 0, 2000, 0, 0, 2.5f, 1, 200, 1, 1, 2000, 1, 0, -36, 1, 250, 50, 0, 0, 0.5f, 0.5f, 0, 0.5f,
};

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
            wrapper.GetParam(i)->SetValue(kDefaultPreset[i]);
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
    uint32_t x = seed;
    for (float& s : v)
    {
        x = x * 1664525u + 1013904223u;
        s = 0.5f * ((float) (x >> 8) * (2.0f / 16777216.0f) - 1.0f);
    }
}
}  // namespace reverb_bench
