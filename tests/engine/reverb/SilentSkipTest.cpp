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
#include "reverb/CdDiff.h"
#include "reverb/CdFx.h"
#include "reverb/CdLateFx.h"
#include "reverb/EarlyReflections.h"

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

namespace
{
// Every part of the wet path that skips blocks is skipping: the tank, the
// diffuser's ring and the reflection lines are known to be zero.
bool Asleep(const CdFx& fx)
{
    return fx.late->activeCore->quiet.quiet && fx.diffuser->quiet.quiet &&
           fx.early->zeroFrames >= fx.early->bufferLength;
}
}  // namespace

// Silences long enough for each tail to reach exact zeros: the plate's
// shortest decay dies out in some 13 s, the hall's lowest modes take minutes.
// clang-format off
const Case kSleepCases[] = {
    { "short plate, mixed blocks", 96000.0f, { { kCdLateAlg, 1 }, { kCdLateDecay, 0.5f }, { kCdReflType, 7 } },
      0.3, 16.00071, 16.5, { 1, 7, 512, 4096, 100, 3, 64 }, 0 },
    { "gate on, short plate, delays", 44100.0f,
      { { kCdEnvEnable, 1 }, { kCdLateAlg, 1 }, { kCdLateDecay, 0.5f }, { kCdWetDelay, 30 }, { kCdDryDelay, 10 },
        { kCdReflType, 2 } },
      0.5, 15.5, 16.0, { 256, 33 }, 0 },
    { "Nightclub into the hall after five minutes", 48000.0f, { { kCdReflType, 4 } }, 1.0, 300.0031, 301.0, { 512 }, 0 },
};
// clang-format on

// The same renders with the skip on and off, bit for bit, in pieces that end
// one frame before the click and start with it: the skip is entered during the
// silence and left in the block that carries the click.
TEST(SilentSkip, SkippingMatchesComputingEveryBlock)
{
    for (const Case& c : kSleepCases)
    {
        SCOPED_TRACE(std::string(c.what) + " at " + std::to_string((int) c.rate) + " Hz");
        Signal out[2];
        for (int skip = 0; skip < 2; ++skip)
        {
            Reverb r(c.rate);
            CdFx* fx = r.wrapper.GetCdFx();
            fx->skipSilence = skip == 1;
            r.Set(c.start);
            out[skip] = Input(c);
            const size_t click = (size_t) (c.clickSeconds * c.rate);
            r.Process(out[skip], 0, click, c.blocks);
            if (skip == 1)
            {
                EXPECT_TRUE(Asleep(*fx)) << "the tail had not died out before the click";
            }
            r.Process(out[skip], click, out[skip].Frames() - click, c.blocks);
            if (skip == 1)
            {
                EXPECT_FALSE(fx->late->activeCore->quiet.quiet) << "the click did not wake the tank";
            }
        }
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_EQ(rig::FirstDifference(out[0].ch[ch], out[1].ch[ch]), -1) << "channel " << ch;
    }
}
