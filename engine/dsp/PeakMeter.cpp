#include "dsp/PeakMeter.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "dsp/Sse2.h"

#if CALDRINE_AVX_COPIES
#include <immintrin.h>
#endif

// Without SSE2 the plain loop alone runs.

namespace
{
// Below this magnitude a sample is taken as silence and written as 0, so that
// nothing downstream (host meters, the next plug-in) sees denormal-range values.
constexpr double kSilenceFloor = 1e-10;

// The smallest float not below kSilenceFloor: for any float a, (double) a <
// kSilenceFloor exactly when a < this, so four samples compare at once in single
// precision.
float SilenceFloorFloat()
{
    const float f = (float) kSilenceFloor;
    return (double) f < kSilenceFloor ? std::nextafter(f, 1.0f) : f;
}
const float kSilenceFloorFloat = SilenceFloorFloat();
}  // namespace

PeakMeter* PeakMeter::Create(int32_t numChannels)
{
    void* mem = calloc(1, sizeof(PeakMeter));
    if (mem == nullptr)
        return nullptr;
    PeakMeter* m = new (mem) PeakMeter;
    for (int c = 0; c < kPeakMeterMaxChannels; ++c)
        m->peak[c] = 0.0f;
    m->framesMetered = 0;
    m->numChannels = numChannels < 0 ? 0 : (numChannels > kPeakMeterMaxChannels ? kPeakMeterMaxChannels : numChannels);
    return m;
}

void PeakMeter::Free(PeakMeter* meter)
{
    if (meter == nullptr)
        return;
    meter->~PeakMeter();
    free(meter);
}

#if CALDRINE_AVX_COPIES
namespace
{
// The vector loop below in eight-float vectors, over the whole groups of sixteen
// of the n floats; returns how many it took. Per lane the same rule.
CALDRINE_AVX_TARGET unsigned MeterWide(float* x, unsigned n, float* peak)
{
    const __m256 absMask = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    const __m256 floor = _mm256_set1_ps(kSilenceFloorFloat);
    __m256 p0 = _mm256_set1_ps(*peak);
    __m256 p1 = p0;
    unsigned j = 0;
    for (; j + 16 <= n; j += 16)
    {
        const __m256 v0 = _mm256_loadu_ps(x + j);
        const __m256 v1 = _mm256_loadu_ps(x + j + 8);
        const __m256 a0 = _mm256_and_ps(v0, absMask);
        const __m256 a1 = _mm256_and_ps(v1, absMask);
        p0 = _mm256_max_ps(a0, p0);
        p1 = _mm256_max_ps(a1, p1);
        _mm256_storeu_ps(x + j, _mm256_andnot_ps(_mm256_cmp_ps(a0, floor, _CMP_LT_OS), v0));
        _mm256_storeu_ps(x + j + 8, _mm256_andnot_ps(_mm256_cmp_ps(a1, floor, _CMP_LT_OS), v1));
    }
    float lanes[16];
    _mm256_storeu_ps(lanes, p0);
    _mm256_storeu_ps(lanes + 8, p1);
    for (float l : lanes)
        if (l > *peak)
            *peak = l;
    return j;
}
}  // namespace
#endif

void UpdatePeakMeter(PeakMeter* meter, float* const* channels, unsigned n)
{
    const int numChannels = meter->numChannels < kPeakMeterMaxChannels ? meter->numChannels : kPeakMeterMaxChannels;
    for (int c = 0; c < numChannels; ++c)
    {
        float* x = channels[c];
        float peak = meter->peak[c].load();
        unsigned j = 0;
#if CALDRINE_AVX_COPIES
        if (n >= 16 && AvxCopiesUsable())
            j = MeterWide(x, n, &peak);
#endif
#if CALDRINE_SSE2
        if (n - j >= 8)
        {
            // Per lane the scalar rule below: max(a, p) is a only when a > p, so a
            // NaN never raises a peak; the lanes' peaks then combine the same way.
            const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
            const __m128 floor = _mm_set1_ps(kSilenceFloorFloat);
            __m128 p0 = _mm_set1_ps(peak);
            __m128 p1 = p0;
            for (; j + 8 <= n; j += 8)
            {
                const __m128 v0 = _mm_loadu_ps(x + j);
                const __m128 v1 = _mm_loadu_ps(x + j + 4);
                const __m128 a0 = _mm_and_ps(v0, absMask);
                const __m128 a1 = _mm_and_ps(v1, absMask);
                p0 = _mm_max_ps(a0, p0);
                p1 = _mm_max_ps(a1, p1);
                _mm_storeu_ps(x + j, _mm_andnot_ps(_mm_cmplt_ps(a0, floor), v0));
                _mm_storeu_ps(x + j + 4, _mm_andnot_ps(_mm_cmplt_ps(a1, floor), v1));
            }
            float lanes[8];
            _mm_storeu_ps(lanes, p0);
            _mm_storeu_ps(lanes + 4, p1);
            for (float l : lanes)
                if (l > peak)
                    peak = l;
        }
#endif
        for (; j < n; ++j)
        {
            const float a = std::fabs(x[j]);
            if (a > peak)
                peak = a;
            if ((double) a < kSilenceFloor)
                x[j] = 0.0f;
        }
        // One store per block: the reader (message thread) sees whole values only.
        meter->peak[c].store(peak);
    }
    meter->framesMetered.store(meter->framesMetered.load() + (int32_t) n);
}
