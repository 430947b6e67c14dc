#include "CdTail.h"

#include <algorithm>
#include <cmath>

#include "BreakpointTable.h"
#include "EarlyReflections.h"

namespace
{
// Time to -90 dB of the late reverb alone (late mix and wet mix 1) after
// interrupted noise, at size 1, the longest of 48 and 192 kHz, one table per
// "Diffusion" of 0, 0.25, 0.5, 0.75 and 1, against the decay looked up in the
// core's decay table (seconds at nominal size). The diffusion gain sits inside
// the tanks' feedback paths, so it lengthens the ring far beyond the decay law's
// figure. Rows past 60 s were measured at size 0.5 (decay / size beyond the
// parameter's range); where a measurement ran into its render length (the hall's
// longest rows at the highest diffusions) the figure is extended from its
// neighbours. Measured with the chain itself; re-measure when a core changes.
constexpr int kDiffusionSteps = 5;
constexpr int kHallRows = 17;
constexpr int kPlateRows = 12;

const float kHallX[kHallRows] = { 1.08f, 1.29f, 1.67f, 2.19f, 2.48f, 3.13f, 4.29f, 5.91f, 7.0f,
                                  13.0f, 21.0f, 25.0f, 33.0f, 49.0f, 60.0f, 82.0f, 120.0f };
const float kHallT90[kDiffusionSteps][kHallRows] = {
    { 1.50f, 1.74f, 2.22f, 2.90f, 3.76f, 4.88f, 6.16f, 9.30f, 15.12f, 20.86f, 32.48f, 41.40f, 57.74f, 102.1f,
      135.5f, 193.2f, 275.8f },
    { 2.12f, 2.36f, 2.92f, 3.60f, 4.62f, 5.98f, 7.46f, 10.70f, 17.38f, 26.31f, 38.56f, 50.35f, 70.24f, 132.8f,
      178.3f, 240.3f, 378.6f },
    { 3.34f, 3.64f, 4.14f, 5.00f, 6.20f, 7.74f, 9.06f, 14.52f, 24.90f, 33.37f, 49.08f, 65.08f, 90.54f, 174.2f,
      235.1f, 327.0f, 513.1f },
    { 5.72f, 6.00f, 6.58f, 7.52f, 8.82f, 10.72f, 12.68f, 17.50f, 30.82f, 43.22f, 62.88f, 83.14f, 120.2f, 212.2f,
      289.0f, 366.0f, 670.0f },
    { 10.00f, 10.58f, 11.36f, 12.04f, 13.04f, 15.78f, 18.50f, 24.52f, 39.00f, 60.26f, 84.50f, 112.6f, 128.1f,
      212.2f, 331.0f, 460.0f, 760.0f },
};

const float kPlateX[kPlateRows] = { 1.07f, 1.57f, 2.11f, 2.79f, 3.6f, 4.75f, 6.52f, 9.0f, 11.0f, 17.0f, 22.0f, 34.0f };
const float kPlateT90[kDiffusionSteps][kPlateRows] = {
    { 0.93f, 2.38f, 3.10f, 4.02f, 5.24f, 7.02f, 10.06f, 15.84f, 21.64f, 33.84f, 42.68f, 58.42f },
    { 1.16f, 2.46f, 3.18f, 4.08f, 5.30f, 7.12f, 10.22f, 16.22f, 22.28f, 34.72f, 44.12f, 59.96f },
    { 1.52f, 2.60f, 3.30f, 4.24f, 5.52f, 7.34f, 10.50f, 16.70f, 23.12f, 35.46f, 45.22f, 62.64f },
    { 2.08f, 2.96f, 3.70f, 4.66f, 5.98f, 7.82f, 11.12f, 17.62f, 24.18f, 37.38f, 47.04f, 66.20f },
    { 3.18f, 3.88f, 4.74f, 5.86f, 7.28f, 9.44f, 12.96f, 20.02f, 27.34f, 43.06f, 53.08f, 73.52f },
};

// The measurements hold at size 1; other sizes and the rates between scatter
// by up to about 12 % around the scaled figure.
constexpr float kSizeMargin = 1.2f;
constexpr float kBandDecayCap = 60.0f;  // s: the cores cap every band's decay here
constexpr float kPlateDecayMax = 30.0f;  // s: the plate core's own decay range
// The early part: the last reflection, then the diffuser's and the input
// damping's ring (measured under 0.1 s at full diffusion).
constexpr float kEarlyRing = 0.25f;
// The gate's release is a one-pole fall: 90 dB take ln(10^4.5) time constants.
constexpr float kReleaseTo90Db = 10.37f;

float Interpolate(const float* x, const float* y, int n, float at)
{
    BreakpointPair pairs[kHallRows];
    for (int i = 0; i < n; ++i)
        pairs[i] = { x[i], y[i] };
    return BreakpointTable::Lookup(BreakpointTable { pairs, n }, at);
}

// Seconds to -90 dB of the late part at x = decay / size (seconds at nominal size).
float LateT90AtNominalSize(bool plate, float x, float diffusion)
{
    const float* xs = plate ? kPlateX : kHallX;
    const int n = plate ? kPlateRows : kHallRows;
    const float pos = std::clamp(diffusion, 0.0f, 1.0f) * (float) (kDiffusionSteps - 1);
    const int lo = std::min((int) pos, kDiffusionSteps - 2);
    const float frac = pos - (float) lo;
    const float a = Interpolate(xs, plate ? kPlateT90[lo] : kHallT90[lo], n, x);
    const float b = Interpolate(xs, plate ? kPlateT90[lo + 1] : kHallT90[lo + 1], n, x);
    return a + (b - a) * frac;
}

float LateT90(const float* v)
{
    const bool plate = v[kCdLateAlg] >= 0.5f;
    const float size = std::clamp(v[kCdLateSize], 0.5f, 1.5f);
    float decay = v[kCdLateDecay];
    if (plate)
        decay = std::min(decay, kPlateDecayMax);
    // The longest of the three damping bands rings longest.
    const float scale = std::max({ v[kCdLDampLoScale], v[kCdLDampMidScale], v[kCdLDampHiScale] });
    const float bandDecay = std::min(decay * scale, kBandDecayCap);
    return size * LateT90AtNominalSize(plate, bandDecay / size, v[kCdDiffusion]) * kSizeMargin;
}

float EarlyT90(const float* v)
{
    float times[kReflectionMaxTapsOut];
    float gains[kReflectionMaxTapsOut];
    const int n = GetReflectionTaps(v[kCdReflSize], (int) v[kCdReflType], times, gains);
    float last = 0.0f;
    for (int i = 0; i < n; ++i)
        last = std::max(last, times[i]);
    return last + kEarlyRing;
}
}  // namespace

float ComputeTailSeconds(const float* v)
{
    if (v[kCdEnable] < 0.5f)
        return 0.0f;
    // A path whose mix gain is cos(pi/2) (about -325 dB) is silent.
    const float wetMix = v[kCdWetMix];
    const float lateMix = v[kCdLateMix];
    float wet = 0.0f;
    if (wetMix > 0.0f)
    {
        float ring = 0.0f;
        if (lateMix > 0.0f)
            ring = LateT90(v);
        if (lateMix < 1.0f)
            ring = std::max(ring, EarlyT90(v));
        wet = v[kCdWetDelay] / 1000.0f + ring;
        if (v[kCdEnvEnable] >= 0.5f)
        {
            // The gate is keyed by the undelayed input: it closes after attack and
            // hold and falls with the release, whatever still rings behind it.
            const float gate = (v[kCdEnvAttack] + v[kCdEnvHold] + kReleaseTo90Db * v[kCdEnvRelease]) / 1000.0f;
            wet = std::min(wet, gate);
        }
    }
    const float dry = wetMix < 1.0f ? v[kCdDryDelay] / 1000.0f : 0.0f;
    return std::max(wet, dry);
}
