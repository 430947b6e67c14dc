// One NaN or infinite sample from the host: the reverb hears it as 0, on the dry
// and the wet path, in the steady state and while a switch crossfades; with the
// effect off it passes through untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ReverbRig.h"
#include "ZtCDC.h"

using rig::Reverb;
using rig::Setting;
using rig::Signal;

namespace
{
constexpr size_t kFrames = 24000;  // half a second at 48 kHz
constexpr size_t kBadFrame = 1000;

struct Mode
{
    const char* what;
    std::vector<Setting> settings;
    // Changes at kSwitchFrame (a block boundary): they start a crossfade that
    // is running when the bad sample arrives.
    std::vector<Setting> switchAt;
};
constexpr size_t kSwitchFrame = 960;

const Mode kModes[] = {
    { "hall", { { kCdLateAlg, 0 }, { kCdReflType, 4 }, { kCdDryDelay, 10 }, { kCdWetDelay, 5 } }, {} },
    { "plate", { { kCdLateAlg, 1 }, { kCdReflType, 2 } }, {} },
    { "gate", { { kCdEnvEnable, 1 }, { kCdEnvThresh, -40 } }, {} },
    { "gate switching on", {}, { { kCdEnvEnable, 1 } } },
    { "effect switching on", { { kCdEnable, 0 } }, { { kCdEnable, 1 } } },
    { "effect switching off", {}, { { kCdEnable, 0 } } },
};

const float kBadValues[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity() };

Signal Render(const Mode& mode, int numIn, const Signal& in)
{
    Reverb r(48000.0f, numIn, 2);
    r.Set(mode.settings);
    Signal buf = in;
    if (numIn == 1)
        buf.ch.resize(2, std::vector<float>(kFrames, 0.0f));
    r.Process(buf, 0, kSwitchFrame, { 480 });
    r.Set(mode.switchAt);
    r.Process(buf, kSwitchFrame, kFrames - kSwitchFrame, { 480 });
    return buf;
}
}  // namespace

TEST(CdFxInput, NonFiniteSampleCountsAsZero)
{
    for (const Mode& mode : kModes)
        for (float bad : kBadValues)
            for (int numIn : { 1, 2 })
            {
                SCOPED_TRACE(std::string(mode.what) + ", sample " + std::to_string(bad) + ", inputs " +
                             std::to_string(numIn));
                Signal zeroed = rig::Noise(kFrames, 7, 0.5f, numIn);
                zeroed.ch[0][kBadFrame] = 0.0f;
                Signal damaged = zeroed;
                damaged.ch[0][kBadFrame] = bad;
                const Signal expected = Render(mode, numIn, zeroed);
                const Signal got = Render(mode, numIn, damaged);
                for (int c = 0; c < 2; ++c)
                    EXPECT_EQ(rig::FirstDifference(got.ch[(size_t) c], expected.ch[(size_t) c]), -1)
                        << "channel " << c;
            }
}

TEST(CdFxInput, DisabledPassesNonFiniteSamplesThroughUntouched)
{
    Reverb r(48000.0f);
    r.Set(kCdEnable, 0);
    Signal in = rig::Noise(4096, 3, 0.5f);
    in.ch[0][100] = std::numeric_limits<float>::quiet_NaN();
    in.ch[1][200] = -std::numeric_limits<float>::infinity();
    Signal buf = in;
    r.Process(buf, { 512 });
    EXPECT_TRUE(rig::BitEqual(buf.ch[0], in.ch[0]));
    EXPECT_TRUE(rig::BitEqual(buf.ch[1], in.ch[1]));
}
