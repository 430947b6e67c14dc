#include "reverb/CdDiff.h"

#include <cstdlib>
#include <cstring>

#include "dsp/DspUtil.h"
#include "dsp/Sse2.h"

// Without SSE2 every frame runs on its own.

namespace
{

constexpr float kReferenceRate = 44100.0f;  // Hz at which the delays below were tuned
constexpr int kRightStage1 = 163;           // samples at 44100 Hz
constexpr int kLeftStage1 = 286;
constexpr int kChainSpan = 759;  // both stages of a chain together
constexpr double kInterpSeconds = 0.03;
constexpr float kCoeff1PerDiffusion = 0.375f;   // coefficient 1 at "Diffusion" 0.5
constexpr float kCoeff2PerDiffusion = 0.3125f;  // coefficient 2 at "Diffusion" 0.5

int32_t Scaled(int samplesAt44k, float scale) { return (int32_t) ((float) samplesAt44k * scale); }

void SetDiffusion(FxParam* param, Fx* owner)
{
    CdDiff* d = static_cast<CdDiff*>(owner);
    const float v = param->value + param->value + 0.0f;
    d->SetTarget(&d->coeff1, v * kCoeff1PerDiffusion);
    d->SetTarget(&d->coeff2, v * kCoeff2PerDiffusion);
    d->StartInterp();
}

}  // namespace

CdDiff::CdDiff(float sampleRate) : InterpTabFx(sampleRate, "CdDiff", 2)
{
    scale = sampleRate / kReferenceRate;
    ring = static_cast<float*>(std::malloc(sizeof(float) * kRingSize));
    writeIndex = 0;
    leftBase = 1 + Scaled(kChainSpan, scale);
    coeff1.target = coeff1.current = kCoeff1PerDiffusion;
    coeff2.target = coeff2.current = kCoeff2PerDiffusion;
    rightIn = 0;
    rightTap1 = Scaled(kRightStage1, scale);
    rightTap2 = Scaled(kChainSpan, scale);
    leftIn = leftBase;
    leftTap1 = leftBase + Scaled(kLeftStage1, scale);
    leftTap2 = leftBase + Scaled(kChainSpan, scale);

    interpLength = (unsigned) ((double) sampleRate * kInterpSeconds);
    interpRecip = interpLength != 0 ? 1.0f / (float) interpLength : 0.0f;

    diffusion.Init(this, "Diffusion", 0.0f, 1.0f, 0.5f, SetDiffusion, true);
    Reset();
}

CdDiff::~CdDiff() { std::free(ring); }

void CdDiff::Clear()
{
    // The write index keeps running; only the stored signal goes.
    if (ring != nullptr)
        std::memset(ring, 0, sizeof(float) * kRingSize);
    quiet.Lose();
}

void CdDiff::ProcessSteady(float** in, float** out, unsigned n)
{
    if (zeroInput && quiet.quiet)
    {
        // Zero input into a ring of zeros: every product and sum is zero, so the
        // outputs are zeros and the ring stays as it is; only the index runs on.
        std::memset(out[0], 0, sizeof(float) * n);
        std::memset(out[1], 0, sizeof(float) * n);
        writeIndex = (writeIndex - (int32_t) n) & kRingMask;
        return;
    }
#if CALDRINE_AVX_COPIES
    if (AvxCopiesUsable())
        RenderSteadyAvx(in, out, n);
    else
#endif
        Render<false>(in, out, n);
    if (ring != nullptr)
        quiet.AfterBlock(zeroInput, n, kRingSize, [this] { return AllZero(ring, kRingSize); });
}

void CdDiff::ProcessInterp(float** in, float** out, unsigned n)
{
    quiet.Lose();
    Render<true>(in, out, n);
}

#if CALDRINE_SSE2
namespace
{
// Four frames of a ring run: the ring runs down, so the four positions of one
// offset are ascending with the latest frame first. Vectors below hold frames in
// that reversed order; Reverse turns input and output samples around.
inline __m128 Reverse(__m128 v) { return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3)); }

// One chain for four frames: the same products and sums per frame as the scalar
// code. Valid when both stage delays are at least four frames, so no frame of the
// group reads what another frame of the group writes.
// pIn, pTap1, pTap2: the group's first (lowest) cell of each position.
inline __m128 ChainGroup(float* pIn, float* pTap1, float* pTap2, __m128 x, __m128 c1, __m128 c2)
{
    const __m128 s = _mm_loadu_ps(pTap1);
    const __m128 y1 = _mm_sub_ps(s, _mm_mul_ps(c1, x));
    _mm_storeu_ps(pIn, _mm_add_ps(x, _mm_mul_ps(c1, y1)));
    const __m128 s2 = _mm_loadu_ps(pTap2);
    const __m128 y2 = _mm_sub_ps(s2, _mm_mul_ps(c2, y1));
    _mm_storeu_ps(pTap1, _mm_add_ps(y1, _mm_mul_ps(c2, y2)));
    _mm_storeu_ps(pTap2, y2);
    return y2;
}
}  // namespace
#endif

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

#if CALDRINE_SSE2
    // Steady coefficients and stage delays of at least four frames: four frames at
    // a time wherever none of the six runs of positions wraps around the ring.
    const bool grouped = !Interp && rightTap1 - rightIn >= 4 && rightTap2 - rightTap1 >= 4 && leftTap1 - leftIn >= 4 &&
                         leftTap2 - leftTap1 >= 4;
    const __m128 gc1 = _mm_set1_ps(coeff1.current);
    const __m128 gc2 = _mm_set1_ps(coeff2.current);
#endif

    for (unsigned j = 0; j < n;)
    {
#if CALDRINE_SSE2
        // Groups before any of the six positions would wrap: a position at v
        // (at least 3) lowers by four per group and holds (v - 3) / 4 + 1 of them.
        unsigned groups = grouped ? (n - j) / 4 : 0;
        const int32_t positions[6] = { rightIn, rightTap1, rightTap2, leftIn, leftTap1, leftTap2 };
        for (int k = 0; k < 6 && groups > 0; ++k)
        {
            const int32_t v = (i + positions[k]) & kRingMask;
            const unsigned room = v >= 3 ? (unsigned) (v - 3) / 4 + 1 : 0;
            if (room < groups)
                groups = room;
        }
        if (groups > 0)
        {
            const int32_t qRightIn = (i - 3 + rightIn) & kRingMask;
            const int32_t qRightTap1 = (i - 3 + rightTap1) & kRingMask;
            const int32_t qRightTap2 = (i - 3 + rightTap2) & kRingMask;
            const int32_t qLeftIn = (i - 3 + leftIn) & kRingMask;
            const int32_t qLeftTap1 = (i - 3 + leftTap1) & kRingMask;
            const int32_t qLeftTap2 = (i - 3 + leftTap2) & kRingMask;
            for (unsigned g = 0; g < groups; ++g)
            {
                const int32_t d = -4 * (int32_t) g;  // each group's cells four below the last one's
                // The right chain runs first over all four frames: the left chain's first
                // stage stores on the positions where the right chain reads its second
                // stage one frame earlier, so it may store only after those reads, and
                // it then overwrites the right chain's last-stage stores as the frame by
                // frame order does. (The plain input stored at a chain's first position
                // is overwritten in the same frame and read by nothing else: the group
                // keeps it in a register.)
                const __m128 xr = Reverse(_mm_loadu_ps(inR + j));
                const __m128 xl = Reverse(_mm_loadu_ps(inL + j));
                const __m128 yr =
                    ChainGroup(r + (qRightIn + d), r + (qRightTap1 + d), r + (qRightTap2 + d), xr, gc1, gc2);
                const __m128 yl = ChainGroup(r + (qLeftIn + d), r + (qLeftTap1 + d), r + (qLeftTap2 + d), xl, gc1, gc2);
                _mm_storeu_ps(outR + j, Reverse(yr));
                _mm_storeu_ps(outL + j, Reverse(yl));
                j += 4;
            }
            i = (i - 4 * (int32_t) groups) & kRingMask;
            continue;
        }
#endif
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
            const float y1 = s - c1 * x;
            r[(i + rightIn) & kRingMask] = x + c1 * y1;
            const float s2 = r[(i + rightTap2) & kRingMask];
            const float y2 = s2 - c2 * y1;
            r[(i + rightTap1) & kRingMask] = y1 + c2 * y2;
            r[(i + rightTap2) & kRingMask] = y2;
            outR[j] = y2;
        }
        {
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
        ++j;
    }
    writeIndex = i;
}

#if CALDRINE_AVX_COPIES
void CdDiff::RenderSteadyAvx(float** in, float** out, unsigned n) { Render<false>(in, out, n); }
#endif
