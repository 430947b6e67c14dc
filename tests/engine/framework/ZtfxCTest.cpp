// The effect wrapper: contexts, effect lifetime, timing statistics and overruns.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "LogCapture.h"
#include "PlatFpControl.h"
#include "framework/Fx.h"
#include "framework/ZtfxC.h"

namespace
{
// Checks the effect wrapper with a very small effect: a two-channel gain that also notes the
// floating-point control word while it runs. CreateEffect stores context and effect in the wrapper
// and binds the one record to the gain; DeleteEffect undoes this, after which values stay in the
// record and blocks pass through. The timing test uses a scripted clock, so block durations, and
// with them overruns, are exact. The report test ends its wrappers' scopes early because the
// statistics are logged on destruction.
class GainFx : public Fx
{
public:
    explicit GainFx(float rate) : Fx(rate, "Gain")
    {
        gain.Init(this, "gain", 0.0f, 4.0f, 1.0f, nullptr, false);
        Reset();
    }
    void Process(float** in, float** out, unsigned n) override
    {
        csrSeen = PlatGetFpControl();
        for (int c = 0; c < 2; ++c)
            for (unsigned i = 0; i < n; ++i)
                out[c][i] = in[c][i] * gain.value;
    }
    FxParam gain;
    uint32_t csrSeen = 0;
};

class ProbeWrapper : public ZtfxC
{
public:
    ProbeWrapper() : ZtfxC(1) {}
    bool CreateEffect(ZtfxContext* ctx) override
    {
        // A refused context is not stored and stays with the caller; an accepted one is left to
        // the wrapper, and the tests do not delete it.
        if (!ContextSupported(ctx))
            return false;
        context = ctx;
        auto* fx = new GainFx(ctx->sampRate);
        effect = fx;
        // The record points into this effect, so each new effect has to bind it again.
        params[0].Init("Gain", &FactorUnit, 0, &fx->gain, nullptr, nullptr);
        return true;
    }
    GainFx* Gain() { return static_cast<GainFx*>(effect); }
};

// A clock that advances by a programmed amount per reading pair.
int64_t gNow = 0;
std::vector<int64_t> gDurations;  // ticks (microseconds) per block
size_t gReading = 0;
int64_t FakeCounter()
{
    // Readings come in pairs (start, end): the end reading adds the block's duration.
    if (gReading++ % 2 == 1 && !gDurations.empty())
    {
        gNow += gDurations.front();
        gDurations.erase(gDurations.begin());
    }
    return gNow;
}
int64_t FakeFrequency() { return 1000000; }
const ZtfxClock kFakeClock = { FakeCounter, FakeFrequency };

ZtfxContext* MakeContext(float rate, int in, int sc, int out)
{
    auto* c = new ZtfxContext();
    c->sampRate = rate;
    c->numIn = in;
    c->numSc = sc;
    c->numOut = out;
    return c;
}
}  // namespace

TEST(ZtfxContext, DefaultsAndEquality)
{
    ProbeWrapper w;
    ZtfxContext* a = w.NewContext();
    ZtfxContext* b = w.NewContext();
    EXPECT_NE(a, b);
    EXPECT_EQ(a->sampRate, 48000.0f);
    EXPECT_EQ(a->numIn, 2);
    EXPECT_EQ(a->numSc, 0);
    EXPECT_EQ(a->numOut, 2);
    EXPECT_TRUE(a->Equals(b));
    EXPECT_FALSE(a->Equals(nullptr));
    b->numSc = 1;
    EXPECT_FALSE(a->Equals(b));
    // NaN compares unequal to itself, so Equals must say no even for one and the same object and
    // cannot answer from the pointers alone.
    a->sampRate = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(a->Equals(a));
    delete a;
    delete b;
}

TEST(ZtfxC, ContextSupported)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        // Both limits, 8000 and 192000, are allowed. 192000.02f is stored as 192000.015625, the
        // next float above the limit, and must be refused; so must NaN, for which every ordered
        // comparison is false.
        float rate;
        int in, sc, out;
        bool ok;
    };
    // clang-format off
    const Case cases[] = {
        { 192000, 2, 0, 2, true },    { 192000.02f, 2, 0, 2, false }, { 48000, 3, 0, 2, false },
        { 48000, 1, 5, 1, true },     { 48000, 2, 0, 3, false },      { 8000, 2, 0, 2, true },
        { 7999, 2, 0, 2, false },     { 0, 2, 0, 2, false },          { -48000, 2, 0, 2, false },
        { nan, 2, 0, 2, false },      { inf, 2, 0, 2, false },        { 44100, 1, 0, 2, true },
    };
    // clang-format on
    ProbeWrapper w;
    for (const Case& c : cases)
    {
        ZtfxContext* ctx = MakeContext(c.rate, c.in, c.sc, c.out);
        EXPECT_EQ(w.ContextSupported(ctx), c.ok) << c.rate << " " << c.in << "/" << c.sc << "/" << c.out;
        delete ctx;
    }
}

TEST(ZtfxC, ContextDiffersAndEffectLifetime)
{
    ProbeWrapper w;
    ZtfxContext* probe = MakeContext(48000, 2, 0, 2);
    EXPECT_TRUE(w.ContextDiffers(probe));
    ASSERT_TRUE(w.CreateEffect(MakeContext(48000, 2, 0, 2)));
    EXPECT_FALSE(w.ContextDiffers(probe));
    // Side-chain channels do not decide whether a context is supported, but a change in them makes
    // it a different one.
    probe->numSc = 1;
    EXPECT_TRUE(w.ContextDiffers(probe));
    delete probe;

    EXPECT_EQ(w.GetParam(-1), nullptr);
    EXPECT_EQ(w.GetParam(1), nullptr);
    ASSERT_NE(w.GetParam(0), nullptr);

    // A value set while no effect exists stays in the record only.
    GainFx* old = w.Gain();
    w.DeleteEffect();
    EXPECT_EQ(w.GetContext(), nullptr);
    EXPECT_EQ(w.GetParam(0)->target, nullptr);
    w.GetParam(0)->SetValue(2.0f);  // must not touch the deleted effect's parameter
    EXPECT_EQ((float) w.GetParam(0)->value, 2.0f);
    (void) old;

    std::vector<float> l(8, 1.0f), r(8, 1.0f);
    float* io[2] = { l.data(), r.data() };
    // With no effect the block passes through unchanged, although the record says 2, and is not
    // counted.
    w.ProcessTimed(io, io, 8);
    EXPECT_EQ(l[0], 1.0f);
    EXPECT_EQ(w.bufferLengths.count, 0);
}

TEST(ZtfxC, TimingStatisticsAndOverruns)
{
    struct Case
    {
        const char* what;
        int level;
        bool lineExpected;
    };
    const Case cases[] = { { "level 5: counted and logged", 5, true }, { "level 4: only counted", 4, false } };
    for (const Case& c : cases)
    {
        LogCapture cap(c.level, 0);
        ProbeWrapper w;
        w.SetClock(&kFakeClock);
        ASSERT_TRUE(w.CreateEffect(MakeContext(48000, 2, 0, 2)));
        // Both rows share these globals. They are reset after CreateEffect so that the first
        // reading for a block is a start.
        gNow = 0;
        gReading = 0;
        // 512 frames in 1 ms (fine), 256 frames in 6 ms (expected 5.333 ms), 0 frames in 1 ms.
        gDurations = { 1000, 6000, 1000 };
        std::vector<float> l(512, 0.5f), r(512, 0.5f);
        float* io[2] = { l.data(), r.data() };
        w.ProcessTimed(io, io, 512);
        w.ProcessTimed(io, io, 256);
        w.ProcessTimed(io, io, 0);
        // At 48000 Hz, 512 frames last 10.667 ms and 256 last 5.333 ms, so the 6 ms block is the
        // one overrun. The empty block took 1 ms and is not counted as one, yet it sets the
        // minimum length to 0.
        EXPECT_EQ(w.numOver, 1) << c.what;
        EXPECT_EQ(w.bufferLengths.min, 0.0) << c.what;
        EXPECT_EQ(w.bufferLengths.max, 512.0) << c.what;
        EXPECT_NEAR(w.bufferTimes.max, 0.006, 1e-12) << c.what;
        EXPECT_EQ(cap.Contains("overrun detected: 256 samps took 6 ms, expected < 5.33333 ms"), c.lineExpected)
            << c.what;
        // The block ran with flush-to-zero and denormals-are-zero.
        EXPECT_EQ(w.Gain()->csrSeen & kPlatFtzDaz, kPlatFtzDaz) << c.what;
    }
}

TEST(ZtfxC, AverageLengthAndDestructionReport)
{
    LogCapture cap(3, 0);
    {
        ProbeWrapper w;
        ASSERT_TRUE(w.CreateEffect(MakeContext(48000, 2, 0, 2)));
        std::vector<float> l(512, 0.0f), r(512, 0.0f);
        float* io[2] = { l.data(), r.data() };
        w.ProcessTimed(io, io, 256);
        w.ProcessTimed(io, io, 512);
    }
    EXPECT_TRUE(cap.Contains("buffer lengths: count 2 min 256 max 512 avg 384"));
    EXPECT_TRUE(cap.Contains("DeleteEffect()"));
    // Cleared so that the first wrapper's DeleteEffect() line cannot be found below; the second
    // wrapper has no effect to delete, and its averages over no blocks are 0.
    cap.ClearLines();
    {
        ProbeWrapper unused;
    }
    EXPECT_TRUE(cap.Contains("buffer lengths: count 0 min 0 max 0 avg 0"));
    EXPECT_TRUE(cap.Contains("buffer times: count 0 min 0 max 0 avg 0 ms numOver 0"));
    EXPECT_FALSE(cap.Contains("DeleteEffect()"));
}
