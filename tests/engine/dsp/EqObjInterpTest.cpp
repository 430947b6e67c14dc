// The click-free equaliser section: which changes ramp and which crossfade, what
// the output is during each, held settings, clearing, and the filter it runs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "LogCapture.h"
#include "SeededRandom.h"
#include "dsp/DspUtil.h"
#include "dsp/EqObjInterp.h"

namespace
{


// Q stays 0 and the overall gain 1, so two shelves differ in frequency, gain or rate alone. The
// choice between ramp and crossfade then rests on those values.
EqSpec Shelf(float freq, float gainDb, float rate = 48000.0f) { return EqSpec { rate, freq, 0.0f, gainDb, 1.0f }; }

// Deterministic noise in [-0.5, 0.5).
std::vector<float> Noise(size_t n, uint32_t seed)
{
    // A seed gives the same sequence each time, so two runners built with the default seed get
    // identical input and their outputs can be compared frame by frame.
    std::vector<float> v(n);
    SeededRandom rng(seed);
    for (float& x : v)
        x = rng.NextUnit() - 0.5f;
    return v;
}

// Processes two channels (noise, and the same noise times -0.5) in blocks.
struct Runner
{
    explicit Runner(size_t frames, uint32_t seed = 1) : left(Noise(frames, seed)), right(left)
    {
        // The right channel is scaled so that it differs from the left; filter state mixed up
        // between the channels would then show in the output.
        for (float& x : right)
            x *= -0.5f;
        outL.resize(frames);
        outR.resize(frames);
    }
    // Input and output use the same offset, so calls over adjoining ranges form one continuous
    // stream and output frame j belongs to input frame j. The range must lie within the frames
    // given to the constructor, as nothing checks it. The result is that of Process: true while a
    // ramp is still unfinished.
    bool Run(EqObjInterp* eq, size_t from, size_t n)
    {
        float* in[2] = { left.data() + from, right.data() + from };
        float* out[2] = { outL.data() + from, outR.data() + from };
        return EqObjInterp::Process(eq, in, out, (unsigned) n);
    }
    // The constructor copies left into right in its initialiser list, so left must stay declared
    // before right: members are initialised in declaration order.
    std::vector<float> left, right, outL, outR;
};

// The starting setting goes in with the ramp flag off and before the ramp length is set, so it
// applies at once and only later changes can ramp. The caller must release the section with Free.
EqObjInterp* Make(int type, const EqSpec& spec, unsigned rampLength)
{
    EqObjInterp* eq = EqObjInterp::Create(type);
    EqObjInterp::SetSpec(eq, spec, false);
    EqObjInterp::SetRampLength(eq, rampLength);
    return eq;
}

// Compares without a tolerance, so a setting taken over must equal the requested one in each
// field.
bool SameSpec(const EqSpec& a, const EqSpec& b)
{
    return a.sampleRate == b.sampleRate && a.frequency == b.frequency && a.q == b.q && a.gain == b.gain &&
           a.overallGain == b.overallGain;
}

// Compares without a tolerance, so coefficients that only come close to a design through summed
// increments do not pass.
bool SameCoeffs(const EqCoeffs& a, const EqCoeffs& b)
{
    return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2;
}

TEST(EqObjInterp, SmallChangesRampBigChangesCrossfade)
{
    // The rows sit on both sides of each limit. A frequency ratio of 2 ramps and 2.5 crossfades,
    // upwards or downwards; 12 dB ramps and 12.5 dB crossfades; a Q difference of 0.5 ramps and
    // 0.6 crossfades.
    struct Row
    {
        const char* name;
        EqSpec from;
        EqSpec to;
        unsigned rampLength;
        // This is only a request: with a ramp length of 0 the change jumps even when it is true.
        bool ramp;
        enum
        {
            kJump,
            kCoeffRamp,
            kCrossfade
        } expected;
    };
    // clang-format off
    const Row rows[] = {
        { "200 to 300 Hz ramps the coefficients", Shelf(200, -12), Shelf(300, -12), 192, true, Row::kCoeffRamp },
        { "200 to 400 Hz (ratio exactly 2) ramps", Shelf(200, -12), Shelf(400, -12), 192, true, Row::kCoeffRamp },
        { "200 to 500 Hz (ratio 2.5) crossfades", Shelf(200, -12), Shelf(500, -12), 192, true, Row::kCrossfade },
        { "500 to 200 Hz (ratio 2.5 downwards) crossfades", Shelf(500, -12), Shelf(200, -12), 192, true, Row::kCrossfade },
        { "0 to -24 dB crossfades", Shelf(200, 0), Shelf(200, -24), 192, true, Row::kCrossfade },
        { "0 to -12 dB (exactly 12 apart) ramps", Shelf(200, 0), Shelf(200, -12), 192, true, Row::kCoeffRamp },
        { "-3 to -15.5 dB crossfades", Shelf(2000, -3), Shelf(2000, -15.5f), 192, true, Row::kCrossfade },
        { "Q fields 0.6 apart crossfade", { 48000, 200, 0.0f, -6, 1 }, { 48000, 200, 0.6f, -6, 1 }, 192, true, Row::kCrossfade },
        { "Q fields 0.5 apart ramp", { 48000, 200, 0.0f, -6, 1 }, { 48000, 200, 0.5f, -6, 1 }, 192, true, Row::kCoeffRamp },
        { "from frequency 0 nothing but the type counts: ramps", Shelf(0, 0), Shelf(5000, -24), 192, true, Row::kCoeffRamp },
        { "ramp off jumps", Shelf(200, -12), Shelf(500, -12), 192, false, Row::kJump },
        { "ramp length 0 jumps whatever the flag", Shelf(200, -12), Shelf(500, -24), 0, true, Row::kJump },
        { "ramp length 0, small change, jumps", Shelf(200, -12), Shelf(210, -12), 0, true, Row::kJump },
    };
    // clang-format on
    for (const Row& r : rows)
    {
        EqObjInterp* eq = Make(kEqLowShelf, r.from, r.rampLength);
        Runner run(1000);
        // Fills the filter state first, so the change reaches a section that is already running.
        run.Run(eq, 0, 100);
        EqObjInterp::SetSpec(eq, r.to, r.ramp);
        const EqCoeffs want = DesignEqSection(kEqLowShelf, r.to);
        // These checks come before any further processing, because SetSpec itself picks the kind
        // of change. The full ramp length must therefore still be remaining, and a jump must
        // already have the new coefficients in place.
        switch (r.expected)
        {
        case Row::kJump:
            EXPECT_EQ(eq->remaining, 0u) << r.name;
            EXPECT_TRUE(SameCoeffs(eq->coeffs, want)) << r.name;
            break;
        case Row::kCoeffRamp:
            EXPECT_EQ(eq->remaining, r.rampLength) << r.name;
            EXPECT_EQ(eq->flags & EqObjInterp::kCrossfadeFlag, 0) << r.name;
            break;
        case Row::kCrossfade:
            EXPECT_EQ(eq->remaining, r.rampLength) << r.name;
            EXPECT_NE(eq->flags & EqObjInterp::kCrossfadeFlag, 0) << r.name;
            break;
        }
        // Either way the section ends exactly on the new design.
        EXPECT_EQ(run.Run(eq, 100, 150), r.expected != Row::kJump && r.rampLength > 150) << r.name;
        // With a length of 192, the 150 frames before this leave 42, so the ramp ends inside this
        // call and the result turns false.
        EXPECT_FALSE(run.Run(eq, 250, 750)) << r.name;
        EXPECT_TRUE(SameCoeffs(eq->coeffs, want)) << r.name;
        EXPECT_TRUE(SameSpec(eq->spec, r.to)) << r.name;
        EqObjInterp::Free(eq);
    }
}

TEST(EqObjInterp, TypeChangeCrossfades)
{
    EqObjInterp* eq = Make(kEqLowShelf, Shelf(200, -6), 64);
    // The setting is the same as before and only the type differs, so the crossfade can come from
    // nothing but the type. Design takes the type as an argument, while SetSpec has no parameter
    // for it.
    EqObjInterp::Design(eq, Shelf(200, -6), kEqHighShelf, true);
    EXPECT_NE(eq->flags & EqObjInterp::kCrossfadeFlag, 0);
    Runner run(200);
    // 200 frames outlast the 64-frame crossfade, after which the new type and its coefficients
    // must be the ones in use.
    run.Run(eq, 0, 200);
    EXPECT_EQ(eq->type, kEqHighShelf);
    EXPECT_TRUE(SameCoeffs(eq->coeffs, DesignEqSection(kEqHighShelf, Shelf(200, -6))));
    EqObjInterp::Free(eq);
}

TEST(EqObjInterp, CrossfadeMixesTheOldFilterIntoTheNewOneStartedFromSilence)
{
    const unsigned len = 192;
    const size_t start = 500;
    const size_t frames = 1200;
    const EqSpec a = Shelf(200, -12);
    const EqSpec b = Shelf(2000, -3);  // ratio 10: crossfade
    EqObjInterp* eq = Make(kEqLowShelf, a, len);
    // The two references have ramp length 0 and never change: one keeps the old setting
    // throughout, the other has the new one from its first frame. Mixing their outputs predicts
    // what the section under test must give.
    EqObjInterp* oldRef = Make(kEqLowShelf, a, 0);
    EqObjInterp* newRef = Make(kEqLowShelf, b, 0);

    Runner run(frames), oldRun(frames), newRun(frames);
    // The change at frame 500 falls on a block edge, but the crossfade ends at frame 692, inside
    // the block that starts at 650. The switch to the new filter alone is therefore checked in the
    // middle of a call.
    for (size_t j = 0; j < frames; j += 50)  // 50-frame host blocks
    {
        if (j == start)
            EqObjInterp::SetSpec(eq, b, true);
        run.Run(eq, j, 50);
        oldRun.Run(oldRef, j, 50);
        if (j >= start)
            newRun.Run(newRef, j, 50);  // the new filter from silence at the start
    }
    // Exact equality holds here because both sections have run the same filter on the same input.
    for (size_t j = 0; j < start; ++j)
        ASSERT_EQ(run.outL[j], oldRun.outL[j]) << j;
    // The weight is raised after each frame, so the first crossfade frame is purely the old filter
    // and the last has 191/192 of the new one. Full weight comes with the frame after the
    // crossfade.
    float g = 0.0f;
    for (size_t j = start; j < start + len; ++j)
    {
        const float want = (1.0f - g) * oldRun.outL[j] + g * newRun.outL[j];
        ASSERT_NEAR(run.outL[j], want, 1e-6f) << "frame " << j - start << " of the crossfade";
        const float wantR = (1.0f - g) * oldRun.outR[j] + g * newRun.outR[j];
        ASSERT_NEAR(run.outR[j], wantR, 1e-6f) << "right, frame " << j - start;
        g += 1.0f / (float) len;
    }
    for (size_t j = start + len; j < frames; ++j)
        ASSERT_EQ(run.outL[j], newRun.outL[j])
            << "after the crossfade the new filter runs on its own state, frame " << j;
    EqObjInterp::Free(eq);
    EqObjInterp::Free(oldRef);
    EqObjInterp::Free(newRef);
}

TEST(EqObjInterp, CoefficientRampMovesLinearly)
{
    const unsigned len = 100;
    const EqSpec a = Shelf(200, -12);
    // A ratio of 1.5 and a gain change of 3 dB are both within the limits, so this change ramps
    // the coefficients.
    const EqSpec b = Shelf(300, -9);
    EqObjInterp* eq = Make(kEqLowShelf, a, len);
    const EqCoeffs ca = DesignEqSection(kEqLowShelf, a);
    const EqCoeffs cb = DesignEqSection(kEqLowShelf, b);
    EqObjInterp::SetSpec(eq, b, true);
    Runner run(len);
    run.Run(eq, 0, len / 2);
    // Halfway the coefficients are halfway.
    EXPECT_NEAR(eq->coeffs.b0, 0.5 * (ca.b0 + cb.b0), 1e-12);
    // The small tolerance covers the rounding of 50 summed increments.
    EXPECT_NEAR(eq->coeffs.a1, 0.5 * (ca.a1 + cb.a1), 1e-12);
    EXPECT_NEAR(eq->coeffs.a2, 0.5 * (ca.a2 + cb.a2), 1e-12);
    EXPECT_TRUE(SameSpec(eq->spec, a)) << "the setting in use changes only at the end";
    // The ramp's last frame is the last frame of this call, so the exact design must be in place
    // when the call returns and not only when the next one begins.
    run.Run(eq, len / 2, len / 2);
    EXPECT_TRUE(SameCoeffs(eq->coeffs, cb)) << "the end is the exact design, not summed increments";
    EqObjInterp::Free(eq);
}

TEST(EqObjInterp, OutputIsTheSameWhateverTheBlockSize)
{
    // A crossfade followed by a coefficient ramp, run in place in blocks of 1, 37 and 2048 frames.
    const size_t frames = 2048;
    std::vector<float> reference;
    for (unsigned block : { 1u, 37u, 2048u })
    {
        // The ratio of 4 starts a crossfade over frames 0 to 299. The change at frame 700 comes
        // well after it, and its ratio of 1.2 and 4 dB give a coefficient ramp over frames 700 to
        // 999.
        EqObjInterp* eq = Make(kEqHighShelf, Shelf(4000, -6), 300);
        EqObjInterp::SetSpec(eq, Shelf(1000, -6), true);  // crossfade
        // Processing in place overwrites the noise, so each block size needs a fresh copy from the
        // same seeds.
        std::vector<float> l = Noise(frames, 7), r = Noise(frames, 8);
        size_t pos = 0;
        bool second = false;
        while (pos < frames)
        {
            if (!second && pos >= 700)
            {
                EqObjInterp::SetSpec(eq, Shelf(1200, -10), true);  // ramp
                second = true;
            }
            // A block is cut short where it would cross frame 700, so the second change lands on
            // the same frame for each block size. With 37-frame blocks, position 666 would lead to
            // 703, so that block shrinks to 34 frames.
            size_t m = block;
            if (!second && pos + m > 700)
                m = 700 - pos;
            if (pos + m > frames)
                m = frames - pos;
            // Input and output are the same buffers, so the section must read a frame before it
            // writes it.
            float* io[2] = { l.data() + pos, r.data() + pos };
            EqObjInterp::Process(eq, io, io, (unsigned) m);
            pos += m;
        }
        // The pass with one-frame blocks comes first and sets the reference; the later passes must
        // match it exactly.
        if (reference.empty())
            reference = l;
        else
            EXPECT_EQ(l, reference) << "block " << block;
        EqObjInterp::Free(eq);
    }
}

TEST(EqObjInterp, RunsTheDesignedFilter)
{
    // Steady-state gain of a sine through the running section matches the
    // response evaluation.
    const float rate = 48000.0f;
    const EqSpec spec = Shelf(2000, -6);
    EqObjInterp* eq = Make(kEqHighShelf, spec, 0);
    const EqCoeffs c = DesignEqSection(kEqHighShelf, spec);
    for (double f : { 100.0, 2000.0, 10000.0 })
    {
        // Each sine starts from silence, without the ringing of the one before. Clear keeps the
        // design, so the setting need not be made again.
        EqObjInterp::Clear(eq);
        const size_t n = 48000;
        std::vector<float> x(n), y(n), r(n);
        for (size_t j = 0; j < n; ++j)
            x[j] = (float) std::sin(2.0 * kPi * f * (double) j / rate);
        float* in[2] = { x.data(), x.data() };
        float* out[2] = { y.data(), r.data() };
        EqObjInterp::Process(eq, in, out, (unsigned) n);
        double ex = 0.0, ey = 0.0;
        // The first half is left out so that the filter's start-up transient does not count. The
        // 24000 frames left hold whole cycles of each sine, for example 50 at 100 Hz.
        for (size_t j = n / 2; j < n; ++j)
        {
            ex += (double) x[j] * x[j];
            ey += (double) y[j] * y[j];
        }
        const double w = 2.0 * kPi * f / rate;
        // The two arguments are the real and imaginary parts of z^-1 on the unit circle. The
        // result is a squared magnitude, so it compares directly with the energy ratio ey / ex,
        // with no square root.
        const double expected = EqSectionMagSq(c, (float) std::cos(w), (float) -std::sin(w));
        EXPECT_NEAR(ey / ex, expected, 2e-3 * expected) << f << " Hz";
    }
    EqObjInterp::Free(eq);
}

TEST(EqObjInterp, UnknownTypePassesTheInputUnchanged)
{
    // The setting asks for -12 dB, yet the output must equal the input exactly, so the setting has
    // no effect for this type.
    EqObjInterp* eq = Make(42, Shelf(1000, -12), 64);
    Runner run(500);
    run.Run(eq, 0, 500);
    EXPECT_EQ(run.outL, run.left);
    EXPECT_EQ(run.outR, run.right);
    EqObjInterp::Free(eq);
}

TEST(EqObjInterp, SettingDuringARampWaitsAndTheLatestWins)
{
    const unsigned len = 64;
    EqObjInterp* eq = Make(kEqLowShelf, Shelf(200, -12), len);
    Runner run(1000);
    EqObjInterp::SetSpec(eq, Shelf(300, -12), true);
    run.Run(eq, 0, 10);  // the ramp is under way
    // There is room for one held setting, so 340 Hz replaces 320 Hz, which is never applied.
    EqObjInterp::SetSpec(eq, Shelf(320, -12), true);
    EqObjInterp::SetSpec(eq, Shelf(340, -12), true);
    EXPECT_TRUE(eq->heldFlag);
    EXPECT_TRUE(SameSpec(eq->targetSpec, Shelf(300, -12))) << "the running ramp keeps its target";
    run.Run(eq, 10, 54);  // the first ramp ends at the end of this call
    EXPECT_TRUE(SameSpec(eq->spec, Shelf(300, -12)));
    EXPECT_TRUE(eq->heldFlag) << "held until the next call begins";
    run.Run(eq, 64, 1);  // starts the ramp to the latest held setting
    EXPECT_FALSE(eq->heldFlag);
    EXPECT_TRUE(SameSpec(eq->targetSpec, Shelf(340, -12)));
    // The second ramp has 63 of its 64 frames left, so this call finishes it.
    run.Run(eq, 65, 100);
    EXPECT_TRUE(SameSpec(eq->spec, Shelf(340, -12)));
    EXPECT_TRUE(SameCoeffs(eq->coeffs, DesignEqSection(kEqLowShelf, Shelf(340, -12))));
    EqObjInterp::Free(eq);
}

TEST(EqObjInterp, SettingBeforeTheFirstCallOfARampRestartsIt)
{
    EqObjInterp* eq = Make(kEqLowShelf, Shelf(200, -12), 64);
    EqObjInterp::SetSpec(eq, Shelf(500, -12), true);  // crossfade, not yet run
    // No frame of the crossfade has been heard, so the section is still at 200 Hz and can start
    // again from there without a click. The ratio is now 1.5, so the crossfade flag has to be
    // cleared again.
    EqObjInterp::SetSpec(eq, Shelf(300, -12), true);  // replaces it: a small change from 200 Hz
    EXPECT_FALSE(eq->heldFlag);
    EXPECT_EQ(eq->flags & EqObjInterp::kCrossfadeFlag, 0);
    Runner run(100);
    run.Run(eq, 0, 100);
    EXPECT_TRUE(SameSpec(eq->spec, Shelf(300, -12)));
    EqObjInterp::Free(eq);
}

TEST(EqObjInterp, HeldSettingNeverOverwritesANewerOne)
{
    // A setting held during a ramp; the ramp ends inside one call; a newer one
    // arrives before the next call and is designed directly. The next call must
    // not apply the older held one over it.
    const unsigned len = 64;
    EqObjInterp* eq = Make(kEqLowShelf, Shelf(200, -12), len);
    Runner run(1000);
    EqObjInterp::SetSpec(eq, Shelf(300, -12), true);
    run.Run(eq, 0, 10);
    EqObjInterp::SetSpec(eq, Shelf(250, -12), true);  // held
    // The ramp takes the first 54 frames and the other 46 run at 300 Hz. The held 250 Hz stays
    // waiting, because a held setting is taken up only when a call begins.
    run.Run(eq, 10, 100);                             // the ramp ends inside this call
    EXPECT_EQ(eq->remaining, 0u);
    EqObjInterp::SetSpec(eq, Shelf(350, -10), true);  // newest: designed at once
    EXPECT_FALSE(eq->heldFlag) << "a direct design discards the held setting";
    // A held setting that survived would be taken up at the start of this call and replace 350 Hz
    // with 250 Hz.
    run.Run(eq, 110, 500);
    EXPECT_TRUE(SameSpec(eq->spec, Shelf(350, -10)));
    EXPECT_TRUE(SameCoeffs(eq->coeffs, DesignEqSection(kEqLowShelf, Shelf(350, -10))));
    EqObjInterp::Free(eq);
}

TEST(EqObjInterp, DirectDesignWithoutRampDiscardsTheHeldSetting)
{
    const unsigned len = 64;
    EqObjInterp* eq = Make(kEqLowShelf, Shelf(200, -12), len);
    Runner run(1000);
    EqObjInterp::SetSpec(eq, Shelf(300, -12), true);
    run.Run(eq, 0, 10);
    EqObjInterp::SetSpec(eq, Shelf(250, -12), true);  // held
    run.Run(eq, 10, 100);
    // With the ramp flag off the setting takes another route than in the test above, and this
    // route has to discard the held 250 Hz as well.
    EqObjInterp::SetSpec(eq, Shelf(400, -6), false);  // newest, at once
    run.Run(eq, 110, 200);
    EXPECT_TRUE(SameSpec(eq->spec, Shelf(400, -6)));
    EqObjInterp::Free(eq);
}

TEST(EqObjInterp, DesignDuringARampIsLoggedAtDebugLevel)
{
    EqObjInterp* eq = Make(kEqLowShelf, Shelf(200, -12), 64);
    Runner run(100);
    EqObjInterp::SetSpec(eq, Shelf(300, -12), true);
    run.Run(eq, 0, 10);
    {
        LogCapture log(4);
        // 64 frames less the 10 already run gives the 54 in the message.
        EqObjInterp::SetSpec(eq, Shelf(310, -12), false);
        EXPECT_TRUE(log.Contains("unexpected interpCount 54")) << log.All();
    }
    {
        LogCapture log(3);
        EqObjInterp::SetSpec(eq, Shelf(320, -12), false);
        EXPECT_TRUE(log.Lines().empty()) << "below debug level nothing is logged";
    }
    EqObjInterp::Free(eq);
}

TEST(EqObjInterp, ClearEndsRampsAndSilencesTheState)
{
    struct Row
    {
        const char* name;
        EqSpec to;
    };
    // From 200 Hz the ratios are 10 and 1.25, which select the crossfade and the coefficient ramp.
    const Row rows[] = { { "during a crossfade", Shelf(2000, -12) }, { "during a coefficient ramp", Shelf(250, -12) } };
    for (const Row& r : rows)
    {
        EqObjInterp* eq = Make(kEqLowShelf, Shelf(200, -12), 192);
        Runner run(400);
        run.Run(eq, 0, 100);
        EqObjInterp::SetSpec(eq, r.to, true);
        // Stops after 50 of 192 frames, so Clear has 142 frames of ramp to drop.
        run.Run(eq, 100, 50);
        EqObjInterp::Clear(eq);
        EXPECT_EQ(eq->remaining, 0u) << r.name;
        EXPECT_TRUE(SameCoeffs(eq->coeffs, DesignEqSection(kEqLowShelf, r.to)))
            << r.name << ": the new filter is in use";
        EXPECT_TRUE(SameSpec(eq->spec, r.to)) << r.name;
        // Both state arrays must be zero, since a crossfade runs two filters at once.
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(eq->stateA[i], 0.0) << r.name;
            EXPECT_EQ(eq->stateB[i], 0.0) << r.name;
        }
        // Silence in, silence out: nothing of the old state rings on.
        std::vector<float> z(64, 0.0f), o(64, 1.0f), o2(64, 1.0f);
        float* in[2] = { z.data(), z.data() };
        float* out[2] = { o.data(), o2.data() };
        // The outputs were filled with 1, so zeros afterwards show that Process wrote them.
        EqObjInterp::Process(eq, in, out, 64);
        for (float v : o)
            ASSERT_EQ(v, 0.0f) << r.name;
        EqObjInterp::Free(eq);
    }
}

TEST(EqObjInterp, ClearDesignsAHeldSettingAtOnce)
{
    EqObjInterp* eq = Make(kEqLowShelf, Shelf(200, -12), 64);
    Runner run(100);
    EqObjInterp::SetSpec(eq, Shelf(300, -12), true);
    run.Run(eq, 0, 10);
    EqObjInterp::SetSpec(eq, Shelf(5000, 0), true);  // held
    // Neither the ramp to 300 Hz nor one to the held setting is played out: the section goes
    // straight to 5000 Hz, although that step would otherwise crossfade.
    EqObjInterp::Clear(eq);
    EXPECT_FALSE(eq->heldFlag);
    EXPECT_EQ(eq->remaining, 0u);
    EXPECT_TRUE(SameSpec(eq->spec, Shelf(5000, 0)));
    EXPECT_TRUE(SameCoeffs(eq->coeffs, DesignEqSection(kEqLowShelf, Shelf(5000, 0))));
    EqObjInterp::Free(eq);
}

TEST(EqObjInterp, CreationState)
{
    EqObjInterp* eq = EqObjInterp::Create(kEqHighShelf);
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(eq->type, kEqHighShelf);
    EXPECT_EQ(eq->targetType, kEqHighShelf);
    EXPECT_EQ(eq->numChannels, 2);
    EXPECT_EQ(eq->rampLength, 0u);
    EXPECT_EQ(eq->remaining, 0u);
    EXPECT_FALSE(eq->heldFlag);
    // Before its first setting the owner's flag may already be on: with no ramp
    // length yet, the first design still applies at once.
    EqObjInterp::SetSpec(eq, Shelf(3000, -6), true);
    EXPECT_EQ(eq->remaining, 0u);
    EXPECT_TRUE(SameCoeffs(eq->coeffs, DesignEqSection(kEqHighShelf, Shelf(3000, -6))));
    EqObjInterp::Free(eq);
    // Freeing a null pointer must be harmless.
    EqObjInterp::Free(nullptr);
}

}  // namespace
