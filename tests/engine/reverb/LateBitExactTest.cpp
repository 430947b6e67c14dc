// Exact renders of the late cores and the late reverb, pinned as checksums of
// the output floats' bytes: the inner loops are tuned for speed, and any change
// there must leave every sample as it was (a single differing bit fails here).
// Each render is longer than the core's ring buffer, so the write index wraps,
// and carries an impulse, seeded noise and a stretch of silence.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Checksum.h"
#include "CodeForms.h"
#include "LateCoreRig.h"
#include "reverb/CdLateFx.h"

using namespace late;

namespace
{
uint64_t Checksum(const StereoBuffer& out)
{
    uint64_t h = kFnv1aStart;
    h = Fnv1a(h, out.left.data(), out.frames);
    return Fnv1a(h, out.right.data(), out.frames);
}

// Impulse on both channels, then (from a tenth of the render) seeded noise on
// each channel for half the render, then silence.
StereoBuffer MakeInput(size_t frames)
{
    StereoBuffer in(frames);
    in.left[0] = 1.0f;
    in.right[0] = 0.5f;
    const size_t start = frames / 10, len = frames / 2;
    FillNoise(in.left.data() + start, len, 1234, 0.5f);
    FillNoise(in.right.data() + start, len, 5678, 0.5f);
    return in;
}

size_t FramesFor(float rate)
{
    // Past one full turn of the ring buffer of the rate's class.
    return (rate <= 48000.0f ? 65536u : 262144u) + 30000u;
}

struct CoreCase
{
    const char* what;
    LateSettings start;
    float lfoRate;      // < 0: the core's own default
    bool changeInPlay;  // size, diffusion and decay change a third of the way in
};

// clang-format off
const CoreCase kCoreCases[] = {
    { "defaults, modulated at 1 Hz", {}, -1.0f, false },
    { "long, dark, large, slow modulation", { 20.0f, 1.5f, 300.0f, 2.0f, 1.0f, 3000.0f, 0.5f, 0.9f }, 0.3f, false },
    { "short, small, bright, unmodulated", { 0.8f, 0.5f, 100.0f, 0.5f, 1.0f, 6000.0f, 2.0f, 0.1f }, 0.0f, false },
    { "size, diffusion and decay change while playing", { 4.0f, 0.8f, 200.0f, 1.0f, 1.0f, 2000.0f, 1.0f, 0.5f },
      1.0f, true },
    { "near the largest size: a hall tap a few dozen frames below a written cell",
      { 6.0f, 1.494f, 200.0f, 1.0f, 1.0f, 2000.0f, 1.0f, 0.5f }, -1.0f, false },
};
// clang-format on
constexpr int kCoreCaseCount = (int) (sizeof(kCoreCases) / sizeof(kCoreCases[0]));

uint64_t RenderCore(Alg alg, float rate, const CoreCase& c)
{
    std::unique_ptr<CdLateClassFx> core = MakeCore(alg, rate);
    SendAll(*core, c.start);
    if (c.lfoRate >= 0.0f)
        Send(*core, "lfoRate", c.lfoRate);
    const size_t frames = FramesFor(rate);
    StereoBuffer in = MakeInput(frames);
    StereoBuffer out(frames);
    if (!c.changeInPlay)
    {
        RenderFx(*core, in, out, 512);
        return Checksum(out);
    }
    const size_t at = frames / 3;
    RenderFx(*core, in, out, 512, 0, at);
    Send(*core, "size", 1.3f);
    Send(*core, "diffusion", 0.8f);
    Send(*core, "decay", 9.0f);
    RenderFx(*core, in, out, 512, at, frames - at);
    return Checksum(out);
}

// The late reverb starting as a hall, switching to the plate a quarter in and
// resizing the plate half way.
uint64_t RenderLate(float rate)
{
    CdLateFx fx(rate);
    const size_t frames = FramesFor(rate);
    StereoBuffer in = MakeInput(frames);
    StereoBuffer out(frames);
    fx.decay.SetPending(3.0f);
    fx.diffusion.SetPending(0.7f);
    const size_t a = frames / 4, b = frames / 2;
    RenderFx(fx, in, out, 300, 0, a);
    fx.type.SetPending(1.0f);
    RenderFx(fx, in, out, 300, a, b - a);
    fx.size.SetPending(0.7f);
    RenderFx(fx, in, out, 300, b, frames - b);
    return Checksum(out);
}

// [alg][rate][case], rates as in kRates.
const uint64_t kCoreSums[2][4][kCoreCaseCount] = {
    { // hall
      { 0x1e9a2f1f14b3fb41ull, 0x372c3e8c54e4cf4bull, 0x6e1c55bf7126da76ull, 0xe11aff58a61a724eull,
        0xf050af14571b709eull },
      { 0x9276634f9465f3adull, 0x4ad0a237982f9bfcull, 0xa55f0149366a45b7ull, 0xe9d8daedee3bea6bull,
        0xda8ee3beee72a254ull },
      { 0x228fe987914a69a6ull, 0xbc474887f1dea708ull, 0xe4f8c1f91d156eb5ull, 0x2f0625a77b382f62ull,
        0xe21ddd1f041a768full },
      { 0x3791631e03fb8bf6ull, 0x3357721a5031b9a2ull, 0x4a338b4f3609fdd3ull, 0x2ad32506744ece50ull,
        0x1e874211720949bbull } },
    { // plate
      { 0x567887506c5f751bull, 0xa93d0e9f31108eull, 0x35eafb6ec218319full, 0xeffa77516a90dc34ull,
        0x93fd3e7e40e90a37ull },
      { 0xf13ebab58c7da6f1ull, 0x9561b3108387f75dull, 0x3255c2509317fde8ull, 0xfb16367efc777c1dull,
        0x2bbf429746625e8aull },
      { 0x8a0b20f8e6a7a044ull, 0x6e423daa7b59898bull, 0xed9891af384f8224ull, 0x7a19865acceaddb3ull,
        0x55f9c9f7d316ea43ull },
      { 0xa4319abc61f268a8ull, 0x91efac00227eff42ull, 0xed4bd0f8ab1220cdull, 0xda6d85bf83313ee4ull,
        0xf36f60de7eb0b957ull } },
};
const uint64_t kLateSums[4] = { 0xb63ef02ef2348927ull, 0xbd625bc7c25070adull, 0x7619d3ef80d5efbaull,
                                0xf2c9e0617f6417cull };
}  // namespace

TEST(LateBitExact, CoresRenderTheirPinnedSamples)
{
    rig::ForEachCodeForm([](const std::string& form) {
        SCOPED_TRACE(form);
        for (int a = 0; a < 2; ++a)
        {
            const Alg alg = a == 0 ? Alg::Hall : Alg::Plate;
            for (int r = 0; r < 4; ++r)
            {
                for (int c = 0; c < kCoreCaseCount; ++c)
                {
                    const uint64_t sum = RenderCore(alg, kRates[r], kCoreCases[c]);
                    EXPECT_EQ(sum, kCoreSums[a][r][c]) << AlgName(alg) << " at " << kRates[r] << " Hz, "
                                                       << kCoreCases[c].what << ": 0x" << std::hex << sum << "ull";
                }
            }
        }
    });
}

TEST(LateBitExact, LateReverbSwitchAndResizeRenderPinnedSamples)
{
    rig::ForEachCodeForm([](const std::string& form) {
        SCOPED_TRACE(form);
        for (int r = 0; r < 4; ++r)
        {
            const uint64_t sum = RenderLate(kRates[r]);
            EXPECT_EQ(sum, kLateSums[r]) << kRates[r] << " Hz: 0x" << std::hex << sum << "ull";
        }
    });
}
