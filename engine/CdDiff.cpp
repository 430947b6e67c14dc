/*
 * Smears a stereo signal with two allpass stages in series for each channel. One ring buffer holds
 * both chains: an offset from the write index is a sample's age, and since the index falls by one
 * per frame, stored samples drift from a chain's head through its taps without being copied.
 * SetDiffusion sets targets for the two coefficients and starts a ramp; ProcessInterp steps that
 * ramp on each frame, while ProcessSteady runs the same loop with the coefficients held.
 */
#include "CdDiff.h"

#include <cstdlib>
#include <cstring>

namespace
{

constexpr float kReferenceRate = 44100.0f;  // Hz at which the delays below were tuned
constexpr int kRightStage1 = 163;           // samples at 44100 Hz
constexpr int kLeftStage1 = 286;
constexpr int kChainSpan = 759;             // both stages of a chain together
constexpr double kInterpSeconds = 0.03;
constexpr float kCoeff1PerDiffusion = 0.375f;   // coefficient 1 at "Diffusion" 0.5
constexpr float kCoeff2PerDiffusion = 0.3125f;  // coefficient 2 at "Diffusion" 0.5

int32_t Scaled(int samplesAt44k, float scale)
{
    return (int32_t)((float)samplesAt44k * scale);
}

void SetDiffusion(FxParam* param, Fx* owner)
{
    CdDiff* d = static_cast<CdDiff*>(owner);
    // Twice the value, so 0.5 gives 0.375 and 0.3125, and 1.0 gives 0.75 and 0.625. Both stay
    // below 1, which an allpass needs to be stable; at 0 each chain is a plain delay.
    const float v = param->value + param->value + 0.0f;
    d->SetTarget(&d->coeff1, v * kCoeff1PerDiffusion);
    d->SetTarget(&d->coeff2, v * kCoeff2PerDiffusion);
    d->StartInterp();
}

} // namespace

CdDiff::CdDiff(float sampleRate)
    : InterpTabFx(sampleRate, "CdDiff", 2)
{
    scale = sampleRate / kReferenceRate;
    ring = static_cast<float*>(std::malloc(sizeof(float) * kRingSize));
    writeIndex = 0;
    // The left chain starts one slot after the right chain's last tap, so the two share no slot:
    // at 44100 Hz the right uses 0, 163 and 759, the left 760, 1046 and 1519.
    leftBase = 1 + Scaled(kChainSpan, scale);
    coeff1.target = coeff1.current = kCoeff1PerDiffusion;
    coeff2.target = coeff2.current = kCoeff2PerDiffusion;
    rightIn = 0;
    rightTap1 = Scaled(kRightStage1, scale);
    rightTap2 = Scaled(kChainSpan, scale);
    leftIn = leftBase;
    leftTap1 = leftBase + Scaled(kLeftStage1, scale);
    leftTap2 = leftBase + Scaled(kChainSpan, scale);

    interpLength = (unsigned)((double)sampleRate * kInterpSeconds);
    interpRecip = interpLength != 0 ? 1.0f / (float)interpLength : 0.0f;

    diffusion.Init(this, "Diffusion", 0.0f, 1.0f, 0.5f, SetDiffusion, true);
    Reset();
}

CdDiff::~CdDiff()
{
    std::free(ring);
}

void CdDiff::Clear()
{
    // The write index keeps running; only the stored signal goes.
    if (ring != nullptr)
        std::memset(ring, 0, sizeof(float) * kRingSize);
}

void CdDiff::ProcessSteady(float** in, float** out, unsigned n)
{
    Render<false>(in, out, n);
}

void CdDiff::ProcessInterp(float** in, float** out, unsigned n)
{
    Render<true>(in, out, n);
}

template <bool Interp>
void CdDiff::Render(float** in, float** out, unsigned n)
{
    float* const r = ring;
    if (r == nullptr)
    {
        // No ring (allocation failed at construction): pass the early part through
        // undiffused rather than touch memory that is not there.
        for (int c = 0; c < 2; ++c)
            if (out[c] != in[c])
                std::memmove(out[c], in[c], sizeof(float) * n);
        return;
    }
    const float* inL = in[0];
    const float* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];
    int32_t i = writeIndex;

    for (unsigned j = 0; j < n; ++j)
    {
        if constexpr (Interp)
            StepValues();
        const float c1 = coeff1.current;
        const float c2 = coeff2.current;

        // Both inputs are stored before either output is written, so in-place
        // processing (out == in) is safe.
        r[(i + leftIn) & kRingMask] = inL[j];
        r[(i + rightIn) & kRingMask] = inR[j];

        {
            const float x = r[(i + rightIn) & kRingMask];
            const float s = r[(i + rightTap1) & kRingMask];
            // With c1 = 0.375, x = 1 and an empty ring, y1 is -0.375 and the head keeps 0.859375,
            // which comes back as s when it reaches tap 1.
            const float y1 = s - c1 * x;
            r[(i + rightIn) & kRingMask] = x + c1 * y1;
            const float s2 = r[(i + rightTap2) & kRingMask];
            const float y2 = s2 - c2 * y1;
            // The slot at tap 1 has just been read as the end of stage 1, so it can become the
            // head of stage 2, whose line runs on to tap 2.
            r[(i + rightTap1) & kRingMask] = y1 + c2 * y2;
            r[(i + rightTap2) & kRingMask] = y2;
            outR[j] = y2;
        }
        {
            // The left chain has the same span but splits at 286 instead of 163, so the two
            // channels smear differently.
            const float x = r[(i + leftIn) & kRingMask];
            const float s = r[(i + leftTap1) & kRingMask];
            const float y1 = s - c1 * x;
            r[(i + leftIn) & kRingMask] = x + c1 * y1;
            const float s2 = r[(i + leftTap2) & kRingMask];
            const float y2 = s2 - c2 * y1;
            r[(i + leftTap1) & kRingMask] = y1 + c2 * y2;
            r[(i + leftTap2) & kRingMask] = y2;
            outL[j] = y2;
        }

        i = (i - 1) & kRingMask;
    }
    writeIndex = i;
}
