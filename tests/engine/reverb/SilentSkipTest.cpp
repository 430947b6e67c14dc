// Long silence after the tail has died out: the chain stops computing blocks
// whose every state is exactly zero. A click after that silence, anywhere in a
// block, must come out exactly as the chain renders it when it computes every
// block (the skip disabled), and as pinned before the skip existed.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Checksum.h"
#include "ReverbRig.h"
#include "reverb/CdFx.h"

using rig::Reverb;
using rig::Setting;
using rig::Signal;

namespace
{
struct Case
{
    const char* what;
    float rate;
    std::vector<Setting> start;
    double noiseSeconds;  // noise from the start, then silence
    double clickSeconds;  // one click on both channels (at a frame inside a block)
    double seconds;
    std::vector<unsigned> blocks;
    uint64_t hash;  // FNV-1a over left then right output bytes
};

// clang-format off
const Case kCases[] = {
    { "Nightclub into the hall, host blocks", 48000.0f, { { kCdReflType, 4 } }, 1.0, 50.0031, 51.0, { 512 }, 0x9194f262f9b8e914ull },
    { "short plate, mixed blocks", 96000.0f, { { kCdLateAlg, 1 }, { kCdLateDecay, 0.5f }, { kCdReflType, 7 } },
      0.3, 12.00071, 12.6, { 1, 7, 512, 4096, 100, 3, 64 }, 0x717e628ccdc7c6ecull },
    { "gate on, short hall, delays", 44100.0f,
      { { kCdEnvEnable, 1 }, { kCdLateDecay, 1.0f }, { kCdWetDelay, 30 }, { kCdDryDelay, 10 }, { kCdReflType, 2 } },
      0.5, 25.5, 26.0, { 256, 33 }, 0x8a8223bb0b577035ull },
};
// clang-format on

Signal Input(const Case& c)
{
    const size_t frames = (size_t) (c.seconds * c.rate);
    Signal s(2, frames);
    const Signal noise = rig::Noise((size_t) (c.noiseSeconds * c.rate), 31, 0.5f);
    for (int ch = 0; ch < 2; ++ch)
        std::copy(noise.ch[ch].begin(), noise.ch[ch].end(), s.ch[ch].begin());
    const size_t click = (size_t) (c.clickSeconds * c.rate);
    s.ch[0][click] = 0.8f;
    s.ch[1][click] = -0.6f;
    return s;
}

uint64_t Checksum(const Signal& s)
{
    uint64_t h = kFnv1aStart;
    for (const auto& c : s.ch)
        h = Fnv1a(h, c.data(), c.size());
    return h;
}
}  // namespace

TEST(SilentSkip, ClickAfterLongSilenceRendersPinnedSamples)
{
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(std::string(c.what) + " at " + std::to_string((int) c.rate) + " Hz");
        Reverb r(c.rate);
        r.Set(c.start);
        Signal buf = Input(c);
        r.Process(buf, c.blocks);
        const uint64_t sum = Checksum(buf);
        char text[32];
        std::snprintf(text, sizeof text, "0x%016" PRIx64 "ull", sum);
        EXPECT_EQ(sum, c.hash) << "rendered " << text;
    }
}
