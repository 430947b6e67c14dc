// The plate core on its own: layout, decay law, size changes, decay times.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "LateCoreRig.h"

using namespace late;

namespace
{
std::vector<int> Offsets(const int32_t* positions, int count, int32_t base)
{
    std::vector<int> v;
    for (int k = 0; k < count; ++k)
        v.push_back(positions[k] - base);
    return v;
}
}  // namespace

TEST(CdPlateLayout, PositionsAt48kAnd44k)
{
    CdPlate48 p48(48000.0f, nullptr);
    EXPECT_EQ(p48.firstBase, 1459);
    EXPECT_EQ(p48.secondBase, 27251);
    EXPECT_EQ(p48.excursion, 26);
    EXPECT_EQ(p48.input[1], 228);
    EXPECT_EQ(p48.input[2], 401);
    EXPECT_EQ(p48.input[3], 1012);
    // modulated allpass end, allpass start, allpass end, end of the half
    const std::vector<int> h1 = { p48.half1[1] - 1459, p48.half1[3] - 1459, p48.half1[4] - 1459, p48.half1[5] - 1459 };
    const std::vector<int> h2 = { p48.half2[1] - 27251, p48.half2[3] - 27251, p48.half2[4] - 27251,
                                  p48.half2[5] - 27251 };
    EXPECT_EQ(h1, (std::vector<int> { 1110, 8291, 11194, 17194 }));
    EXPECT_EQ(h2, (std::vector<int> { 1490, 8291, 12575, 17677 }));
    EXPECT_EQ(p48.half1[2], 1459 + 26 + 1);  // modulation target
    EXPECT_EQ(p48.half2[2], 27251 + 26 + 1);

    // At 44100 Hz every length is the tuned length itself, so the taps read
    // exactly the tuned offsets from their half's head.
    CdPlate48 p44(44100.0f, nullptr);
    EXPECT_EQ(p44.firstBase, 1341);
    EXPECT_EQ(p44.secondBase, 25037);
    EXPECT_EQ(p44.excursion, 24);
    const int b1 = 1341, b2 = 25037;
    const std::vector<int> left = { b2 + 1763, b2 + 5776, b2 + 10453, b2 + 14511, b1 + 3969, b1 + 7895, b1 + 11864 };
    const std::vector<int> right = { b1 + 1543, b1 + 6394, b1 + 9438, b1 + 14246, b2 + 4497, b2 + 8114, b2 + 11733 };
    EXPECT_EQ(Offsets(p44.tapLeft, 7, 0), left);
    EXPECT_EQ(Offsets(p44.tapRight, 7, 0), right);
}

TEST(CdPlateLayout, ConstructionDefaults)
{
    CdPlate48 p(48000.0f, nullptr);
    EXPECT_STREQ(p.name, "CdPlate");
    EXPECT_EQ(p.blockSize, 137u);     // control blocks of 1/350 s
    EXPECT_EQ(p.interpLength, 192u);  // 4 ms
    EXPECT_NEAR(p.loopGain.current, 0.35735f, 5e-6f);
    EXPECT_FLOAT_EQ(p.inputDiff1.current, 0.75f);
    EXPECT_FLOAT_EQ(p.inputDiff2.current, 0.625f);
    EXPECT_FLOAT_EQ(p.decayDiff1.current, 0.7f);
    EXPECT_FLOAT_EQ(p.decayDiff2.current, 0.5f);
    EXPECT_FLOAT_EQ(p.tapGainA.current, 0.5f);
    EXPECT_FLOAT_EQ(p.tapGainB.current, 0.5f);
    EXPECT_EQ(p.osc.increment, 0.73142856f);
}

// At some rates the single-precision first half at scale 1.5 ends exactly on the
// second half's head (first 28596 Hz), where the input write overwrote what the
// first half hands on. The layout must keep the halves apart at every rate and
// stay as computed wherever the computation was already sound.
TEST(CdPlateLayout, HalvesNeverOverlapAtAnyWholeRate)
{
    int moved = 0;
    bool moved28596 = false;
    for (int rate = 8000; rate <= 192000; ++rate)
    {
        const float fr = (float) rate;
        const int32_t n = rate <= 48000 ? 65536 : 262144;
        CdPlateLayout big, small;
        ComputePlateLayout(fr, 1.5f, &big);
        ComputePlateLayout(fr, 0.5f, &small);

        const float c = fr / 44100.0f;
        const int32_t b2Formula = big.firstBase + 1 + (int32_t) (23695.5 * (double) c);
        const int32_t firstEnd = big.half1[5];
        if (b2Formula > firstEnd)
            ASSERT_EQ(big.secondBase, b2Formula) << rate << " Hz: a sound layout was moved";
        else
        {
            ASSERT_EQ(big.secondBase, firstEnd + 1) << rate << " Hz: moved further than needed";
            ++moved;
            moved28596 = moved28596 || rate == 28596;
        }
        // First half (head to end, inclusive) strictly before the second half's head,
        // the second half's end inside the buffer, segments in order at both ends
        // of the scale range.
        ASSERT_LT(big.half1[5], big.secondBase) << rate;
        ASSERT_LT(big.half2[5], n) << rate;
        for (const CdPlateLayout* l : { &big, &small })
        {
            ASSERT_LT(l->input[3], l->firstBase) << rate;
            for (const int32_t* h : { l->half1, l->half2 })
            {
                ASSERT_LT(h[2], h[1]) << rate;  // modulation target inside the modulated allpass
                ASSERT_LT(h[1], h[3]) << rate;
                ASSERT_LT(h[3], h[4]) << rate;
                ASSERT_LT(h[4], h[5]) << rate;
            }
        }
    }
    std::printf("second half moved at %d whole rates\n", moved);
    EXPECT_TRUE(moved28596);
    EXPECT_GT(moved, 0);
}

// Where the layout had to move, the tank still recirculates: the decay at
// 28596 Hz and size 1.5 matches its neighbour 28000 Hz, whose layout was sound.
TEST(CdPlateLayout, FeedbackIntactWhereTheSecondHalfMoved)
{
    LateSettings s;
    s.decay = 10.0f;
    s.size = 1.5f;
    const DecayFit mended = BandT30(Alg::Plate, 28596.0f, s);
    const DecayFit sound = BandT30(Alg::Plate, 28000.0f, s);
    ASSERT_TRUE(mended.ok && sound.ok);
    EXPECT_NEAR(mended.seconds / sound.seconds, 1.0, 0.05) << mended.seconds << " s vs " << sound.seconds << " s";
}

struct GainCase
{
    const char* shows;
    float decay;
    float size;
    float gain;
};

TEST(CdPlateDecayLaw, LoopGainFromDecayAndSize)
{
    const GainCase cases[] = {
        { "default 2.5 s", 2.5f, 1.0f, 0.35735f },
        { "below 1.07 x size the loop is open", 1.0f, 1.0f, 0.0f },
        { "below 1.07 x 1.5", 1.6f, 1.5f, 0.0f },
        { "just above 1.07 x 1.5", 1.7f, 1.5f, 0.2f * (1.7f / 1.5f - 1.07f) / 0.5f },
        { "34 x size reaches the last gain", 17.0f, 0.5f, 0.952f },
        { "the longest decay at the smallest size", 30.0f, 0.5f, 0.952f },
        { "the longest decay at the largest size", 30.0f, 1.5f, 0.9f + 0.02f * 3.0f / 5.0f },
        { "shortest decay", 0.5f, 0.5f, 0.0f },
    };
    for (const GainCase& c : cases)
    {
        CdPlate48 p(48000.0f, nullptr);
        Send(p, "decay", c.decay);
        Send(p, "size", c.size);
        Apply(p);
        EXPECT_NEAR(p.loopGain.current, c.gain, 5e-6f) << c.shows;  // design values given to five decimals
        EXPECT_EQ(p.pFeedbackGain.value, p.loopGain.current) << c.shows;
        EXPECT_GE(p.loopGain.current, 0.0f) << c.shows;
        EXPECT_LE(p.loopGain.current, 0.999f) << c.shows;
    }
}

TEST(CdPlateDecayLaw, DecayAbove30RunsAt30)
{
    CdPlate48 a(48000.0f, nullptr), b(48000.0f, nullptr);
    Send(a, "decay", 45.0f);
    Send(b, "decay", 30.0f);
    Apply(a);
    Apply(b);
    EXPECT_EQ(a.decay.value, 30.0f);
    EXPECT_EQ(a.loopGain.current, b.loopGain.current);
}

// A size change while audio runs: the loop gain and the shelves move first (one
// interpolation), then each group fades, moves while silent and returns. Growing
// moves group B (far segments, loop open) first, shrinking group A first.
TEST(CdPlateResize, StepOrderAndLengths)
{
    struct Case
    {
        const char* shows;
        float to;
        bool bFirst;
    };
    const Case cases[] = { { "growing: group B first", 1.5f, true }, { "shrinking: group A first", 0.5f, false } };
    for (const Case& c : cases)
    {
        CdPlate48 p(48000.0f, nullptr);
        const unsigned L = p.interpLength;
        StereoBuffer in(48000), out(48000);
        FillNoise(in.left.data(), in.frames, 7, 0.25f);
        FillNoise(in.right.data(), in.frames, 8, 0.25f);
        RenderFx(p, in, out, 256, 0, 4096);  // running, prepared
        const int32_t oldB = p.half1[5], oldA = p.half1[1];
        CdPlateLayout target;
        ComputePlateLayout(48000.0f, c.to, &target);
        const float newGain = BreakpointTable::Lookup(&p.decayTable, 2.5f / c.to);

        Send(p, "size", c.to);
        int bMovedAt = -1, aMovedAt = -1, doneAt = -1;
        for (unsigned f = 0; f < 8 * L; ++f)
        {
            // Values before this frame: a step that moves positions runs at the
            // start of a frame, right after the fade before it has ended.
            const float tapA = p.tapGainA.current, tapB = p.tapGainB.current, loop = p.loopGain.current;
            const float dd1 = p.decayDiff1.current, dd2 = p.decayDiff2.current, mix = p.modMix.current;
            RenderFx(p, in, out, 1, 4096 + f, 1);
            if (bMovedAt < 0 && p.half1[5] != oldB)
            {
                bMovedAt = (int) f;
                // Group B moves while its taps are silent, its allpass is a plain
                // delay and the loop is open.
                EXPECT_EQ(tapB, 0.0f) << c.shows;
                EXPECT_EQ(dd2, 0.0f) << c.shows;
                EXPECT_EQ(loop, 0.0f) << c.shows;
                EXPECT_EQ(tapA, 0.5f) << c.shows;
            }
            if (aMovedAt < 0 && p.half1[1] != oldA)
            {
                aMovedAt = (int) f;
                EXPECT_EQ(tapA, 0.0f) << c.shows;
                EXPECT_EQ(dd1, 0.0f) << c.shows;
                EXPECT_EQ(mix, 0.0f) << c.shows;
                EXPECT_EQ(tapB, 0.5f) << c.shows;
            }
            if (doneAt < 0 && p.remaining == 0 && p.msgQueue.count == 0)
                doneAt = (int) f;
        }
        // First interpolation: loop gain and shelves; then fade, move, restore for
        // each group, one interpolation per fade and per restore.
        const int first = 2 * (int) L, second = 4 * (int) L;
        EXPECT_EQ(bMovedAt, c.bFirst ? first : second) << c.shows;
        EXPECT_EQ(aMovedAt, c.bFirst ? second : first) << c.shows;
        EXPECT_EQ(doneAt, 5 * (int) L - 1) << c.shows;  // five interpolations: 20 ms
        EXPECT_EQ(p.half1[5], target.half1[5]) << c.shows;
        EXPECT_EQ(p.half2[1], target.half2[1]) << c.shows;
        EXPECT_EQ(p.tapLeft[0], target.tapLeft[0]) << c.shows;
        EXPECT_EQ(p.tapRight[6], target.tapRight[6]) << c.shows;
        EXPECT_EQ(p.loopGain.current, newGain) << c.shows;
        EXPECT_EQ(p.tapGainA.current, 0.5f) << c.shows;
        EXPECT_EQ(p.tapGainB.current, 0.5f) << c.shows;
        EXPECT_EQ(p.decayDiff1.current, 0.7f) << c.shows;
        EXPECT_EQ(p.decayDiff2.current, 0.5f) << c.shows;
        EXPECT_EQ(p.modMix.current, 1.0f) << c.shows;
        EXPECT_TRUE(AllFinite(out.left.data(), out.frames)) << c.shows;
    }
}

TEST(CdPlateResize, SameSizeChangesNothing)
{
    CdPlate48 p(48000.0f, nullptr);
    StereoBuffer in(2048), out(2048);
    RenderFx(p, in, out, 256);
    Send(p, "size", 1.0f);
    RenderFx(p, in, out, 1, 0, 1);
    EXPECT_EQ(p.remaining, 0u);
    EXPECT_EQ(p.msgQueue.count, 0);
}

// The tank input is the mean of the two channels: one channel alone at level a
// drives it exactly as both channels at a / 2.
TEST(CdPlateInput, OneChannelDrivesAtHalfLevel)
{
    CdPlate48 a(48000.0f, nullptr), b(48000.0f, nullptr);
    StereoBuffer inA(24000), inB(24000), outA(24000), outB(24000);
    FillNoise(inA.left.data(), 4800, 11, 0.5f);
    for (size_t i = 0; i < 4800; ++i)
        inB.left[i] = inB.right[i] = inA.left[i] * 0.5f;
    RenderFx(a, inA, outA, 512);
    RenderFx(b, inB, outB, 512);
    EXPECT_EQ(outA.left, outB.left);
    EXPECT_EQ(outA.right, outB.right);
    EXPECT_GT(Energy(outA.left.data(), outA.frames), 0.0);
}

TEST(CdPlateClear, SilencesTheTailAndKeepsTheOscillator)
{
    CdPlate48 p(48000.0f, nullptr);
    StereoBuffer in(9600), out(9600);
    FillNoise(in.left.data(), 4800, 3, 0.5f);
    RenderFx(p, in, out, 480, 0, 4800);
    const float phase = p.osc.phase;
    p.Clear();
    EXPECT_EQ(p.osc.phase, phase);
    RenderFx(p, in, out, 480, 4800, 4800);  // silent input after the clear
    EXPECT_TRUE(AllZero(out.left.data() + 4800, 4800));
    EXPECT_TRUE(AllZero(out.right.data() + 4800, 4800));
}

TEST(CdPlateModulation, LfoRateZeroFreezesTheDelay)
{
    CdPlate48 p(48000.0f, nullptr);
    StereoBuffer in(48000), out(48000);
    RenderFx(p, in, out, 1000, 0, 3000);
    Send(p, "lfoRate", 0.0f);
    RenderFx(p, in, out, 1000, 3000, 1000);
    const float phase = p.osc.phase;
    const int32_t d = p.osc.delay;
    RenderFx(p, in, out, 1000, 4000, 20000);
    EXPECT_EQ(p.osc.phase, phase);
    EXPECT_EQ(p.osc.delay, d);
}

// T30 in the 1 kHz band grows with "decay" and agrees across the rates (the
// delays scale with the rate; only rounding and the modulation differ).
TEST(CdPlateDecayTime, T30RisesWithDecay)
{
    const float decays[] = { 0.5f, 1.0f, 1.5f, 2.5f, 5.0f, 10.0f, 20.0f, 30.0f };
    double previous = 0.0;
    for (float d : decays)
    {
        LateSettings s;
        s.decay = d;
        const DecayFit f = BandT30(Alg::Plate, 48000.0f, s);
        ASSERT_TRUE(f.ok) << d;
        EXPECT_GE(f.seconds, previous - 1e-9) << "decay " << d << " s";
        previous = f.seconds;
    }
}

TEST(CdPlateDecayTime, T30AgreesAcrossRates)
{
    const float crossRate[] = { 1.5f, 2.5f, 10.0f, 30.0f };
    for (float d : crossRate)
    {
        LateSettings s;
        s.decay = d;
        double t[4];
        for (int r = 0; r < 4; ++r)
        {
            const DecayFit f = BandT30(Alg::Plate, kRates[r], s);
            ASSERT_TRUE(f.ok);
            t[r] = f.seconds;
        }
        for (int r = 1; r < 4; ++r)
            EXPECT_NEAR(t[r] / t[0], 1.0, 0.05) << "decay " << d << " s at " << kRates[r] << " Hz: " << t[r]
                                                << " s against " << t[0] << " s at 44100 Hz";
    }
}
