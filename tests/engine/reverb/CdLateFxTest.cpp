// The late reverb: rate classes, parameter forwarding with both ranges, the
// hall/plate switch, stability at the extremes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "LateCoreRig.h"
#include "dsp/GainRamp.h"
#include "reverb/CdLateFx.h"

using namespace late;

namespace
{
void SetLate(CdLateFx& fx, const LateSettings& s)
{
    fx.decay.SetPending(s.decay);
    fx.size.SetPending(s.size);
    fx.loFreq.SetPending(s.loFreq);
    fx.loScale.SetPending(s.loScale);
    fx.midScale.SetPending(s.midScale);
    fx.hiFreq.SetPending(s.hiFreq);
    fx.hiScale.SetPending(s.hiScale);
    fx.diffusion.SetPending(s.diffusion);
}

float CoreValue(CdLateFx& fx, const char* name) { return fx.activeCore->FindParam(name)->value; }
}  // namespace

TEST(CdLateFxClass, RateDecidesTheCoresAndTheSharedBuffer)
{
    struct Case
    {
        float rate;
        const char* hall;
        int32_t floats;
    };
    // clang-format off
    const Case cases[] = {
        { 44100.0f, "CdHall48", 65536 },   { 48000.0f, "CdHall48", 65536 }, { 48001.0f, "CdHall192", 262144 },
        { 88200.0f, "CdHall192", 262144 }, { 192000.0f, "CdHall192", 262144 },
    };
    // clang-format on
    for (const Case& c : cases)
    {
        CdLateFx fx(c.rate);
        EXPECT_STREQ(fx.hallCore->name, c.hall) << c.rate;
        EXPECT_STREQ(fx.plateCore->name, "CdPlate") << c.rate;
        EXPECT_EQ(fx.sharedFloats, c.floats) << c.rate;
        EXPECT_EQ(fx.activeCore, fx.hallCore) << "the hall is the default";
        EXPECT_EQ(fx.interpLength, (unsigned) (c.rate * 0.004f)) << c.rate;
        EXPECT_GE(fx.scratchCapacity, (int32_t) fx.interpLength) << c.rate;
        if (c.floats == 65536)
        {
            EXPECT_EQ(static_cast<CdHall48*>(fx.hallCore)->buffer, fx.sharedBuffer);
            EXPECT_EQ(static_cast<CdPlate48*>(fx.plateCore)->buffer, fx.sharedBuffer);
        }
        else
        {
            EXPECT_EQ(static_cast<CdHall192*>(fx.hallCore)->buffer, fx.sharedBuffer);
            EXPECT_EQ(static_cast<CdPlate192*>(fx.plateCore)->buffer, fx.sharedBuffer);
        }
    }
}

// Values pass the late reverb's range, then the core's: the plate runs decays
// above 30 s at 30 s, both cores run high corners below 1000 Hz at 1000 Hz, and
// the late reverb keeps what the host set.
TEST(CdLateFxForward, BothRangesApply)
{
    CdLateFx fx(48000.0f);
    StereoBuffer in(4800), out(4800);
    fx.type.SetPending(1.0f);
    fx.decay.SetPending(45.0f);
    fx.hiFreq.SetPending(800.0f);
    fx.loFreq.SetPending(900.0f);
    RenderFx(fx, in, out, 480);
    ASSERT_EQ(fx.activeCore, fx.plateCore);
    EXPECT_EQ(fx.decay.value, 45.0f);
    EXPECT_EQ(fx.hiFreq.value, 800.0f);
    EXPECT_EQ(fx.loFreq.value, 640.0f);
    EXPECT_EQ(CoreValue(fx, "decay"), 30.0f);
    EXPECT_EQ(CoreValue(fx, "hiFreq"), 1000.0f);
    EXPECT_EQ(CoreValue(fx, "loFreq"), 640.0f);

    fx.type.SetPending(0.0f);
    RenderFx(fx, in, out, 480);
    ASSERT_EQ(fx.activeCore, fx.hallCore);
    EXPECT_EQ(CoreValue(fx, "decay"), 45.0f);
    EXPECT_EQ(CoreValue(fx, "hiFreq"), 1000.0f);
}

TEST(CdLateFxForward, PlateAt45SecondsRendersAs30)
{
    StereoBuffer in(96000), outA(96000), outB(96000);
    FillNoise(in.left.data(), 9600, 31, 0.5f);
    FillNoise(in.right.data(), 9600, 32, 0.5f);
    CdLateFx a(48000.0f), b(48000.0f);
    LateSettings s;
    s.decay = 45.0f;
    a.type.SetPending(1.0f);
    SetLate(a, s);
    s.decay = 30.0f;
    b.type.SetPending(1.0f);
    SetLate(b, s);
    RenderFx(a, in, outA, 512);
    RenderFx(b, in, outB, 512);
    EXPECT_EQ(outA.left, outB.left);
    EXPECT_EQ(outA.right, outB.right);
    EXPECT_GT(Energy(outA.left.data() + 48000, 48000), 0.0);
}

// Before the first block the type takes effect at once, and in steady state
// the late reverb is exactly its core: at each rate, hall and plate render as a
// core of their own would, sample for sample, with the design's loop gains.
TEST(CdLateFxSwitch, BeforeTheFirstBlockTheCoreRunsAsItsOwn)
{
    for (float rate : kRates)
        for (Alg alg : { Alg::Hall, Alg::Plate })
        {
            CdLateFx fx(rate);
            std::unique_ptr<CdLateClassFx> alone = MakeCore(alg, rate);
            fx.type.SetPending(alg == Alg::Plate ? 1.0f : 0.0f);
            const size_t frames = (size_t) (rate * 0.5f);
            StereoBuffer in(frames), out(frames), ref(frames);
            in.left[0] = 1.0f;
            in.right[3] = -0.5f;
            RenderFx(fx, in, out, 300);
            RenderFx(*alone, in, ref, 300);
            const std::string what = std::string(AlgName(alg)) + " at " + std::to_string((int) rate) + " Hz";
            EXPECT_EQ(fx.activeCore, alg == Alg::Plate ? fx.plateCore : fx.hallCore) << what;
            EXPECT_EQ(fx.remaining, 0u) << what << ": no fades";
            EXPECT_EQ(out.left, ref.left) << what;
            EXPECT_EQ(out.right, ref.right) << what;
            EXPECT_TRUE(AllFinite(out.left.data(), frames) && AllFinite(out.right.data(), frames)) << what;
            EXPECT_GT(Energy(out.left.data(), frames), 0.0) << what;
            FxParam* gain = fx.activeCore->FindParam("feedbackGain");
            EXPECT_NEAR(gain->value, alg == Alg::Plate ? 0.35735f : 0.40308f, 5e-6f) << what;
        }
}

// While audio runs: for 4 ms the output crossfades from the old core to the
// late reverb's own input, then for 4 ms from the input to the new core, which
// starts from a silent tank although the old core filled the shared buffer.
TEST(CdLateFxSwitch, RunningChangeCrossfadesThroughTheInput)
{
    for (float rate : { 48000.0f, 96000.0f })
    {
        CdLateFx fx(rate), ref(rate);
        const unsigned L = fx.interpLength;
        const size_t start = 24000, total = 60000;
        StereoBuffer in(total), out(total), refOut(total);
        FillNoise(in.left.data(), total, 41, 0.5f);
        FillNoise(in.right.data(), total, 42, 0.5f);
        RenderFx(fx, in, out, 256, 0, start);
        RenderFx(ref, in, refOut, 256, 0, start);

        fx.type.SetPending(1.0f);
        RenderFx(fx, in, out, 256, start, total - start);
        RenderFx(ref, in, refOut, 256, start, total - start);
        EXPECT_EQ(fx.activeCore, fx.plateCore);

        // The ramps' own arithmetic: a gain stepped by (target - 1) / L per frame.
        float down = 1.0f, up = 0.0f;
        const float stepDown = (0.0f - 1.0f) / (float) L, stepUp = 1.0f / (float) L;
        for (unsigned j = 0; j < L; ++j)
        {
            const size_t i = start + j;
            // Fade-out: the old core's output going down, the input coming up.
            EXPECT_NEAR(out.left[i], refOut.left[i] * down + in.left[i] * up, 1e-5f) << rate << " frame " << j;
            EXPECT_NEAR(out.right[i], refOut.right[i] * down + in.right[i] * up, 1e-5f) << rate << " frame " << j;
            // Fade-in: the input going down; the new core is still silent.
            const size_t k = start + L + j;
            EXPECT_NEAR(out.left[k], in.left[k] * down, 1e-6f) << rate << " frame " << L + j;
            EXPECT_NEAR(out.right[k], in.right[k] * down, 1e-6f) << rate << " frame " << L + j;
            down += stepDown;
            up += stepUp;
        }
        // The new core's first output: the second half's modulated allpass passes
        // its input at once, and the nearest tap after it reads the delay that
        // follows. Until then nothing may come out, although the old core had
        // filled the shared buffer; the input of the fade-in's first frame is
        // weighted 0, so the first sound is one frame later.
        CdPlateLayout layout;
        ComputePlateLayout(rate, 1.0f, &layout);
        const size_t firstOut = (size_t) (layout.tapLeft[0] - layout.half2[1]);
        ASSERT_GT(firstOut, L);
        const size_t quietFrom = start + 2 * L, quietTo = start + L + firstOut + 1;
        EXPECT_TRUE(AllZero(out.left.data() + quietFrom, quietTo - quietFrom)) << rate;
        EXPECT_TRUE(AllZero(out.right.data() + quietFrom, quietTo - quietFrom)) << rate;
        EXPECT_NE(out.left[quietTo], 0.0f) << rate;
        EXPECT_EQ(fx.coreRamp->gain, 1.0f);
        EXPECT_EQ(fx.passRamp->gain, 0.0f);
        EXPECT_TRUE(fx.preGain);
    }
}

// A second change during a change waits until the first has completed, then
// runs its own three steps.
TEST(CdLateFxSwitch, SecondChangeWaitsForTheFirst)
{
    CdLateFx fx(48000.0f);
    const unsigned L = fx.interpLength;
    StereoBuffer in(48000), out(48000);
    FillNoise(in.left.data(), in.frames, 51, 0.5f);
    RenderFx(fx, in, out, 64, 0, 4800);
    fx.type.SetPending(1.0f);
    RenderFx(fx, in, out, 64, 4800, 64);
    fx.type.SetPending(0.0f);  // arrives during the fade-out
    size_t pos = 4864;
    CdLateClassFx* seen[2] = { nullptr, nullptr };
    // Frames after the first change began: 64 .. 2L the first change runs.
    for (; pos < 4800 + 2 * L; pos += 64)
        RenderFx(fx, in, out, 64, pos, 64);
    seen[0] = fx.activeCore;
    EXPECT_EQ(fx.type.value, 1.0f) << "still waiting while the first change ran";
    EXPECT_EQ(fx.type.dirty.load(), 1);
    for (; pos < 4800 + 4 * L + 128; pos += 64)
        RenderFx(fx, in, out, 64, pos, 64);
    seen[1] = fx.activeCore;
    EXPECT_EQ(fx.type.value, 0.0f);
    EXPECT_EQ(seen[0], fx.plateCore);
    EXPECT_EQ(seen[1], fx.hallCore);
    EXPECT_EQ(fx.remaining, 0u);
    EXPECT_EQ(fx.msgQueue.count, 0);
}

// The top-level effect's Clear resets the late reverb: a running change
// completes at once and leaves the new core active, reset and steady.
TEST(CdLateFxSwitch, ResetDuringAChangeCompletesIt)
{
    CdLateFx fx(48000.0f);
    StereoBuffer in(48000), out(48000);
    FillNoise(in.left.data(), in.frames, 61, 0.5f);
    RenderFx(fx, in, out, 128, 0, 4800);
    fx.type.SetPending(1.0f);
    RenderFx(fx, in, out, 64, 4800, 64);
    ASSERT_GT(fx.remaining, 0u);
    fx.Reset();
    EXPECT_EQ(fx.activeCore, fx.plateCore);
    EXPECT_EQ(fx.remaining, 0u);
    EXPECT_EQ(fx.msgQueue.count, 0);
    EXPECT_EQ(fx.coreRamp->gain, 1.0f);
    EXPECT_EQ(fx.passRamp->gain, 0.0f);
    EXPECT_TRUE(fx.preGain);
    // Reset and silent: no input gives no output.
    StereoBuffer silent(4800), after(4800);
    RenderFx(fx, silent, after, 480);
    EXPECT_TRUE(AllZero(after.left.data(), after.frames));
    EXPECT_TRUE(AllZero(after.right.data(), after.frames));
}

TEST(CdLateFxQueries, DampingResponseOfTheActiveCore)
{
    CdLateFx fx(48000.0f);
    float phasor[2] = { 1.0f, 0.0f };
    float value = -1.0f;
    const DampSpec spec = { 200.0f, 2.0f, 1.0f, 2000.0f, 1.0f, 2.5f, 1.0f };
    fx.GetLDampResponse(spec, &value, phasor, 1);
    EXPECT_NEAR(value, 2.0f, 1e-3f);
}

namespace
{
// 60 s of full noise at every corner of decay, size and damping (and both ends
// of diffusion) stays bounded and finite.
void NoiseAtTheExtremes(float type)
{
    struct Damping
    {
        const char* name;
        float loFreq, loScale, midScale, hiFreq, hiScale, diffusion;
    };
    const Damping dampings[] = {
        { "all bands x4, widest corners, diffusion 1", 20.0f, 4.0f, 4.0f, 20000.0f, 4.0f, 1.0f },
        { "all bands x0.25, corners together, diffusion 0", 640.0f, 0.25f, 0.25f, 640.0f, 0.25f, 0.0f },
        { "low and high x4 around a short mid", 640.0f, 4.0f, 0.25f, 1000.0f, 4.0f, 0.5f },
    };
    struct Run
    {
        float rate;
        float seconds;
    };
    const Run runs[] = { { 44100.0f, 60.0f }, { 192000.0f, 20.0f } };
    uint32_t seed = type == 0.0f ? 1000 : 2000;
    for (const Run& run : runs)
        for (float decay : { 0.5f, 60.0f })
            for (float size : { 0.5f, 1.5f })
                for (const Damping& d : dampings)
                {
                    if (run.rate > 48000.0f && decay < 60.0f)
                        continue;  // the longest decays are the ones that could run away
                    CdLateFx fx(run.rate);
                    fx.type.SetPending(type);
                    const LateSettings s = { decay,      size,     d.loFreq,  d.loScale,
                                             d.midScale, d.hiFreq, d.hiScale, d.diffusion };
                    SetLate(fx, s);
                    const size_t block = 4096;
                    StereoBuffer buf(block);
                    const size_t frames = (size_t) (run.rate * run.seconds);
                    const size_t tenth = frames / 10;
                    double early = 0.0, late = 0.0;
                    float peak = 0.0f;
                    bool finite = true;
                    ++seed;
                    for (size_t pos = 0; pos < frames; pos += block)
                    {
                        FillNoise(buf.left.data(), block, seed + (uint32_t) pos, 1.0f);
                        FillNoise(buf.right.data(), block, ~(seed + (uint32_t) pos), 1.0f);
                        RenderFx(fx, buf, buf, 512);
                        finite = finite && AllFinite(buf.left.data(), block) && AllFinite(buf.right.data(), block);
                        peak =
                            std::max(peak, std::max(PeakAbs(buf.left.data(), block), PeakAbs(buf.right.data(), block)));
                        const double e = Energy(buf.left.data(), block) + Energy(buf.right.data(), block);
                        if (pos >= frames - 2 * tenth && pos < frames - tenth)
                            early += e;
                        else if (pos >= frames - tenth)
                            late += e;
                    }
                    const std::string what = std::string(AlgName(type == 0.0f ? Alg::Hall : Alg::Plate)) + " at " +
                                             std::to_string((int) run.rate) + " Hz, decay " + std::to_string(decay) +
                                             ", size " + std::to_string(size) + ", " + d.name + ", seed " +
                                             std::to_string(seed);
                    ASSERT_TRUE(finite) << what;
                    EXPECT_LT(peak, 50.0f) << what;  // about 10 at the longest decays
                    // Steady: the last tenth carries no more energy than the one before.
                    EXPECT_LT(late, 1.5 * early + 1e-9) << what;
                }
}
}  // namespace

TEST(CdLateFxStability, HallNoiseAtTheExtremes) { NoiseAtTheExtremes(0.0f); }
TEST(CdLateFxStability, PlateNoiseAtTheExtremes) { NoiseAtTheExtremes(1.0f); }
