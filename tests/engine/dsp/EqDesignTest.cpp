// Section design and response: the shelves' coefficients and the gains they
// give at DC, at the corner and at half the sample rate, and finite sections
// for every setting.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/DspUtil.h"
#include "dsp/EqObjInterp.h"

namespace
{


// Takes 10 * log10 because EqSectionMagSq returns a squared magnitude. The section is evaluated at
// z^-1 = (cos w, -sin w), with the angle computed in double and only then rounded to float. A
// magnitude of exactly zero would give minus infinity.
double GainDb(const EqCoeffs& c, double freq, double rate)
{
    const double w = 2.0 * kPi * freq / rate;
    return 10.0 * std::log10(EqSectionMagSq(c, (float) std::cos(w), (float) -std::sin(w)));
}

TEST(EqDesign, ShelfCoefficientVectors)
{
    struct Row
    {
        const char* name;
        int type;
        // In order: sample rate, frequency, q, gain in dB, and a linear overall gain.
        EqSpec spec;
        EqCoeffs expected;  // six significant digits
    };
    // clang-format off
    const Row rows[] = {
        { "low shelf 200 Hz, -12 dB at 48 kHz", kEqLowShelf, { 48000.0f, 200.0f, 0.0f, -12.0f, 1.0f },
          { 0.987043, -1.94822, 0.961507, -1.94772, 0.949049 } },
        { "high shelf 2000 Hz, -6 dB at 48 kHz", kEqHighShelf, { 48000.0f, 2000.0f, 0.0f, -6.0f, 1.0f },
          { 0.534132, -0.836524, 0.34438, -1.68998, 0.731968 } },
    };
    // clang-format on
    for (const Row& r : rows)
    {
        const EqCoeffs c = DesignEqSection(r.type, r.spec);
        // There is no a0 to compare: the coefficients are already divided by it.
        const double got[5] = { c.b0, c.b1, c.b2, c.a1, c.a2 };
        const double want[5] = { r.expected.b0, r.expected.b1, r.expected.b2, r.expected.a1, r.expected.a2 };
        // The tolerance is half a unit in the sixth significant digit of the expected value. For
        // -1.94822 the exponent is 0 + 1, giving 5e-6; for 0.987043 it is -1 + 1, giving 5e-7. The
        // factor 1.0001 keeps a value on the rounding edge from failing. An expected coefficient
        // of 0 would get a tolerance of 0 and so demand an exact match.
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(got[i], want[i],
                        0.5e-6 * std::pow(10.0, std::floor(std::log10(std::fabs(want[i]))) + 1.0) * 1.0001)
                << r.name << ", coefficient " << i;
    }
}

TEST(EqDesign, ShelfGainsAtDcCornerAndNyquist)
{
    // At its corner frequency a shelf has half its gain in dB, so -12 dB gives -6 there. The
    // overall gain shifts all three figures alike: a factor of 2 adds 6.0206 dB, turning -12, -6
    // and 0 into -5.9794, 0.0206 and 6.0206.
    struct Row
    {
        const char* name;
        int type;
        EqSpec spec;
        double dc;       // dB
        double corner;   // dB at the setting's frequency
        double nyquist;  // dB
    };
    // clang-format off
    const Row rows[] = {
        { "low shelf -12 dB at 200 Hz, 48 kHz", kEqLowShelf, { 48000.0f, 200.0f, 0.0f, -12.0f, 1.0f }, -12.0, -6.0, 0.0 },
        { "high shelf -6 dB at 2 kHz, 48 kHz", kEqHighShelf, { 48000.0f, 2000.0f, 0.0f, -6.0f, 1.0f }, 0.0, -3.0, -6.0 },
        { "low shelf +9 dB at 1 kHz, 44.1 kHz", kEqLowShelf, { 44100.0f, 1000.0f, 0.0f, 9.0f, 1.0f }, 9.0, 4.5, 0.0 },
        { "high shelf -24 dB at 8 kHz, 192 kHz", kEqHighShelf, { 192000.0f, 8000.0f, 0.0f, -24.0f, 1.0f }, 0.0, -12.0, -24.0 },
        { "high shelf -18 dB at 16 kHz, 44.1 kHz (close to fs/2)", kEqHighShelf, { 44100.0f, 16000.0f, 0.0f, -18.0f, 1.0f }, 0.0, -9.0, -18.0 },
        { "low shelf 0 dB is flat", kEqLowShelf, { 48000.0f, 500.0f, 0.0f, 0.0f, 1.0f }, 0.0, 0.0, 0.0 },
        { "overall gain 0.5 lowers everything by 6.02 dB", kEqHighShelf, { 48000.0f, 2000.0f, 0.0f, -6.0f, 0.5f },
          -6.0206, -9.0206, -12.0206 },
        { "overall gain on a low shelf", kEqLowShelf, { 96000.0f, 300.0f, 0.0f, -12.0f, 2.0f }, -5.9794, 0.0206, 6.0206 },
    };
    // clang-format on
    for (const Row& r : rows)
    {
        const EqCoeffs c = DesignEqSection(r.type, r.spec);
        // DC is the phasor (1, 0) and half the rate is (-1, 0). Both are exact in float, which
        // allows a tighter tolerance than at the corner, where cosine and sine are rounded.
        EXPECT_NEAR(10.0 * std::log10(EqSectionMagSq(c, 1.0f, 0.0f)), r.dc, 1e-4) << r.name << " at DC";
        EXPECT_NEAR(GainDb(c, r.spec.frequency, r.spec.sampleRate), r.corner, 2e-3) << r.name << " at the corner";
        EXPECT_NEAR(10.0 * std::log10(EqSectionMagSq(c, -1.0f, 0.0f)), r.nyquist, 1e-4) << r.name << " at fs/2";
    }
}

TEST(EqDesign, ShelfMagnitudeIsMonotonic)
{
    // Q 0.7071 (slope 1): no overshoot anywhere between the two plateaus.
    const EqCoeffs c = DesignEqSection(kEqLowShelf, { 48000.0f, 200.0f, 0.0f, -12.0f, 1.0f });
    // The phasors are single precision: near DC their rounding shows at 1e-5 dB.
    const double tol = 1e-5;
    // Starts below the first frequency of the loop, which then climbs in 5 % steps to just under
    // half the rate. A low shelf that cuts must rise all the way, from -12 dB towards 0.
    double prev = GainDb(c, 10.0, 48000.0);
    for (double f = 10.5; f < 24000.0; f *= 1.05)
    {
        const double g = GainDb(c, f, 48000.0);
        EXPECT_GE(g, prev - tol) << f;
        EXPECT_LE(g, tol) << f;
        EXPECT_GE(g, -12.0 - tol) << f;
        prev = g;
    }
}

TEST(EqDesign, FrequencyAboveHalfTheRateIsDesignedJustBelowIt)
{
    // The normalised frequency stops at 0.9999 pi: 23997.6 Hz at 48 kHz.
    for (int type : { kEqLowShelf, kEqHighShelf })
    {
        // 0.9999 * 24000 = 23997.6, so this design sits at the limit without relying on the clamp.
        // The frequency is rounded to float, hence a small tolerance below instead of equality.
        const EqCoeffs limit = DesignEqSection(type, { 48000.0f, 23997.6f, 0.0f, -12.0f, 1.0f });
        for (float f : { 24000.0f, 30000.0f, 1e9f })
        {
            const EqCoeffs c = DesignEqSection(type, { 48000.0f, f, 0.0f, -12.0f, 1.0f });
            EXPECT_NEAR(c.b0, limit.b0, 1e-6) << type << " " << f;
            EXPECT_NEAR(c.b1, limit.b1, 1e-6) << type << " " << f;
            EXPECT_NEAR(c.b2, limit.b2, 1e-6) << type << " " << f;
            EXPECT_NEAR(c.a1, limit.a1, 1e-6) << type << " " << f;
            EXPECT_NEAR(c.a2, limit.a2, 1e-6) << type << " " << f;
        }
        // And both clamped designs are the same section exactly.
        const EqCoeffs a = DesignEqSection(type, { 48000.0f, 30000.0f, 0.0f, -12.0f, 1.0f });
        // Two requests far apart but both above the limit must end at the same frequency, so here
        // the coefficients are compared for equality.
        const EqCoeffs b = DesignEqSection(type, { 48000.0f, 90000.0f, 0.0f, -12.0f, 1.0f });
        EXPECT_EQ(a.b0, b.b0);
        EXPECT_EQ(a.a1, b.a1);
        EXPECT_EQ(a.a2, b.a2);
    }
    // A low shelf at the limit still keeps its gain at DC.
    const EqCoeffs c = DesignEqSection(kEqLowShelf, { 48000.0f, 30000.0f, 0.0f, -12.0f, 1.0f });
    // Nearly the whole band now belongs to the shelf, yet the clamp must not disturb the gain at
    // DC.
    EXPECT_NEAR(10.0 * std::log10(EqSectionMagSq(c, 1.0f, 0.0f)), -12.0, 1e-6);
}

TEST(EqDesign, PolesStayFlatWhenTheGainIsFarBelowSilence)
{
    // Beyond about -120 dB the pole factor's quotient is unusable: the poles are
    // those of a 0 dB shelf while the zeros follow the gain.
    for (int type : { kEqLowShelf, kEqHighShelf })
    {
        // The 0 dB shelf at the same frequency is the reference for the poles. -130 dB lies beyond
        // the threshold and must match its a1 and a2, while b0 must still differ because the zeros
        // keep following the gain.
        const EqCoeffs flat = DesignEqSection(type, { 48000.0f, 1000.0f, 0.0f, 0.0f, 1.0f });
        const EqCoeffs deep = DesignEqSection(type, { 48000.0f, 1000.0f, 0.0f, -130.0f, 1.0f });
        EXPECT_DOUBLE_EQ(deep.a1, flat.a1) << type;
        EXPECT_DOUBLE_EQ(deep.a2, flat.a2) << type;
        EXPECT_NE(deep.b0, flat.b0) << type;
        // The other side of the threshold: without this check, a design that never moved its poles
        // would pass.
        const EqCoeffs normal = DesignEqSection(type, { 48000.0f, 1000.0f, 0.0f, -60.0f, 1.0f });
        EXPECT_NE(normal.a1, flat.a1) << type << ": at -60 dB the poles move";
    }
}

TEST(EqDesign, OverallGainScalesTheNumeratorOnly)
{
    // The two designs differ only in the overall gain. If it also reached a1 and a2, the poles
    // would move and the shape of the response would change, not just its level.
    const EqCoeffs one = DesignEqSection(kEqHighShelf, { 44100.0f, 3000.0f, 0.0f, -9.0f, 1.0f });
    const EqCoeffs quarter = DesignEqSection(kEqHighShelf, { 44100.0f, 3000.0f, 0.0f, -9.0f, 0.25f });
    EXPECT_DOUBLE_EQ(quarter.b0, 0.25 * one.b0);
    EXPECT_DOUBLE_EQ(quarter.b1, 0.25 * one.b1);
    EXPECT_DOUBLE_EQ(quarter.b2, 0.25 * one.b2);
    EXPECT_EQ(quarter.a1, one.a1);
    EXPECT_EQ(quarter.a2, one.a2);
}

TEST(EqDesign, UnknownTypesPassTheInput)
{
    // One value just below the range of types, one just above it and one far above. The spec asks
    // for -12 dB and an overall gain of 0.5, and neither may be applied: the result is a plain
    // pass-through with b0 = 1.
    for (int type : { -1, 12, 99 })
    {
        const EqCoeffs c = DesignEqSection(type, { 48000.0f, 1000.0f, 1.0f, -12.0f, 0.5f });
        EXPECT_EQ(c.b0, 1.0);
        EXPECT_EQ(c.b1, 0.0);
        EXPECT_EQ(c.b2, 0.0);
        EXPECT_EQ(c.a1, 0.0);
        EXPECT_EQ(c.a2, 0.0);
    }
}

// Crosses 14 type numbers, including the unknown -1 and 12 at the ends, with 11 specs that hold
// zero or negative rates and frequencies, negative q and extreme gains. Only finiteness is
// checked, not the response, since many of these settings have no meaningful one.
TEST(EqDesign, EverySettingGivesAFiniteSection)
{
    // clang-format off
    const EqSpec specs[] = {
        { 48000.0f, 0.0f, 0.0f, 0.0f, 1.0f },      { 48000.0f, -100.0f, 0.0f, -12.0f, 1.0f },
        { 0.0f, 1000.0f, 0.0f, -12.0f, 1.0f },     { 0.0f, -5.0f, 0.0f, 6.0f, 1.0f },
        { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f },          { 48000.0f, 1e9f, 0.0f, 60.0f, 1.0f },
        { 44100.0f, 20.0f, 0.0f, -200.0f, 1.0f },  { 192000.0f, 20000.0f, 40.0f, 200.0f, 10.0f },
        { 48000.0f, 1000.0f, -3.0f, -12.0f, 1.0f },{ 48000.0f, 23999.0f, 1e-6f, 12.0f, 1.0f },
        { -48000.0f, 1000.0f, 1.0f, 3.0f, 1.0f },
    };
    // clang-format on
    for (int type = -1; type <= 12; ++type)
    {
        for (const EqSpec& s : specs)
        {
            const EqCoeffs c = DesignEqSection(type, s);
            // The message prints the type and the spec because the rows have no names; the overall
            // gain is not part of it.
            EXPECT_TRUE(std::isfinite(c.b0) && std::isfinite(c.b1) && std::isfinite(c.b2) && std::isfinite(c.a1) &&
                        std::isfinite(c.a2))
                << "type " << type << ", rate " << s.sampleRate << ", freq " << s.frequency << ", q " << s.q
                << ", gain " << s.gain;
        }
    }
}

TEST(EqDesign, OtherTypesDoWhatTheirNamesSay)
{
    const float rate = 48000.0f;
    struct Row
    {
        const char* name;
        int type;
        EqSpec spec;
        // The frequency in Hz at which the row is checked, which need not be the one in the spec:
        // a type can be probed at its corner, at DC, at half the rate or far away.
        double freq;
        // Also selects the kind of check made below: -200 stands for a null, -60 for an upper
        // limit, and higher values are targets to be met within tol.
        double db;
        double tol;
    };
    // clang-format off
    const Row rows[] = {
        { "Lopass passes DC at the overall gain", kEqLopass, { rate, 1000.0f, 0.0f, 0.0f, 1.0f }, 0.0, 0.0, 1e-6 },
        { "Lopass has a zero at fs/2", kEqLopass, { rate, 1000.0f, 0.0f, 0.0f, 1.0f }, 24000.0, -200.0, 1e9 },
        { "two-zero low-pass passes DC", kEqLopass2, { rate, 1000.0f, 0.0f, 0.0f, 2.0f }, 0.0, 6.0206, 1e-4 },
        { "Hipass passes fs/2 at the overall gain", kEqHipass, { rate, 1000.0f, 0.0f, 0.0f, 1.0f }, 24000.0, 0.0, 1e-6 },
        { "Hipass stops far below its corner", kEqHipass, { rate, 1000.0f, 0.0f, 0.0f, 1.0f }, 20.0, -60.0, 10.0 },
        { "P-metric gives its gain at its frequency", kEqParametric, { rate, 1000.0f, 1.0f, -9.0f, 1.0f }, 1000.0, -9.0, 1e-3 },
        { "P-metric is flat far away", kEqParametric, { rate, 1000.0f, 1.0f, -9.0f, 1.0f }, 20.0, 0.0, 0.05 },
        { "Notch removes its frequency", kEqNotch, { rate, 1000.0f, 1.0f, 0.0f, 1.0f }, 1000.0, -200.0, 1e9 },
        { "Bandp passes its centre", kEqBandpass, { rate, 1000.0f, 1.0f, 0.0f, 1.0f }, 1000.0, 0.0, 1e-3 },
        { "Res LS reaches its DC gain", kEqResLowShelf, { rate, 300.0f, 2.0f, -12.0f, 1.0f }, 0.0, -12.0, 1e-4 },
        { "Res HS reaches its fs/2 gain", kEqResHighShelf, { rate, 3000.0f, 2.0f, 6.0f, 1.0f }, 24000.0, 6.0, 1e-4 },
        { "Vint LS reaches its DC gain", kEqVintLowShelf, { rate, 300.0f, 1.0f, -12.0f, 1.0f }, 0.0, -12.0, 1e-4 },
        { "Vint HS reaches its fs/2 gain", kEqVintHighShelf, { rate, 3000.0f, 1.0f, 6.0f, 1.0f }, 24000.0, 6.0, 1e-4 },
    };
    // clang-format on
    for (const Row& r : rows)
    {
        const EqCoeffs c = DesignEqSection(r.type, r.spec);
        const double w = 2.0 * kPi * r.freq / rate;
        const double m = EqSectionMagSq(c, (float) std::cos(w), (float) -std::sin(w));
        // At a null the squared magnitude can come out as zero, which has no logarithm. -400
        // stands in for it and is low enough to pass the check for a null.
        const double db = m > 0.0 ? 10.0 * std::log10(m) : -400.0;
        // A null cannot be compared with a fixed figure, because rounding decides how deep it
        // gets, so anything under -60 dB passes and the row's tol of 1e9 is not used. The -60 row
        // is one-sided too: with a tol of 10 the level has to be below -50 dB, and deeper is fine.
        if (r.db <= -200.0)
            EXPECT_LT(db, -60.0) << r.name;
        else if (r.db <= -60.0)
            EXPECT_LT(db, r.db + r.tol) << r.name;
        else
            EXPECT_NEAR(db, r.db, r.tol) << r.name;
    }
}

}  // namespace
