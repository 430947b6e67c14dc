// The hall core on its own: layout, decay law, true-stereo routing, size changes,
// decay times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "LateCoreRig.h"

using namespace late;

namespace
{
std::vector<int> Relative(const int32_t* positions, int first, int last, int32_t base)
{
    std::vector<int> v;
    for (int k = first; k <= last; ++k)
        v.push_back(positions[k] - base);
    return v;
}
}  // namespace

TEST(CdHallLayout, PositionsAt48kAnd44k)
{
    CdHall48 h(48000.0f, nullptr);
    EXPECT_EQ(h.ring2Base, 18503);
    EXPECT_EQ(h.excursion, 15);
    EXPECT_EQ(Relative(h.ring1, 1, 9, 0), (std::vector<int> { 266, 698, 1790, 4524, 5261, 6845, 9362, 10300, 12334 }));
    EXPECT_EQ(Relative(h.ring2, 1, 10, 18503),
              (std::vector<int> { 311, 826, 1795, 4422, 5497, 6834, 9043, 10136, 12087, 14008 }));
    EXPECT_EQ(h.ring1[10], 6845 + 3);  // modulation source base
    EXPECT_EQ(h.ring1[11], 6848 + 15 + 1);

    // At 44100 Hz the boundaries and taps are the tuned numbers themselves.
    CdHall48 g(44100.0f, nullptr);
    const int b1 = 17000;
    EXPECT_EQ(g.ring2Base, b1);
    EXPECT_EQ(g.excursion, 14);
    EXPECT_EQ(Relative(g.ring1, 1, 9, 0), (std::vector<int> { 245, 642, 1645, 4157, 4834, 6289, 8602, 9464, 11332 }));
    EXPECT_EQ(Relative(g.ring2, 1, 10, b1),
              (std::vector<int> { 286, 759, 1650, 4063, 5051, 6279, 8309, 9313, 11105, 12870 }));
    EXPECT_EQ(Relative(g.tapRight, 0, 4, 0), (std::vector<int> { 814, 3142, 5271, 11332, b1 + 5474 }));
    EXPECT_EQ(Relative(g.tapLeft, 0, 4, 0), (std::vector<int> { b1 + 776, b1 + 3259, b1 + 5065, b1 + 11232, 4848 }));
}

TEST(CdHallLayout, ConstructionDefaults)
{
    CdHall48 h(48000.0f, nullptr);
    CdHall192 h2(96000.0f, nullptr);
    EXPECT_STREQ(h.name, "CdHall48");
    EXPECT_STREQ(h2.name, "CdHall192");
    EXPECT_EQ(h.blockSize, 137u);
    EXPECT_EQ(h.interpLength, 960u);                   // 20 ms
    EXPECT_NEAR(h.loopGain.current, 0.40308f, 5e-6f);  // design values given to five decimals
    const float coeffs[7] = { h.k1.current,  h.k2.current,  h.n1o.current, h.n1i.current,
                              h.n2o.current, h.n2m.current, h.n2i.current };
    const float middle[7] = { 0.375f, 0.3125f, 0.6f, 0.375f, 0.6f, 0.375f, 0.375f };
    for (int k = 0; k < 7; ++k)
        EXPECT_FLOAT_EQ(coeffs[k], middle[k]) << k;
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(h.tapGain[k].current, kHallTapGains[k]);
}

// Both rings fit the buffer of their class at the largest scale, at every whole
// rate the class serves, and ring 1 ends before ring 2's head.
TEST(CdHallLayout, RingsFitAtAnyWholeRate)
{
    for (int rate = 8000; rate <= 192000; rate += 1)
    {
        CdHallLayout l;
        ComputeHallLayout((float) rate, 1.5f, &l);
        const int32_t n = rate <= 48000 ? 65536 : 262144;
        ASSERT_LT(l.ring1[9], l.ring2Base) << rate;
        ASSERT_LT(l.ring1[11], l.ring1[7]) << rate;  // modulation target inside the innermost line
        ASSERT_LT(l.ring2[12], l.ring2[7]) << rate;
        ASSERT_LT(l.ring2[10], n) << rate;
    }
}

struct GainCase
{
    const char* shows;
    float decay;
    float size;
    float gain;
};

TEST(CdHallDecayLaw, LoopGainFromDecayAndSize)
{
    const GainCase cases[] = {
        { "default 2.5 s", 2.5f, 1.0f, 0.40308f },
        { "below 1.08 x size: the floor, never 0", 1.0f, 1.0f, 0.01f },
        { "below 1.08 x 1.5", 1.6f, 1.5f, 0.01f },
        { "the shortest decay", 0.5f, 0.5f, 0.01f },
        { "the longest decay at the smallest size: 120 s", 60.0f, 0.5f, 0.98388f },
        { "the longest decay at the largest size: 40 s", 60.0f, 1.5f, 0.94f + 0.02f * 7.0f / 16.0f },
    };
    for (const GainCase& c : cases)
    {
        CdHall48 h(48000.0f, nullptr);
        Send(h, "decay", c.decay);
        Send(h, "size", c.size);
        Apply(h);
        EXPECT_NEAR(h.loopGain.current, c.gain, 5e-6f) << c.shows;
        EXPECT_GE(h.loopGain.current, 0.01f) << c.shows;
        EXPECT_LE(h.loopGain.current, 0.98388f + 5e-6f) << c.shows;
    }
}

// Ring 1 takes the right input, ring 2 the left. A left impulse stays in ring 2
// until it has run to ring 2's end and crossed into ring 1; the right output
// hears it before that through its one tap into ring 2.
TEST(CdHallRouting, LeftInputEntersOnlyTheSecondRing)
{
    for (float rate : { 44100.0f, 192000.0f })
    {
        std::unique_ptr<CdLateClassFx> core = MakeCore(Alg::Hall, rate);
        const int32_t* ring2;
        int32_t b1;
        std::function<float(int32_t)> at;
        if (rate <= 48000.0f)
        {
            auto* c = static_cast<CdHall48*>(core.get());
            ring2 = c->ring2;
            b1 = c->ring2Base;
            at = [c](int32_t p) { return c->At(p); };
        }
        else
        {
            auto* c = static_cast<CdHall192*>(core.get());
            ring2 = c->ring2;
            b1 = c->ring2Base;
            at = [c](int32_t p) { return c->At(p); };
        }
        // Shortest way through ring 2: the allpasses pass their input at once, the
        // three plain delays do not.
        const int arrival = (ring2[3] - ring2[2]) + (ring2[6] - ring2[5]) + (ring2[10] - ring2[9]);

        StereoBuffer in((size_t) arrival + 16), out(in.frames);
        in.left[0] = 1.0f;
        int rightHeardAt = -1, leftHeardAt = -1;
        bool ring2Touched = false;
        for (int f = 0; f <= arrival; ++f)
        {
            RenderFx(*core, in, out, 1, (size_t) f, 1);
            if (rightHeardAt < 0 && out.right[(size_t) f] != 0.0f)
                rightHeardAt = f;
            if (leftHeardAt < 0 && out.left[(size_t) f] != 0.0f)
                leftHeardAt = f;
            // A value that reached ring 1 would stay there and travel on, so
            // looking every few frames and just before the crossing suffices.
            if (f % 97 != 0 && f < arrival - 1)
                continue;
            bool ring1Touched = false;
            for (int32_t p = 0; p < b1 && !ring1Touched; ++p)
                ring1Touched = at(p) != 0.0f;
            if (f < arrival)
                ASSERT_FALSE(ring1Touched) << rate << " Hz, frame " << f;
            else
                EXPECT_TRUE(ring1Touched) << rate << " Hz, frame " << f;
            for (int32_t p = b1; p <= ring2[10] && !ring2Touched; ++p)
                ring2Touched = at(p) != 0.0f;
        }
        EXPECT_TRUE(ring2Touched);
        EXPECT_GE(rightHeardAt, 0) << rate;
        EXPECT_LT(rightHeardAt, arrival) << rate;
        EXPECT_GE(leftHeardAt, 0) << rate;
        EXPECT_LT(leftHeardAt, rightHeardAt) << rate << ": the left taps sit earlier in ring 2";
    }
}

// A size change while audio runs: one interpolation for loop gain and shelves,
// then the output crossfades from the old taps to the new ones while the rings
// become plain delays, then the rings move and come back: three times 20 ms.
TEST(CdHallResize, StepOrderAndTapCrossfade)
{
    CdHall48 h(48000.0f, nullptr);
    const int L = (int) h.interpLength;
    StereoBuffer in(48000), out(48000);
    FillNoise(in.left.data(), in.frames, 21, 0.25f);
    FillNoise(in.right.data(), in.frames, 22, 0.25f);
    RenderFx(h, in, out, 256, 0, 4096);
    const int32_t oldTap = h.tapRight[1], oldRingEnd = h.ring1[9];
    CdHallLayout target;
    ComputeHallLayout(48000.0f, 1.5f, &target);

    Send(h, "size", 1.5f);
    int tapsMovedAt = -1, ringsMovedAt = -1, doneAt = -1;
    float worstSum = 0.0f;
    for (int f = 0; f < 4 * L; ++f)
    {
        const float loop = h.loopGain.current, k1 = h.k1.current, n2o = h.n2o.current, mix = h.modMix.current;
        RenderFx(h, in, out, 1, 4096 + (size_t) f, 1);
        if (tapsMovedAt < 0 && h.tapRight[1] != oldTap)
        {
            tapsMovedAt = f;
            EXPECT_EQ(h.oldTapRight[1], oldTap);
        }
        if (tapsMovedAt >= 0 && ringsMovedAt < 0)
            for (int k = 0; k < 5; ++k)  // old and new taps share each gain while they cross
                worstSum =
                    std::max(worstSum, std::fabs(h.tapGain[k].current + h.oldTapGain[k].current - kHallTapGains[k]));
        if (ringsMovedAt < 0 && h.ring1[9] != oldRingEnd)
        {
            ringsMovedAt = f;
            EXPECT_EQ(loop, 0.0f);
            EXPECT_EQ(k1, 0.0f);
            EXPECT_EQ(n2o, 0.0f);
            EXPECT_EQ(mix, 0.0f);
            for (int k = 0; k < 5; ++k)
                EXPECT_EQ(h.oldTapGain[k].current, 0.0f) << k;
        }
        if (doneAt < 0 && h.remaining == 0 && h.msgQueue.count == 0)
            doneAt = f;
    }
    EXPECT_EQ(tapsMovedAt, L);
    EXPECT_EQ(ringsMovedAt, 2 * L);
    EXPECT_EQ(doneAt, 3 * L - 1);
    EXPECT_LT(worstSum, 1e-5f);
    EXPECT_EQ(h.ring2[10], target.ring2[10]);
    EXPECT_EQ(h.tapLeft[3], target.tapLeft[3]);
    EXPECT_EQ(h.loopGain.current, h.DecayToLoopGain(2.5f, 1.5f));
    EXPECT_FLOAT_EQ(h.k1.current, 0.375f);
    EXPECT_FLOAT_EQ(h.n2i.current, 0.375f);
    EXPECT_EQ(h.modMix.current, 1.0f);
    EXPECT_TRUE(AllFinite(out.left.data(), out.frames));
}

TEST(CdHallResize, SameSizeChangesNothing)
{
    CdHall48 h(48000.0f, nullptr);
    StereoBuffer in(2048), out(2048);
    RenderFx(h, in, out, 256);
    Send(h, "size", 1.0f);
    RenderFx(h, in, out, 1, 0, 1);
    EXPECT_EQ(h.remaining, 0u);
    EXPECT_EQ(h.msgQueue.count, 0);
}

TEST(CdHallClear, SilencesTheTailAndKeepsBothOscillators)
{
    CdHall48 h(48000.0f, nullptr);
    StereoBuffer in(9600), out(9600);
    FillNoise(in.left.data(), 4800, 5, 0.5f);
    FillNoise(in.right.data(), 4800, 6, 0.5f);
    RenderFx(h, in, out, 480, 0, 4800);
    const float p1 = h.osc1.phase, p2 = h.osc2.phase;
    h.Clear();
    EXPECT_EQ(h.osc1.phase, p1);
    EXPECT_EQ(h.osc2.phase, p2);
    RenderFx(h, in, out, 480, 4800, 4800);
    EXPECT_TRUE(AllZero(out.left.data() + 4800, 4800));
    EXPECT_TRUE(AllZero(out.right.data() + 4800, 4800));
}

// The band scales act on the decay time band by band: twice the decay below the
// low corner, half above the high corner.
TEST(CdHallDamping, BandScalesSetBandDecayTimes)
{
    LateSettings s;
    s.decay = 2.0f;
    s.loFreq = 300.0f;
    s.loScale = 2.0f;
    s.hiFreq = 3000.0f;
    s.hiScale = 0.5f;
    StereoBuffer out = RenderImpulse(Alg::Hall, 48000.0f, s, 6.0);
    const DecayFit low = MeasureBandT30(out.Channels(), 2, out.frames, 48000.0, 125.0);
    const DecayFit mid = MeasureBandT30(out.Channels(), 2, out.frames, 48000.0, 1000.0);
    const DecayFit high = MeasureBandT30(out.Channels(), 2, out.frames, 48000.0, 8000.0);
    ASSERT_TRUE(low.ok && mid.ok && high.ok);
    EXPECT_GT(low.seconds / mid.seconds, 1.5) << low.seconds << " / " << mid.seconds;
    EXPECT_LT(low.seconds / mid.seconds, 2.5) << low.seconds << " / " << mid.seconds;
    EXPECT_LT(high.seconds / mid.seconds, 0.7) << high.seconds << " / " << mid.seconds;
    EXPECT_GT(high.seconds / mid.seconds, 0.3) << high.seconds << " / " << mid.seconds;
}

// T30 in the 1 kHz band never falls as "decay" rises.
TEST(CdHallDecayTime, T30RisesWithDecay)
{
    const float decays[] = { 0.5f, 1.0f, 1.5f, 2.5f, 5.0f, 10.0f, 20.0f, 40.0f, 60.0f };
    double previous = 0.0;
    for (float d : decays)
    {
        LateSettings s;
        s.decay = d;
        const DecayFit f = BandT30(Alg::Hall, 48000.0f, s);
        ASSERT_TRUE(f.ok) << d;
        EXPECT_GE(f.seconds, previous - 1e-9) << "decay " << d << " s";
        previous = f.seconds;
    }
}

// T30 in the 1 kHz band agrees across the rates within
// 5 %, except for the longest decays: there the interpolated modulation read,
// which loses a little more per pass at lower rates (a fixed-length linear
// interpolation is a stronger low-pass at 44.1 kHz than at 192 kHz), makes the
// 96 and 192 kHz tails measurably longer. Those rows pin what the design gives.
TEST(CdHallDecayTime, T30AgreesAcrossRates)
{
    struct Row
    {
        float decay;
        double maxDeviation;  // of each rate's T30 from the 44.1 kHz T30
        double minDeviation;
    };
    const Row rows[] = {
        { 1.5f, 0.05, -0.05 },
        { 2.5f, 0.05, -0.05 },
        { 10.0f, 0.05, -0.05 },
        { 60.0f, 0.08, -0.05 },  // measured: +6.4 % at 192 kHz
    };
    for (const Row& row : rows)
    {
        LateSettings s;
        s.decay = row.decay;
        double t[4];
        for (int r = 0; r < 4; ++r)
        {
            const DecayFit f = BandT30(Alg::Hall, kRates[r], s);
            ASSERT_TRUE(f.ok);
            t[r] = f.seconds;
        }
        for (int r = 1; r < 4; ++r)
        {
            const double dev = t[r] / t[0] - 1.0;
            EXPECT_LE(dev, row.maxDeviation) << "decay " << row.decay << " s at " << kRates[r] << " Hz: " << t[r]
                                             << " s against " << t[0] << " s at 44100 Hz";
            EXPECT_GE(dev, row.minDeviation) << "decay " << row.decay << " s at " << kRates[r] << " Hz: " << t[r]
                                             << " s against " << t[0] << " s at 44100 Hz";
        }
    }
}
