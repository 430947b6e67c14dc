#include "dsp/GainRamp.h"

#include <cstdlib>

#include "dsp/Sse2.h"

// Without SSE2 plain loops do the same products.

GainRamp* GainRamp::Create()
{
    GainRamp* r = static_cast<GainRamp*>(calloc(1, sizeof(GainRamp)));
    if (r == nullptr)
        return nullptr;
    r->numChannels = 2;
    r->gain = 1.0f;
    r->rampLength = kDefaultRampLength;
    return r;
}

void GainRamp::Free(GainRamp* ramp) { free(ramp); }

void GainRamp::SetGain(GainRamp* ramp, float target, bool rampFlag)
{
    if (rampFlag && ramp->rampLength != 0 && target != ramp->gain)
    {
        ramp->remaining = ramp->rampLength;
        ramp->target = target;
        ramp->step = (target - ramp->gain) / (float) ramp->rampLength;
        return;
    }
    // No ramp starts: the gain is the target from now on. A running ramp stops
    // here too, or it would carry on to its old target (a change back to the gain
    // reached so far, or a jump while the ramp length is 0, would be undone).
    ramp->gain = target;
    ramp->target = target;
    ramp->remaining = 0;
}

void GainRamp::Process(GainRamp* ramp, float* const* in, float* const* out, unsigned n)
{
    unsigned done = 0;
    if (ramp->remaining > 0)
    {
        const unsigned m = ramp->remaining < n ? ramp->remaining : n;
        const float step = ramp->step;
        float g = ramp->gain;
        for (int c = 0; c < ramp->numChannels; ++c)
        {
            const float* x = in[c];
            float* y = out[c];
            g = ramp->gain;
            unsigned j = 0;
            for (; j + 4 <= m; j += 4)
            {
                y[j] = x[j] * g;
                g += step;
                y[j + 1] = x[j + 1] * g;
                g += step;
                y[j + 2] = x[j + 2] * g;
                g += step;
                y[j + 3] = x[j + 3] * g;
                g += step;
            }
            for (; j < m; ++j)
            {
                y[j] = x[j] * g;
                g += step;
            }
        }
        ramp->gain = g;
        ramp->remaining -= m;
        if (ramp->remaining == 0)
            ramp->gain = ramp->target;  // exact, whatever the summed steps reached
        done = m;
    }
    if (done < n)
    {
        float* inRest[2] = { in[0] + done, in[1] + done };
        float* outRest[2] = { out[0] + done, out[1] + done };
        Apply(ramp, inRest, outRest, n - done);
    }
}

void GainRamp::Apply(GainRamp* ramp, float* const* in, float* const* out, unsigned n)
{
    const float g = ramp->gain;
    for (int c = 0; c < ramp->numChannels; ++c)
    {
        const float* x = in[c];
        float* y = out[c];
        unsigned j = 0;
#if CALDRINE_SSE2
        // Each group of frames is loaded before it is stored, so in place (the
        // usual case, which defeats the compiler's own vectorising) is safe.
        const __m128 gv = _mm_set1_ps(g);
        for (; j + 8 <= n; j += 8)
        {
            const __m128 a = _mm_loadu_ps(x + j);
            const __m128 b = _mm_loadu_ps(x + j + 4);
            _mm_storeu_ps(y + j, _mm_mul_ps(a, gv));
            _mm_storeu_ps(y + j + 4, _mm_mul_ps(b, gv));
        }
#endif
        for (; j + 4 <= n; j += 4)
        {
            const float a0 = x[j];
            const float a1 = x[j + 1];
            const float a2 = x[j + 2];
            const float a3 = x[j + 3];
            y[j] = a0 * g;
            y[j + 1] = a1 * g;
            y[j + 2] = a2 * g;
            y[j + 3] = a3 * g;
        }
        for (; j < n; ++j)
            y[j] = x[j] * g;
    }
}
