// What every late core shares: the decay-law queries, the damping shelves and
// their ramps, the damping curve of the display.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "LateCoreRig.h"
#include "dsp/LogFreqGrid.h"

using namespace late;

TEST(CdLateDecayLaw, QueriesAtTheTableEnds)
{
    CdHall48 hall(48000.0f, nullptr);
    CdPlate48 plate(48000.0f, nullptr);
    // Below the plate's first decay the table gives 0, raised to 0.01: two such
    // decays differ by 0 dB.
    EXPECT_EQ(plate.DecayToLoopGain(0.5f, 1.0f), 0.01f);
    EXPECT_EQ(plate.BandScaleToDb(1.5f, 0.6f, 1.0f), 0.0f);
    // A larger size needs the gain of a shorter nominal decay.
    EXPECT_EQ(hall.DecayToLoopGain(10.0f, 2.0f), hall.DecayToLoopGain(5.0f, 1.0f));
    // The hall's last pair (180 s, 0.99) bounds the queries.
    EXPECT_EQ(hall.DecayToLoopGain(500.0f, 1.0f), 0.99f);
    EXPECT_EQ(hall.LoopGainToDecay(0.995f, 1.5f), 180.0f * 1.5f);
    EXPECT_EQ(plate.LoopGainToDecay(0.99f, 0.5f), 34.0f * 0.5f);
    EXPECT_NEAR(hall.LoopGainToDecay(hall.DecayToLoopGain(10.0f, 1.0f), 1.0f), 10.0f, 1e-4f);
    // A band decay above 60 s is designed for 60 s exactly.
    EXPECT_EQ(hall.BandScaleToDb(4.0f, 30.0f, 1.0f), hall.BandScaleToDb(2.0f, 30.0f, 1.0f));
    EXPECT_GT(hall.BandScaleToDb(2.0f, 30.0f, 1.0f), 0.0f);
    EXPECT_EQ(hall.GetOutputGain(), 1.0f);
    EXPECT_EQ(plate.GetSizeScale(1.25f), 1.25f);
}

TEST(CdLateDamping, UnitScalesGiveFlatShelves)
{
    CdHall48 hall(48000.0f, nullptr);
    const DampSpec spec = { 200.0f, 1.0f, 1.0f, 2000.0f, 1.0f, 2.5f, 1.0f };
    EqSpec lo, hi;
    hall.GetShelfSpecs(spec, &lo, &hi);
    EXPECT_EQ(lo.gain, 0.0f);
    EXPECT_EQ(hi.gain, 0.0f);
    EXPECT_EQ(lo.overallGain, 1.0f);
    EXPECT_EQ(hi.overallGain, 1.0f);
    EXPECT_EQ(lo.frequency, 200.0f);
    EXPECT_EQ(hi.frequency, 2000.0f);
    EXPECT_EQ(lo.sampleRate, 48000.0f);
    // And the running shelves pass the loop gain unchanged at every frequency.
    const std::vector<float> ph = { 1.0f, 0.0f, std::cos(1.0f), -std::sin(1.0f), -1.0f, 0.0f };
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(EqSectionMagSq(hall.lowCur, ph.data() + 2 * i) * EqSectionMagSq(hall.highCur, ph.data() + 2 * i),
                    1.0, 1e-9);
}

TEST(CdLateDamping, ShelvesCarryTheBandGainsRelativeToTheDecay)
{
    CdHall48 hall(48000.0f, nullptr);
    const DampSpec spec = { 200.0f, 2.0f, 0.5f, 4000.0f, 0.25f, 4.0f, 1.0f };
    EqSpec lo, hi;
    hall.GetShelfSpecs(spec, &lo, &hi);
    const double g = hall.DecayToLoopGain(4.0f, 1.0f);
    const double gLo = hall.DecayToLoopGain(8.0f, 1.0f);
    const double gMid = hall.DecayToLoopGain(2.0f, 1.0f);
    const double gHi = hall.DecayToLoopGain(1.0f, 1.0f);
    const EqCoeffs l = DesignEqSection(kEqLowShelf, lo);
    const EqCoeffs h = DesignEqSection(kEqHighShelf, hi);
    const float dc[2] = { 1.0f, 0.0f }, nyq[2] = { -1.0f, 0.0f };
    // At 0 Hz the pair gives the low band's gain over the decay's own, at fs/2 the high band's.
    EXPECT_NEAR(std::sqrt(EqSectionMagSq(l, dc) * EqSectionMagSq(h, dc)), gLo / g, 1e-4);
    EXPECT_NEAR(std::sqrt(EqSectionMagSq(l, nyq) * EqSectionMagSq(h, nyq)), gHi / g, 1e-4);
    EXPECT_NEAR(hi.overallGain, gMid / g, 1e-5);
}

TEST(CdLateDamping, DisplayCurveFollowsTheScales)
{
    CdPlate48 plate(48000.0f, nullptr);
    const int count = 96;
    std::vector<float> phasors(2 * count), values(count, -1.0f);
    FillLogFreqPhasors(phasors.data(), count, 48000.0f, 20.0f, 20000.0f);
    const DampSpec spec = { 100.0f, 2.0f, 1.0f, 4000.0f, 0.5f, 2.5f, 1.0f };
    plate.GetLDampResponse(spec, values.data(), phasors.data(), count);
    const double ratio = std::pow(1000.0, 1.0 / count);
    auto valueAt = [&](double hz) { return values[(size_t) std::lround(std::log(hz / 20.0) / std::log(ratio))]; };
    EXPECT_NEAR(values[0], 2.0f, 0.1f);                  // 20 Hz
    EXPECT_NEAR(valueAt(630.0), 1.0f, 0.05f);            // between the corners
    EXPECT_NEAR(values[count - 1], 0.5f, 0.05f);         // just below 20 kHz
    EXPECT_NEAR(valueAt(100.0), std::sqrt(2.0f), 0.1f);  // half the shelf in dB at the corner
    // A count of 0 writes nothing.
    std::vector<float> untouched(4, -1.0f);
    plate.GetLDampResponse(spec, untouched.data(), phasors.data(), 0);
    EXPECT_EQ(untouched[0], -1.0f);
}

// While the core runs, a damping change ramps the coefficients linearly over
// exactly one interpolation, and its end leaves them where the ramp got to.
// Before the core has run (or with interpolation off) they jump.
TEST(CdLateDamping, RampOnlyWhileRunning)
{
    CdPlate48 plate(48000.0f, nullptr);
    const unsigned L = plate.interpLength;
    StereoBuffer in(4096), out(4096);

    Send(plate, "hiScale", 0.5f);
    Apply(plate);  // not yet prepared: at once
    EXPECT_EQ(plate.highCur.b0, plate.highTarget.b0);
    EXPECT_EQ(plate.highInc.b0, 0.0);
    EXPECT_EQ(plate.remaining, 0u);

    RenderFx(plate, in, out, 64, 0, 512);
    const EqCoeffs start = plate.highCur;
    Send(plate, "hiScale", 0.25f);
    RenderFx(plate, in, out, 1, 512, 1);
    const EqCoeffs target = plate.highTarget;
    ASSERT_NE(target.b0, start.b0);
    const double inc = plate.highInc.b0;
    EXPECT_NEAR(inc, (target.b0 - start.b0) / L, std::fabs(target.b0 - start.b0) * 1e-6);
    for (unsigned f = 1; f < L; ++f)
    {
        EXPECT_NEAR(plate.highCur.b0, start.b0 + f * inc, 1e-12) << f;
        RenderFx(plate, in, out, 1, 512 + f, 1);
    }
    // Ended: increments zero, coefficients at the target apart from rounding
    // (not snapped), and still there after more frames.
    EXPECT_EQ(plate.remaining, 0u);
    EXPECT_EQ(plate.highInc.b0, 0.0);
    EXPECT_EQ(plate.lowInc.a1, 0.0);
    // The per-frame step comes from the single-precision reciprocal of the
    // length, so the ramp lands within a few parts in 1e7 of its span.
    EXPECT_NEAR(plate.highCur.b0, target.b0, std::fabs(target.b0 - start.b0) * 1e-6);
    const double reached = plate.highCur.b0;
    RenderFx(plate, in, out, 64, 512 + L, 256);
    EXPECT_EQ(plate.highCur.b0, reached);

    plate.interpOn = false;
    Send(plate, "hiScale", 1.0f);
    RenderFx(plate, in, out, 1, 1024, 1);
    EXPECT_EQ(plate.highCur.b0, plate.highTarget.b0);
    EXPECT_EQ(plate.remaining, 0u);
}

TEST(CdLateTables, SineAndCosinePairsToSixDecimals)
{
    // value[k] = 0.5 + 0.5 sin|cos(2 pi k / 256), delta[k] = value[k + 1] - value[k],
    // wrapping at 256; every entry of both tables as the oscillators read them.
    const double twoPi = 6.283185307179586;
    for (int k = 0; k < 256; ++k)
    {
        const int k1 = (k + 1) % 256;
        const double s0 = 0.5 + 0.5 * sin(twoPi * k / 256), s1 = 0.5 + 0.5 * sin(twoPi * k1 / 256);
        const double c0 = 0.5 + 0.5 * cos(twoPi * k / 256), c1 = 0.5 + 0.5 * cos(twoPi * k1 / 256);
        EXPECT_NEAR(kLateSineTable[2 * k], s0, 6e-7) << k;
        EXPECT_NEAR(kLateSineTable[2 * k + 1], s1 - s0, 1.1e-6) << k;
        EXPECT_NEAR(kLateCosineTable[2 * k], c0, 6e-7) << k;
        EXPECT_NEAR(kLateCosineTable[2 * k + 1], c1 - c0, 1.1e-6) << k;
    }
}
